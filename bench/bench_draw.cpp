// Frames per second of a playthrough drawn at 1280 x 720 with the software renderer (offscreen), and
// the share of each frame spent drawing against playing it. Usage: bench_draw [SCRIPT] [FRAMES]
#include "app/ComponentList.h"
#include "app/RenderModule.h"
#include "app/Run.h"
#include "app/Scenario.h"
#include "engine/App.h"
#include "engine/SceneLoader.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    using Clock = std::chrono::steady_clock;
    dt::PlayOptions play;
    play.script = argc > 1 ? argv[1] : "scenes/playthroughs/level1_win.play";
    const int frames = argc > 2 ? std::atoi(argv[2]) : 600;

    std::string error;
    const dt::RenderApi* api = dt::renderModule(error);
    auto renderer = api ? api->openOffscreen(1280, 720, {}, error) : nullptr;
    // Without a render module the renderer is null too, so one test covers both failures.
    if (!renderer) {
        std::fprintf(stderr, "bench_draw: %s\n", error.c_str());
        return 2;
    }
    auto registry = dt::makeRegistry();
    std::vector<dt::LoadProblem> problems;
    dt::RunPlan plan = dt::planRun(play, registry, problems);
    // Any problem in the plan stops the benchmark, though only the first is printed.
    if (!problems.empty()) {
        std::fprintf(stderr, "bench_draw: %s\n", problems.front().text().c_str());
        return 2;
    }
    dt::AppOptions o;
    o.prefsPath.clear();
    // A script that names no seed gets a fixed 0.
    o.seed = plan.script.seed.value_or(0);
    // Takes the app's output in memory, so that console writes do not count in the timings. It is
    // declared before `app`, which keeps its address, and so is destroyed after it.
    std::ostringstream quiet;
    o.out = &quiet;
    o.err = &quiet;
    dt::App app(registry, o);
    dt::installEngineSystems(app);
    app.buildList() = plan.buildList;
    auto loaded = dt::loadSceneFile(app, plan.startFile, plan.startIndex);
    if (!loaded.scene) {
        std::fprintf(stderr, "bench_draw: %s\n", loaded.problems.empty() ? plan.startFile.c_str() : loaded.problems.front().text().c_str());
        return 2;
    }
    app.setScene(std::move(loaded.scene));
    dt::ScriptRun run(app, plan.script);
    // The hook holds `run` by reference, so it may be called only while `run` exists.
    app.onFrameStart = [&run] { run.frameStart(); };

    dt::Picture picture;
    double playing = 0, drawing = 0;
    int drawn = 0;
    // A failure or a quit request ends the loop early; `drawn` then holds the frames really
    // measured, and the averages use it instead of `frames`.
    for (; drawn < frames && !app.failure() && !app.quitRequested(); ++drawn) {
        const auto t0 = Clock::now();
        app.frame();
        // t1 ends the playing time and starts the drawing time, so no part of the frame is left
        // out or counted twice.
        const auto t1 = Clock::now();
        if (!renderer->draw(app, picture, error)) {
            std::fprintf(stderr, "bench_draw: %s\n", error.c_str());
            return 2;
        }
        const auto t2 = Clock::now();
        playing += std::chrono::duration<double>(t1 - t0).count();
        drawing += std::chrono::duration<double>(t2 - t1).count();
    }
    // `run` is destroyed before `app`, so the hook is removed while both are alive.
    app.onFrameStart = nullptr;
    // With 600 frames, 1 s of playing and 2 s of drawing, this prints 200.0 frames per second and
    // 67%.
    std::printf("draw %s at 1280x720: %.1f frames per second (%d frames), drawing %.0f%% of each frame\n", play.script.c_str(),
                drawn / (playing + drawing), drawn, 100.0 * drawing / (playing + drawing));
    return 0;
}
