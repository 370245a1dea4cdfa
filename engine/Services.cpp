/*
 * Passes analytics events, addresses and vibrations to the trace and keeps its own count or list
 * of them. Only the browser may also start an outside program.
 */
#include "engine/Services.h"

#include "engine/Trace.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace dt {

void Analytics::customEvent(std::string_view name, const std::vector<std::pair<std::string, std::string>>& payload)
{
    ++count_;
    trace_.analytics(name, payload);
}

void Browser::openUrl(std::string_view url)
{
    opened_.emplace_back(url);
    trace_.url(url);
    if (!openForReal_) return;
    // Only web addresses, handed over as one argument: no shell ever sees them.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return;
    // A string_view need not end in a null, which argv requires.
    std::string arg(url);
    char prog[] = "xdg-open";
    char* argv[] = {prog, arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) == 0) {
        int status = 0;
        // Reaps the child, blocking until it exits.
        waitpid(pid, &status, 0);
    }
}

void Vibration::vibrate()
{
    // With no function set, vibration is allowed.
    if (allowed_ && !allowed_()) return;
    ++count_;
    trace_.vibrate();
}

} // namespace dt
