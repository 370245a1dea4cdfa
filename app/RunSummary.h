#pragma once

#include "engine/Trace.h"

#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace dt {

class App;

// What a long run did, told as it goes and at its end: the level being played on one updating
// line of a terminal, then the levels won and lost, the time played and the adverts shown.
class RunSummary {
public:
    // `status` is where the updating line goes; null for none (not a terminal).
    explicit RunSummary(std::ostream* status);

    // Every trace record of the run.
    void observe(const OrderedJson& record);
    // Once a frame; redraws the line a few times a second of wall time.
    void frame(App& app);
    // Clears the line and writes the summary.
    void finish(App& app, std::ostream& out);

    int won() const { return static_cast<int>(won_.size()); }
    int failed() const { return failed_; }
    const std::map<std::string, int>& advertsShown() const { return shown_; }

private:
    void clearLine();

    std::ostream* status_;
    bool lineShown_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastDraw_{};
    std::vector<int> won_;   // build indices, in the order they were won
    int failed_ = 0;
    std::map<std::string, int> shown_;   // network: adverts shown
};

} // namespace dt
