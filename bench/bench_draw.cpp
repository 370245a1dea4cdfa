// Frames per second of a playthrough drawn at 1280 x 720 with the software renderer (offscreen), and
// the share of each frame spent drawing against playing it. Each frame is drawn three times in the
// same run: its characters and cars as skinned models, as their collider shapes (capsules and
// boxes), the way they were drawn before models, both with the look (sky, haze, shadows, effects,
// flashes), and with models but without the look; a fourth drawing with models measures the
// models' own share and the joint matrices'. A scene whose characters have no Model yet is given
// the humanoid (and its cars the car) for the run. One flag draws one way only.
// Usage: bench_draw [--models | --capsules | --plain] [SCRIPT] [FRAMES]
#include "app/ComponentList.h"
#include "app/RenderModule.h"
#include "app/Run.h"
#include "app/Scenario.h"
#include "engine/App.h"
#include "engine/SceneLoader.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

bool hasComponent(const dt::Json& object, const char* type)
{
    if (!object.contains("components")) return false;
    for (const auto& c : object["components"])
        if (c.value("type", "") == type) return true;
    return false;
}

// Characters (a capsule and a character's tag) get the humanoid, cars the car, each without
// anything else of theirs changed.
int giveModels(dt::Json& objects)
{
    int given = 0;
    for (auto& o : objects) {
        const std::string tag = o.value("tag", "");
        const bool person = hasComponent(o, "CapsuleCollider") &&
                            (tag == "Player" || tag == "Enemy" || tag == "NPC" || tag == "Pedestrian");
        const bool car = tag == "PlayerCar" || tag == "Car" || tag == "TrafficCar";
        if ((person || car) && !hasComponent(o, "Model")) {
            o["components"].push_back({{"type", "Model"}, {"file", person ? "models/humanoid.glb" : "models/car.glb"}});
            ++given;
        }
        if (o.contains("children")) given += giveModels(o["children"]);
    }
    return given;
}

} // namespace

