/*
 * Checks that a navigation mesh baked beside a scene file is taken on load when it fits, and
 * refused with a warning and built afresh when it does not. The tests write scenes into a
 * temporary folder, run the bake command on them and load them through a full App whose warnings
 * are collected, so one load shows both where the mesh came from and what was said about it. A
 * bake has to come before a load that expects its file. The last test turns the same loading on
 * the committed levels.
 */
#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/SceneLoader.h"
#include "engine/nav/BakedMesh.h"
#include "engine/nav/NavigationWorld.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace dt::test {
namespace {

// A yard with a wall across it: the way round is the mesh's to find.
std::string yard(float wallX)
{
    // The ground's top is at y = 0 and reaches to z = ±15; the wall covers z from -10 to 10, so 5
    // m stay open at each end. Changing wallX alters the geometry while the scene stays valid.
    return R"({ "scene": "Yard", "settings": { "navmesh": { "cellSize": 0.3 } },
  "objects": [
    { "id": "ground", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [30, 1, 30] } ] },
    { "id": "wall", "position": [)" + std::to_string(wallX) + R"(, 1, 0], "components": [ { "type": "BoxCollider", "size": [1, 2, 20] } ] } ] })";
}

// load() keeps this on the heap: the App's options hold the address of warnings, so it must not
// move.
struct Loaded {
    std::unique_ptr<App> app;
    std::ostringstream warnings;
    NavigationWorld* nav = nullptr;
};

std::unique_ptr<Loaded> load(const std::string& file)
{
    auto l = std::make_unique<Loaded>();
    AppOptions o;
    o.err = &l->warnings;
    l->app = std::make_unique<App>(makeRegistry(), o);
    installEngineSystems(*l->app);
    SceneLoadResult r = loadSceneFile(*l->app, file, 1);
    // ASSERT_ macros need a function returning void, so a failure is only recorded here and the
    // result goes back with nav still null, which callers assert on.
    EXPECT_TRUE(r.scene) << file;
    if (!r.scene) return l;
    l->app->setScene(std::move(r.scene));
    l->nav = NavigationWorld::of(*l->app);
    return l;
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The straight line between these points runs into the wall, so the corners depend on the mesh
// around it.
std::vector<Vec3> pathAcross(const NavigationWorld& nav)
{
    std::vector<Vec3> corners;
    EXPECT_TRUE(nav.findPath(Vec3(-8, 0, 0), Vec3(8, 0, 0), corners));
    return corners;
}

TEST(BakedMesh, BakeWritesTheMeshBesideTheSceneAndLoadingTakesItAsBuilt)
{
    TempFolder dir;
    const std::string scene = dir.write("yard.json", yard(0));
    auto built = load(scene);
    ASSERT_TRUE(built->nav && built->nav->hasMesh());
    EXPECT_FALSE(built->nav->meshFromBakedFile());
    EXPECT_EQ(built->warnings.str(), "");   // none baked yet: built without a word

    CliResult r = runDowntown({"bake", scene});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(baked::pathFor(scene) + ": "), std::string::npos) << r.out;

    auto fromFile = load(scene);
    ASSERT_TRUE(fromFile->nav);
    EXPECT_TRUE(fromFile->nav->meshFromBakedFile());
    EXPECT_EQ(fromFile->warnings.str(), "");
    EXPECT_EQ(fromFile->nav->polygonCount(), built->nav->polygonCount());
    EXPECT_EQ(pathAcross(*fromFile->nav), pathAcross(*built->nav));
}

