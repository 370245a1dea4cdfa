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
// line of a terminal, then a line for each level played (won or lost, its time, its failed checks)
// and a last line of totals.
class RunSummary {
public:
    // `status` is where the updating line goes; null for none (not a terminal).
    explicit RunSummary(std::ostream* status);

    // Before the first frame: the scene the run starts in.
    void begin(App& app);
    // Every trace record of the run.
    void observe(const OrderedJson& record);
    // Once a frame; redraws the line a few times a second of wall time.
    void frame(App& app);
    // Clears the line and writes the summary.
    void finish(App& app, std::ostream& out);

    int won() const { return count(Outcome::Won); }
    int failed() const { return count(Outcome::Lost); }
    int failedChecks() const;
    const std::map<std::string, int>& advertsShown() const { return shown_; }

private:
    enum class Outcome { Playing, Won, Lost };
    // One stay in a scene, from its load to the next load or the end of the run.
    struct Visit {
        int scene = 0;
        double start = 0;
        double end = 0;
        Outcome outcome = Outcome::Playing;
        int failedChecks = 0;
        std::string error;   // what stopped the run here, if anything
    };

    int count(Outcome outcome) const;
    void clearLine();
    void openVisit(int scene, double t);
    Visit* current() { return visits_.empty() ? nullptr : &visits_.back(); }

    std::ostream* status_;
    bool lineShown_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastDraw_{};
    std::vector<Visit> visits_;
    std::map<std::string, int> shown_;   // network: adverts shown
};

} // namespace dt
