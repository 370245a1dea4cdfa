// Child process of the settings-under-fire tool: a game that saves its progress over and over. It
// writes the progress keys through the app's settings store, in turn, with ever larger values
// (carrying on from what the file holds). It reports "start VALUE KEY…" (the value the file held and
// the order of the keys) and after each save "KEY VALUE" on stdout, so that whoever kills it knows
// which saves were complete and which one was under way.
#include "app/ComponentList.h"
#include "engine/App.h"
#include "game/core/PrefsKeys.h"
#include "engine/SettingsStore.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

bool report(const std::string& line)
{
    // One write(2) per line: nothing sits in a buffer when the kill comes.
    return ::write(STDOUT_FILENO, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: progress_writer FILE\n");
        return 2;
    }
    dt::AppOptions options;
    options.prefsPath = argv[1];
    std::ostringstream log;
    options.err = &log;
    dt::App app(dt::makeRegistry(), options);
    dt::SettingsStore& prefs = app.prefs();
    if (!log.str().empty() || prefs.lastError()) {
        std::fprintf(stderr, "progress_writer: the settings file did not load: %s\n", log.str().c_str());
        return 1;
    }
    const std::string_view keys[] = {dt::prefs::kLevelsUnlocked, dt::prefs::kNextLevel, dt::prefs::kShowAds,
                                     dt::prefs::kComingFromOtherScene};
    int start = 0;
    for (std::string_view key : keys) start = std::max(start, prefs.getInt(key, 0));
    std::string head = "start " + std::to_string(start);
    for (std::string_view key : keys) head += " " + std::string(key);
    if (!report(head + "\n")) return 1;
    for (int i = start + 1;; ++i) {
        for (std::string_view key : keys) {
            prefs.setInt(key, i);
            if (prefs.lastError()) {
                std::fprintf(stderr, "progress_writer: %s\n", prefs.lastError()->c_str());
                return 1;
            }
            if (!report(std::string(key) + " " + std::to_string(i) + "\n")) return 1;
        }
    }
}