int main(int argc, char** argv)
{
    using Clock = std::chrono::steady_clock;
    bool withModels = true, withCapsules = true, withPlain = true;
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--capsules") == 0) withModels = withPlain = false, ++arg;
    else if (arg < argc && std::strcmp(argv[arg], "--models") == 0) withCapsules = withPlain = false, ++arg;
    else if (arg < argc && std::strcmp(argv[arg], "--plain") == 0) withModels = withCapsules = false, ++arg;
    dt::PlayOptions play;
    play.script = arg < argc ? argv[arg++] : "scenes/playthroughs/level1_win.play";
    const int frames = arg < argc ? std::atoi(argv[arg]) : 600;

    std::string error;
    const dt::RenderApi* api = dt::renderModule(error);
    dt::DrawStats stats;
    dt::DrawOptions modelled, capsules, plain, measured;
    capsules.models = false;
    plain.looks = false;
    measured.stats = &stats;
    auto open = [&](const dt::DrawOptions& o) { return api ? api->openOffscreen(1280, 720, o, error) : nullptr; };
    auto withModel = open(modelled), withCapsule = open(capsules), withoutLook = open(plain), withStats = open(measured);
    if (!withModel || !withCapsule || !withoutLook || !withStats) {
        std::fprintf(stderr, "bench_draw: %s\n", error.c_str());
        return 2;
    }
    auto registry = dt::makeRegistry();
    std::vector<dt::LoadProblem> problems;
    dt::RunPlan plan = dt::planRun(play, registry, problems);
    if (!problems.empty()) {
        std::fprintf(stderr, "bench_draw: %s\n", problems.front().text().c_str());
        return 2;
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
    // The scenes are copied beside the game's assets with models given, and the run starts from the copy.
    namespace fs = std::filesystem;
    const fs::path copy = fs::temp_directory_path() / ("bench_draw-" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::create_directories(copy);
    fs::copy("scenes", copy / "scenes", fs::copy_options::recursive);
    fs::create_directory_symlink(fs::absolute("assets"), copy / "assets");
    int given = 0;
    for (const auto& entry : fs::recursive_directory_iterator(copy / "scenes")) {
        if (entry.path().extension() != ".json") continue;
        std::string text, reason;
        dt::Json doc;
        if (!dt::readTextFile(entry.path().string(), text, reason) || !dt::parseJsonText(text, entry.path().string(), doc, problems)) continue;
        problems.clear();
        for (const char* list : {"objects", "define", "templates"})
            if (doc.is_object() && doc.contains(list) && doc[list].is_array()) given += giveModels(doc[list]);
        std::ofstream(entry.path()) << doc.dump(1);
    }
    const fs::path named(plan.startFile);
    const std::string start = (copy / (named.is_absolute() ? named.lexically_relative(fs::current_path()) : named)).string();
    auto loaded = dt::loadSceneFile(app, start, plan.startIndex);
    fs::remove_all(copy);
    if (!loaded.scene) {
        std::fprintf(stderr, "bench_draw: %s\n", loaded.problems.empty() ? start.c_str() : loaded.problems.front().text().c_str());
        return 2;
    }
    app.setScene(std::move(loaded.scene));
    dt::ScriptRun run(app, plan.script);
    app.onFrameStart = [&run] { run.frameStart(); };

    dt::Picture picture;
    double playing = 0, drawingModels = 0, drawingCapsules = 0, drawingPlain = 0;
    int drawn = 0;
    auto draw = [&](dt::OffscreenRenderer& r, double& seconds) {
        const auto t0 = Clock::now();
        if (!r.draw(app, picture, error)) {
            std::fprintf(stderr, "bench_draw: %s\n", error.c_str());
            std::exit(2);
        }
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    };
    for (; drawn < frames && !app.failure() && !app.quitRequested(); ++drawn) {
        const auto t0 = Clock::now();
        app.frame();
        playing += std::chrono::duration<double>(Clock::now() - t0).count();
        if (withModels) {
            draw(*withModel, drawingModels);
            double ignored = 0;
            draw(*withStats, ignored);
        }
        if (withCapsules) draw(*withCapsule, drawingCapsules);
        if (withPlain) draw(*withoutLook, drawingPlain);
    }
    app.onFrameStart = nullptr;
    const double ms = 1000.0 / std::max(drawn, 1);
    std::printf("draw %s at 1280x720, %d frames (%d objects given a model):\n", play.script.c_str(), drawn, given);
    if (withModels)
        std::printf("  with models:   %.1f frames per second, drawing %.2f ms a frame (%.0f%% of each frame)\n",
                    drawn / (playing + drawingModels), drawingModels * ms, 100.0 * drawingModels / (playing + drawingModels));
    if (withCapsules)
        std::printf("  with capsules: %.1f frames per second, drawing %.2f ms a frame (%.0f%% of each frame)\n",
                    drawn / (playing + drawingCapsules), drawingCapsules * ms, 100.0 * drawingCapsules / (playing + drawingCapsules));
    if (withPlain)
        std::printf("  without the look: %.1f frames per second, drawing %.2f ms a frame (%.0f%% of each frame)\n",
                    drawn / (playing + drawingPlain), drawingPlain * ms, 100.0 * drawingPlain / (playing + drawingPlain));
    if (withModels && withCapsules)
        std::printf("  drawing with models against capsules: %.2f times\n", drawingModels / std::max(drawingCapsules, 1e-9));
    if (withModels && withPlain)
        std::printf("  the look costs %.2f times the drawing time\n", drawingModels / std::max(drawingPlain, 1e-9));
    if (withModels)
        std::printf("  the models alone (waited for): %.2f ms a frame, of which joint matrices %.3f ms\n", stats.models * ms,
                    stats.skinning * ms);
    return 0;
}
