/*
 * Runs each scene through a fresh App, whose engine systems make its navigation mesh, and writes
 * that mesh out. The systems are installed before the scene is loaded, and the scene is set before
 * its mesh is asked for. A scene that fails does not stop the rest.
 */
#include "app/Bake.h"

#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/SceneLoader.h"
#include "engine/nav/BakedMesh.h"
#include "engine/nav/NavigationWorld.h"

#include <fmt/format.h>

#include <ostream>

namespace dt {

int bake(const std::vector<std::string>& files, const std::string& buildList, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> scenes = files;
    std::vector<LoadProblem> problems;
    if (scenes.empty()) scenes = loadBuildList(buildList, problems);
    for (const auto& p : problems) err << p.text() << '\n';
    // A build list with any problem bakes nothing, not even its good scenes.
    if (!problems.empty()) return 2;

    auto registry = makeRegistry();
    int status = 0;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        AppOptions options;   // quiet: a stale file's warning is what bake is here to mend
        App app(registry, options);
        installEngineSystems(app);
        SceneLoadResult loaded = loadSceneFile(app, scenes[i], static_cast<int>(i));
        if (!loaded.scene) {
            for (const auto& p : loaded.problems) err << p.text() << '\n';
            status = 2;
            continue;
        }
        app.setScene(std::move(loaded.scene));
        NavigationWorld* nav = NavigationWorld::of(app);
        // Not a failure: the status stays as it was, so a run with only such scenes returns 0.
        if (!nav || !nav->hasMesh()) {
            out << fmt::format("{}: no navigation mesh (nothing walkable), nothing baked\n", scenes[i]);
            continue;
        }
        std::string error;
        if (!nav->writeBaked(error)) {
            err << fmt::format("{}: {}\n", baked::pathFor(scenes[i]), error);
            status = 2;
            continue;
        }
        out << fmt::format("{}: {} polygons\n", baked::pathFor(scenes[i]), nav->polygonCount());
    }
    return status;
}

} // namespace dt
