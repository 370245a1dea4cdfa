// The load time of every scene of the build list: the file read and built, its objects woken, and
// its first frame, as a level button's load costs; the median of several loads each, with the
// navigation mesh taken from the scene's baked file and, interleaved, built from its colliders.
// Usage: bench_levels [BUILD_LIST] [LOADS]
#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/SceneLoader.h"
#include "engine/nav/NavigationWorld.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The engine's systems, but a navigation that knows no scene file, so finds no baked mesh.
void installBuildingSystems(dt::App& app)
{
    dt::installSceneLoader(app);
    dt::installPhysics(app);
    app.systemFactories.push_back([](dt::App& a, dt::Scene& scene) {
        dt::Json navmesh = scene.settings.is_object() && scene.settings.contains("navmesh") ? scene.settings["navmesh"] : dt::Json();
        scene.systems.push_back(std::make_unique<dt::NavigationWorld>(a, dt::NavMeshSettings::read(navmesh)));
    });
}

} // namespace

int main(int argc, char** argv)
{
    using Clock = std::chrono::steady_clock;
    const std::string buildList = argc > 1 ? argv[1] : "scenes/build.json";
    const int loads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;

    std::vector<dt::LoadProblem> problems;
    const std::vector<std::string> scenes = dt::loadBuildList(buildList, problems);
    if (!problems.empty()) {
        std::fprintf(stderr, "bench_levels: %s\n", problems.front().text().c_str());
        return 2;
    }
    auto registry = dt::makeRegistry();
    double worst = 0;
    int unbaked = 0;
    std::printf("%-30s %12s %12s\n", "scene", "baked ms", "built ms");
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        std::vector<double> baked, built;
        bool fromFile = false;
        for (int n = 0; n < 2 * loads; ++n) {
            const bool useBaked = n % 2 == 0;
            dt::AppOptions o;
            dt::App app(registry, o);
            if (useBaked) dt::installEngineSystems(app);
            else installBuildingSystems(app);
            app.buildList() = scenes;
            const auto t0 = Clock::now();
            auto loaded = dt::loadSceneFile(app, scenes[i], static_cast<int>(i));
            if (!loaded.scene) {
                std::fprintf(stderr, "bench_levels: %s\n", loaded.problems.empty() ? scenes[i].c_str() : loaded.problems.front().text().c_str());
                return 2;
            }
            app.setScene(std::move(loaded.scene));
            app.frame();
            (useBaked ? baked : built).push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (useBaked) {
                const dt::NavigationWorld* nav = dt::NavigationWorld::of(app);
                fromFile = !nav || !nav->hasMesh() || nav->meshFromBakedFile();
            }
        }
        std::sort(baked.begin(), baked.end());
        std::sort(built.begin(), built.end());
        const double b = baked[baked.size() / 2];
        worst = std::max(worst, b);
        if (!fromFile) ++unbaked;
        std::printf("%-30s %12.1f %12.1f%s\n", scenes[i].c_str(), b, built[built.size() / 2],
                    fromFile ? "" : "  (no baked mesh fits: built)");
    }
    std::printf("medians of %d loads each; slowest with its baked mesh: %.1f ms (target: under 10 ms)\n", loads, worst);
    return unbaked ? 1 : 0;
}
