// Frames per second of a playthrough drawn at 1280 x 720 with the software renderer (offscreen), and
// the share of each frame spent drawing against playing it: the same frames drawn twice in one run,
// with shadows, sky, effects and hit feedback and without them (--plain draws only the second).
// Usage: bench_draw [--plain] [SCRIPT] [FRAMES]
#include "app/ComponentList.h"
#include "app/RenderModule.h"
#include "app/Run.h"
#include "app/Scenario.h"
#include "engine/App.h"
#include "engine/SceneLoader.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Figures {
    int frames = 0;
    double playing = 0, drawing = 0;
};

// Plays the script from its start and draws every frame; nothing when it cannot (the reason told).
std::optional<Figures> measure(const dt::RenderApi& api, const dt::PlayOptions& play, int frames, bool looks)
{
    using Clock = std::chrono::steady_clock;
    std::string error;
    dt::DrawOptions draw;
    draw.looks = looks;
    auto renderer = api.openOffscreen(1280, 720, draw, error);
    if (!renderer) {
        std::fprintf(stderr, "bench_draw: %s\n", error.c_str());
        return std::nullopt;
    }
    auto registry = dt::makeRegistry();
    std::vector<dt::LoadProblem> problems;
    dt::RunPlan plan = dt::planRun(play, registry, problems);
    if (!problems.empty()) {
        std::fprintf(stderr, "bench_draw: %s\n", problems.front().text().c_str());
        return std::nullopt;
    }
    dt::AppOptions o;
    o.prefsPath.clear();
    o.seed = plan.script.seed.value_or(0);
    std::ostringstream quiet;
    o.out = &quiet;
    o.err = &quiet;
    dt::App app(registry, o);
    dt::installEngineSystems(app);
    app.buildList() = plan.buildList;
    auto loaded = dt::loadSceneFile(app, plan.startFile, plan.startIndex);
    if (!loaded.scene) {
        std::fprintf(stderr, "bench_draw: %s\n", loaded.problems.empty() ? plan.startFile.c_str() : loaded.problems.front().text().c_str());
        return std::nullopt;
    }
    app.setScene(std::move(loaded.scene));
    dt::ScriptRun run(app, plan.script);
    app.onFrameStart = [&run] { run.frameStart(); };

    dt::Picture picture;
    Figures f;
    for (; f.frames < frames && !app.failure() && !app.quitRequested(); ++f.frames) {
        const auto t0 = Clock::now();
        app.frame();
        const auto t1 = Clock::now();
        if (!renderer->draw(app, picture, error)) {
            std::fprintf(stderr, "bench_draw: %s\n", error.c_str());
            return std::nullopt;
        }
        const auto t2 = Clock::now();
        f.playing += std::chrono::duration<double>(t1 - t0).count();
        f.drawing += std::chrono::duration<double>(t2 - t1).count();
    }
    app.onFrameStart = nullptr;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    bool plainOnly = false;
    if (!args.empty() && args.front() == "--plain") {
        plainOnly = true;
        args.erase(args.begin());
    }
    dt::PlayOptions play;
    play.script = !args.empty() ? args[0] : "scenes/playthroughs/level1_win.play";
    const int frames = args.size() > 1 ? std::atoi(args[1].c_str()) : 600;

    std::string error;
    const dt::RenderApi* api = dt::renderModule(error);
    if (!api) {
        std::fprintf(stderr, "bench_draw: %s\n", error.c_str());
        return 2;
    }
    std::optional<Figures> full;
    if (!plainOnly) {
        full = measure(*api, play, frames, true);
        if (!full) return 2;
    }
    const std::optional<Figures> plain = measure(*api, play, frames, false);
    if (!plain) return 2;
    auto report = [&](const char* what, const Figures& f) {
        std::printf("draw %s at 1280x720, %s: %.1f frames per second (%d frames), drawing %.0f%% of each frame\n", play.script.c_str(), what,
                    f.frames / (f.playing + f.drawing), f.frames, 100.0 * f.drawing / (f.playing + f.drawing));
    };
    if (full) report("with shadows and effects", *full);
    report("without", *plain);
    if (full) std::printf("shadows and effects cost %.2f times the drawing time\n", (full->drawing / full->frames) / (plain->drawing / plain->frames));
    return 0;
}
