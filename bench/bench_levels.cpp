// The load time of every scene of the build list: the file read, the objects built and woken, and
// the first frame (which builds the navigation mesh), as a level button's load costs; the median of
// several loads each. Usage: bench_levels [BUILD_LIST] [LOADS]
#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/SceneLoader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        std::vector<double> ms;
        for (int n = 0; n < loads; ++n) {
            dt::AppOptions o;
            o.prefsPath.clear();
            dt::App app(registry, o);
            dt::installEngineSystems(app);
            app.buildList() = scenes;
            const auto t0 = Clock::now();
            auto loaded = dt::loadSceneFile(app, scenes[i], static_cast<int>(i));
            if (!loaded.scene) {
                std::fprintf(stderr, "bench_levels: %s\n", loaded.problems.empty() ? scenes[i].c_str() : loaded.problems.front().text().c_str());
                return 2;
            }
            app.setScene(std::move(loaded.scene));
            app.frame();
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        std::sort(ms.begin(), ms.end());
        const double median = ms[ms.size() / 2];
        worst = std::max(worst, median);
        std::printf("scene %zu %-28s load %7.1f ms (median of %d)\n", i, scenes[i].c_str(), median, loads);
    }
    std::printf("slowest scene: %.1f ms (target: under 100 ms)\n", worst);
    return 0;
}
