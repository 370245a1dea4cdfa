/*
 * Collects what a run did from its trace records and prints it at the end, with an optional
 * updating line meanwhile. Play sends records to observe, calls frame after each game frame and
 * calls finish once the session is over. A null status_ turns the line off, and lineShown_ records
 * whether it must be erased before other text.
 */
#include "app/RunSummary.h"

#include "engine/App.h"
#include "game/core/Analytics.h"

#include <fmt/format.h>

#include <filesystem>

namespace dt {

namespace {

constexpr auto kRedraw = std::chrono::milliseconds(100);

// Index 3 with "scenes/park.json" gives "level 3 (park)"; an index outside the list gives the
// number alone.
std::string sceneName(App& app, int index)
{
    if (index == 0) return "main menu";
    const auto& list = app.buildList();
    std::string file = index >= 0 && index < static_cast<int>(list.size()) ? std::filesystem::path(list[index]).stem().string() : "";
    return fmt::format("level {}{}", index, file.empty() ? "" : " (" + file + ")");
}

bool isShow(const std::string& op) { return op == "show_interstitial" || op == "show_rewarded" || op == "show_banner"; }

} // namespace

RunSummary::RunSummary(std::ostream* status) : status_(status) {}

void RunSummary::observe(const OrderedJson& r)
{
    const std::string kind = r.value("kind", "");
    // A line the game prints must not run into the updating line.
    if (kind == "log" || kind == "expect" || kind == "error" || kind == "print") clearLine();
    if (kind == "analytics" && r.contains("data")) {
        const auto& data = r.at("data");
        const std::string key(analytics::kGamePlay);
        if (data.contains(key) && data.at(key).is_string()) {
            const std::string step = data.at(key).get<std::string>();
            // A level won twice is listed twice and counts as two wins.
            if (step == analytics::kLevelCompleteStart) won_.push_back(r.value("scene", 0));
            else if (step == analytics::kLevelFailed) ++failed_;
        }
    } else if (kind == "ad" && isShow(r.value("op", ""))) {
        // A network seen for the first time starts from 0.
        ++shown_[r.value("network", "")];
    }
}

void RunSummary::frame(App& app)
{
    if (!status_) return;
    // Measured on the wall clock, because a headless run can play many frames of game time in an
    // instant.
    const auto now = std::chrono::steady_clock::now();
    // The limit holds only while the line is visible; after clearLine it is redrawn at the next
    // frame.
    if (lineShown_ && now - lastDraw_ < kRedraw) return;
    lastDraw_ = now;
    *status_ << fmt::format("\r\x1b[K  playing {} · {:.0f} s of play · {} won", sceneName(app, app.sceneIndex()),
                            app.time().realTime(), won_.size())
             << std::flush;
    lineShown_ = true;
}

void RunSummary::clearLine()
{
    if (!status_ || !lineShown_) return;
    *status_ << "\r\x1b[K" << std::flush;
    lineShown_ = false;
}

void RunSummary::finish(App& app, std::ostream& out)
{
    clearLine();
    // 60 s of play in 2 s of wall time is reported as 30x.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double played = app.time().realTime();
    std::string levels;
    for (int i : won_) levels += (levels.empty() ? "" : ", ") + std::to_string(i);
    out << fmt::format("summary: {} level{} won{}, {} lost; {:.1f} s of play in {:.1f} s ({:.0f}x real time)\n", won_.size(),
                       won_.size() == 1 ? "" : "s", levels.empty() ? "" : " (" + levels + ")", failed_, played, wall,
                       wall > 0 ? played / wall : 0.0);
    std::string ads;
    int total = 0;
    for (const auto& [network, n] : shown_) {
        ads += fmt::format("{}{} {}", ads.empty() ? "" : ", ", network, n);
        total += n;
    }
    out << fmt::format("summary: {} advert{} shown{}\n", total, total == 1 ? "" : "s", ads.empty() ? "" : " (" + ads + ")");
}

} // namespace dt