TEST(BakedMesh, AFileThatDoesNotFitOrCannotBeReadIsRefusedWithOneWarningAndTheMeshBuilt)
{
    struct Case {
        const char* what;
        // Gets both the baked bytes and the scene text, since a mesh can stop fitting from either
        // side.
        std::function<void(std::string& bytes, std::string& scene)> spoil;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a moved wall", [](std::string&, std::string& scene) { scene = yard(2); }, "out of date"},
        {"cut short", [](std::string& b, std::string&) { b.resize(b.size() - 7); }, "its header says"},
        {"a header alone, cut", [](std::string& b, std::string&) { b.resize(20); }, "cut short"},
        {"a foreign file", [](std::string& b, std::string&) { b = "\x89PNG\r\n\x1a\n and so on"; }, "not a navigation mesh"},
        {"empty", [](std::string& b, std::string&) { b.clear(); }, "not a navigation mesh"},
        {"a later format", [](std::string& b, std::string&) { b[8] = 9; }, "format version 9"},
        {"a damaged byte", [](std::string& b, std::string&) { b[b.size() / 2] ^= 0x5a; }, "damaged"},
        {"no Detour mesh inside",
         [](std::string& b, std::string&) {
             // Takes the scene hash, stored low byte first in bytes 16 to 23, out of the good file
             // and encodes junk under it. The hash still matches the scene, so the refusal has to
             // come from the contents.
             std::uint64_t hash = 0;
             // Without the cast to unsigned char, a byte such as 0xF0 could sign-extend and set
             // all the higher bits of the hash.
             for (int i = 0; i < 8; ++i) hash |= static_cast<std::uint64_t>(static_cast<unsigned char>(b[16 + i])) << (8 * i);
             const std::vector<unsigned char> junk(200, 7);
             b = baked::encode(hash, junk.data(), static_cast<int>(junk.size()));
         },
         "Detour mesh is not one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        std::string scene = yard(0);
        const std::string file = dir.write("yard.json", scene);
        ASSERT_EQ(runDowntown({"bake", file}).status, 0);
        const std::string navFile = baked::pathFor(file);
        std::string bytes = readBytes(navFile);
        c.spoil(bytes, scene);
        dir.write("yard.json", scene);
        dir.write("yard.nav", bytes);

        auto l = load(file);
        ASSERT_TRUE(l->nav);
        EXPECT_TRUE(l->nav->hasMesh());
        EXPECT_FALSE(l->nav->meshFromBakedFile());
        const std::string w = l->warnings.str();
        EXPECT_EQ(std::count(w.begin(), w.end(), '\n'), 1) << w;
        // rfind from position 0 can match only at the very start, so this is a prefix test.
        EXPECT_EQ(w.rfind("warning: " + navFile + ": ", 0), 0u) << w;
        EXPECT_NE(w.find(c.reason), std::string::npos) << w;
    }
}

TEST(BakedMesh, BakeRefusesABrokenSceneAndSaysWhenThereIsNothingToBake)
{
    TempFolder dir;
    const std::string broken = dir.write("broken.json", "{ \"scene\": ");
    const std::string bare = dir.write("bare.json", R"({ "scene": "Bare", "objects": [ { "id": "lamp" } ] })");
    // The good scene and the broken one go in one run: the status reports the failure, yet the
    // bare scene still gets its line of output.
    CliResult r = runDowntown({"bake", bare, broken});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(broken), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(bare + ": no navigation mesh"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(baked::pathFor(bare)));
    EXPECT_FALSE(std::filesystem::exists(baked::pathFor(broken)));
}

// Every level's committed mesh must be the one its scene builds now: a scene changed without
// `downtown bake` fails here, not as a slower load with a warning.
TEST(BakedMesh, EveryCommittedMeshFitsItsScene)
{
    std::vector<LoadProblem> problems;
    const auto scenes = loadBuildList(sourcePath("scenes/build.json"), problems);
    ASSERT_TRUE(problems.empty());
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        auto l = load(scene);
        ASSERT_TRUE(l->nav);
        EXPECT_EQ(l->warnings.str(), "");
        // A level may have no mesh at all. One that has a mesh but no baked file loads without a
        // warning, so the check on warnings alone would miss it.
        if (l->nav->hasMesh()) {
            EXPECT_TRUE(l->nav->meshFromBakedFile()) << "no baked mesh fits it: run downtown bake";
        }
    }
}

} // namespace
} // namespace dt::test
