// Frames per second of a scene drawn at 1280 x 720 with the software renderer (offscreen), and the
// share of each frame spent drawing against playing it. Usage: bench_draw [SCENE] [FRAMES]
#include "app/ComponentList.h"
#include "app/RenderModule.h"
#include "engine/App.h"
#include "engine/SceneLoader.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    using Clock = std::chrono::steady_clock;
    const std::string scene = argc > 1 ? argv[1] : "tests/render/street.json";
    const int frames = argc > 2 ? std::atoi(argv[2]) : 300;

    std::string error;
    const dt::RenderApi* api = dt::renderModule(error);
    auto renderer = api ? api->openOffscreen(1280, 720, {}, error) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "bench_draw: %s\n", error.c_str());
        return 2;
    }
    dt::AppOptions o;
    o.prefsPath.clear();
    dt::App app(dt::makeRegistry(), o);
    dt::installEngineSystems(app);
    auto loaded = dt::loadSceneFile(app, scene, 1);
    if (!loaded.scene) {
        std::fprintf(stderr, "bench_draw: %s\n", loaded.problems.empty() ? scene.c_str() : loaded.problems.front().text().c_str());
        return 2;
    }
    app.setScene(std::move(loaded.scene));

    dt::Picture picture;
    double play = 0, draw = 0;
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        app.frame();
        const auto t1 = Clock::now();
        if (!renderer->draw(app, picture, error)) {
            std::fprintf(stderr, "bench_draw: %s\n", error.c_str());
            return 2;
        }
        const auto t2 = Clock::now();
        play += std::chrono::duration<double>(t1 - t0).count();
        draw += std::chrono::duration<double>(t2 - t1).count();
    }
    std::printf("draw %s at 1280x720: %.1f frames per second (%d frames), drawing %.0f%% of each frame\n", scene.c_str(),
                frames / (play + draw), frames, 100.0 * draw / (play + draw));
    return 0;
}
