#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dt {

class Trace;

// The analytics sink: a named custom event with a payload of text keys and values.
class Analytics {
public:
    explicit Analytics(Trace& trace) : trace_(trace) {}
    void customEvent(std::string_view name, const std::vector<std::pair<std::string, std::string>>& payload);
    int eventCount() const { return count_; }

private:
    Trace& trace_;
    int count_ = 0;
};

// Opens a web address in the system browser. Records it always; opens it for real only when the
// app was told to, and then without a shell, so an address can never run a command.
class Browser {
public:
    Browser(Trace& trace, bool openForReal) : trace_(trace), openForReal_(openForReal) {}
    void openUrl(std::string_view url);
    const std::vector<std::string>& opened() const { return opened_; }

private:
    Trace& trace_;
    bool openForReal_;
    std::vector<std::string> opened_;
};

inline constexpr std::string_view kVibrationKey = "Vibration";   // 1 on (the default), 0 off

// The device's vibration; silent while the player has switched it off (asked of `allowed`).
class Vibration {
public:
    explicit Vibration(Trace& trace, std::function<bool()> allowed = {}) : trace_(trace), allowed_(std::move(allowed)) {}
    void vibrate();
    int count() const { return count_; }

private:
    Trace& trace_;
    std::function<bool()> allowed_;
    int count_ = 0;
};

} // namespace dt
