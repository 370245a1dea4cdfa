/*
 * Turns a run's trace records into a list of scene visits and a count of adverts per network, then
 * prints them as text. begin opens the first visit; observe closes it and opens another at each
 * scene record, and writes other results into the latest visit. finish ends the last visit and
 * writes the lines and totals. frame and clearLine share lineShown_, so that the updating line is
 * erased before other output follows it. Visit times are the run's own seconds, while the redraw
 * limit and the final speed use the wall clock.
 */
#include "app/RunSummary.h"

#include "engine/App.h"
#include "game/core/Analytics.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

namespace dt {

namespace {

constexpr auto kRedraw = std::chrono::milliseconds(100);

std::string sceneName(App& app, int index)
{
    if (index == 0) return "main menu";
    const auto& list = app.buildList();
    // An index outside the build list gives no file name, so the result is only "level 7" instead
    // of a read past the end of the list.
    std::string file = index >= 0 && index < static_cast<int>(list.size()) ? std::filesystem::path(list[index]).stem().string() : "";
    return fmt::format("level {}{}", index, file.empty() ? "" : " (" + file + ")");
}

bool isShow(const std::string& op) { return op == "show_interstitial" || op == "show_rewarded" || op == "show_banner"; }

std::string plural(int n, const char* word) { return fmt::format("{} {}{}", n, word, n == 1 ? "" : "s"); }

} // namespace

RunSummary::RunSummary(std::ostream* status) : status_(status) {}

void RunSummary::begin(App& app)
{
    // Does nothing when a record has already opened a visit, or the first stay would be listed
    // twice.
    if (visits_.empty()) openVisit(app.sceneIndex(), app.time().realTime());
}

void RunSummary::openVisit(int scene, double t)
{
    // The old visit ends at the moment the new one starts. It is closed before push_back, which
    // may move the visits and leave the pointer dangling.
    if (Visit* v = current()) v->end = t;
    visits_.push_back({scene, t, t, Outcome::Playing, 0, {}});
}

void RunSummary::observe(const OrderedJson& r)
{
    const std::string kind = r.value("kind", "");
    // A line the game prints must not run into the updating line.
    if (kind == "log" || kind == "expect" || kind == "error" || kind == "print") clearLine();
    const double t = r.value("t", 0.0);
    if (kind == "scene") {
        openVisit(r.value("load", 0), t);
        return;
    }
    // A record that comes before any scene record opens a visit from its own scene number, so that
    // back() has something to return.
    if (visits_.empty()) openVisit(r.value("scene", 0), t);
    Visit& v = visits_.back();
    if (kind == "analytics" && r.contains("data")) {
        const auto& data = r.at("data");
        const std::string key(analytics::kGamePlay);
        // The first result of a visit stands: once it is won or lost, later steps don't change it.
        if (data.contains(key) && data.at(key).is_string() && v.outcome == Outcome::Playing) {
            const std::string step = data.at(key).get<std::string>();
            if (step == analytics::kLevelCompleteStart) v.outcome = Outcome::Won;
            else if (step == analytics::kLevelFailed) v.outcome = Outcome::Lost;
        }
    } else if (kind == "ad" && isShow(r.value("op", ""))) {
        ++shown_[r.value("network", "")];
    } else if (kind == "expect" && !r.value("ok", true)) {
        ++v.failedChecks;
    } else if (kind == "error") {
        // An error counts as a failed check too, and the first message is kept.
        ++v.failedChecks;
        if (v.error.empty()) v.error = r.value("message", "");
    }
}

void RunSummary::frame(App& app)
{
    if (!status_) return;
    const auto now = std::chrono::steady_clock::now();
    // The wait applies only while a line is on the screen, so after clearLine the next frame
    // redraws at once.
    if (lineShown_ && now - lastDraw_ < kRedraw) return;
    lastDraw_ = now;
    *status_ << fmt::format("\r\x1b[K  playing {} · {:.0f} s of play · {} won", sceneName(app, app.sceneIndex()),
                            app.time().realTime(), won())
             << std::flush;
    lineShown_ = true;
}

void RunSummary::clearLine()
{
    if (!status_ || !lineShown_) return;
    *status_ << "\r\x1b[K" << std::flush;
    lineShown_ = false;
}

int RunSummary::count(Outcome outcome) const
{
    return static_cast<int>(std::count_if(visits_.begin(), visits_.end(), [outcome](const Visit& v) { return v.outcome == outcome; }));
}

int RunSummary::failedChecks() const
{
    int n = 0;
    for (const Visit& v : visits_) n += v.failedChecks;
    return n;
}

void RunSummary::finish(App& app, std::ostream& out)
{
    clearLine();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double played = app.time().realTime();
    if (Visit* v = current()) v->end = played;

    std::string levels;
    for (const Visit& v : visits_) {
        // A level won twice is listed twice, as in "1, 2, 2".
        if (v.outcome == Outcome::Won) levels += (levels.empty() ? "" : ", ") + std::to_string(v.scene);
        // The menu has a line only when something went wrong there.
        if (v.scene == 0 && v.failedChecks == 0) continue;
        const char* outcome = v.outcome == Outcome::Won ? "won" : v.outcome == Outcome::Lost ? "lost" : v.scene == 0 ? "visited" : "not finished";
        std::string line = fmt::format("summary: {}: {} in {:.1f} s", sceneName(app, v.scene), outcome, v.end - v.start);
        if (v.failedChecks > 0) line += fmt::format(", {} failed", plural(v.failedChecks, "check"));
        if (!v.error.empty()) line += "; stopped: " + v.error;
        out << line << '\n';
    }
    std::string ads;
    int total = 0;
    for (const auto& [network, n] : shown_) {
        ads += fmt::format("{}{} {}", ads.empty() ? "" : ", ", network, n);
        total += n;
    }
    out << fmt::format("summary: {} shown{}\n", plural(total, "advert"), ads.empty() ? "" : " (" + ads + ")");
    const int checks = failedChecks();
    // 120 s of play in 4 s of wall time prints as 30x.
    out << fmt::format("summary: {}{} won{}, {} lost; {:.1f} s of play in {:.1f} s ({:.0f}x real time)\n",
                       checks > 0 ? "FAILED, " + plural(checks, "check") + " failed; " : "", plural(won(), "level"),
                       levels.empty() ? "" : " (" + levels + ")", failed(), played, wall, wall > 0 ? played / wall : 0.0);
}

} // namespace dt
