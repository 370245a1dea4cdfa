// Navigation from scene files: the navmesh settings, their checks, and agents set up in the file.
#include "tests/engine/nav/NavFixture.h"

#include "engine/SceneLoader.h"

namespace dt::test {
namespace {

// The navmesh text is spliced in unquoted as the value of settings.navmesh, so a caller can pass
// any JSON there, even a bare number. agentFields lands inside the NavAgent object right after its
// type, so it must be empty or begin with a comma. The ground spans 15 m to each side of the
// origin with its top at y = 0, and the walker starts at z = -10.
std::string sceneWith(const std::string& navmesh, const std::string& agentFields = "")
{
    return R"({ "scene": "Nav", "settings": { "navmesh": )" + navmesh + R"( },
      "objects": [
        { "id": "ground", "name": "Ground", "position": [0, -0.5, 0],
          "components": [ { "type": "BoxCollider", "size": [30, 1, 30] } ] },
        { "id": "walker", "name": "Walker", "position": [0, 0, -10],
          "components": [ { "type": "NavAgent")" + agentFields + R"( } ] } ] })";
}

std::string problemsOf(const SceneLoadResult& r)
{
    std::string out;
    for (const auto& p : r.problems) out += p.text() + "\n";
    return out;
}

TEST_F(NavTest, NonsensicalNavmeshSettingsAreRejectedWithThePlaceAndTheReason)
{
    struct Case {
        std::string navmesh;
        std::string where;
        std::string reason;
    };
    // Every row breaks a single rule, because the loop below expects exactly one problem per
    // scene. The last two rows lean on the defaults of the settings they leave out: 30 / 0.2 is
    // 150 cells, over the limit of 127, and 2 / 0.005 is 400 cells, over the limit of 255.
    const Case cases[] = {
        {R"({ "cellSize": 0 })", "/settings/navmesh/cellSize", "must be more than 0, got 0"},
        {R"({ "cellSize": -0.3 })", "/settings/navmesh/cellSize", "must be more than 0, got -0.3"},
        {R"({ "cellHeight": -1 })", "/settings/navmesh/cellHeight", "must be more than 0, got -1"},
        {R"({ "agentRadius": -0.5 })", "/settings/navmesh/agentRadius", "must be at least 0, got -0.5"},
        {R"({ "agentHeight": 0 })", "/settings/navmesh/agentHeight", "must be more than 0, got 0"},
        {R"({ "maxClimb": -0.1 })", "/settings/navmesh/maxClimb", "must be at least 0, got -0.1"},
        {R"({ "maxSlope": 120 })", "/settings/navmesh/maxSlope", "must be from 0 to 90, got 120"},
        {R"({ "cellSize": "small" })", "/settings/navmesh/cellSize", "expected a number, got a string"},
        {R"({ "cellsize": 0.3 })", "/settings/navmesh/cellsize", "unknown navmesh setting \"cellsize\""},
        {R"(7)", "/settings/navmesh", "expected an object of navmesh settings, got an int"},
        // Fine alone, beyond what the voxels hold together.
        {R"({ "agentRadius": 30 })", "/settings/navmesh/agentRadius", "30 is more than 127 cells of cellSize 0.2"},
        {R"({ "cellHeight": 0.005 })", "/settings/navmesh/cellHeight", "2 is more than 255 cells of cellHeight 0.005"},
    };
    for (const Case& c : cases) {
        SceneLoadResult r = loadSceneText(*app, sceneWith(c.navmesh), "nav.json", 0);
        EXPECT_EQ(r.scene, nullptr) << c.navmesh;
        // An assertion that ends the test, since the lines after it read problems[0].
        ASSERT_EQ(r.problems.size(), 1u) << c.navmesh << "\n" << problemsOf(r);
        EXPECT_EQ(r.problems[0].file, "nav.json");
        EXPECT_EQ(r.problems[0].where, c.where) << c.navmesh;
        // Only the start of the reason is compared, so a message may go on after the expected
        // words.
        EXPECT_EQ(r.problems[0].reason.substr(0, c.reason.size()), c.reason) << c.navmesh;
    }
}

TEST_F(NavTest, TheSceneFilesSettingsBuildTheMeshAndItsAgentsWalkToTheDestinationItGives)
{
    SceneLoadResult r = loadSceneText(
        *app, sceneWith(R"({ "cellSize": 0.25, "cellHeight": 0.2, "agentRadius": 1.0, "agentHeight": 1.8, "maxClimb": 0.5, "maxSlope": 30 })",
                        R"(, "destination": [0, 0, 10], "speed": 4, "stoppingDistance": 0.5)"),
        "nav.json", 0);
    ASSERT_NE(r.scene, nullptr) << problemsOf(r);
    app->setScene(std::move(r.scene));
    const NavMeshSettings& s = nav().settings();
    EXPECT_FLOAT_EQ(s.cellSize, 0.25f);
    EXPECT_FLOAT_EQ(s.cellHeight, 0.2f);
    EXPECT_FLOAT_EQ(s.agentRadius, 1.0f);
    EXPECT_FLOAT_EQ(s.agentHeight, 1.8f);
    EXPECT_FLOAT_EQ(s.maxClimb, 0.5f);
    EXPECT_FLOAT_EQ(s.maxSlope, 30.0f);
    ASSERT_TRUE(nav().hasMesh());
    // The larger radius keeps the mesh 1 m from the ground's edge.
    Vec3 near(0.0f);
    // The query lies 5 m outside the ground and must snap back to the mesh: the edge at 15 less
    // the radius of 1 gives 14. The tolerance of 0.3 leaves room for one cell of 0.25.
    ASSERT_TRUE(nav().nearestPoint({20, 0, 0}, near));
    EXPECT_NEAR(near.x, 14.0f, 0.3f);

    GameObject* walker = app->findById("walker");
    ASSERT_NE(walker, nullptr);
    auto* a = walker->getComponent<NavAgent>();
    // Read before the first step: the destination from the file must already have a path once the
    // scene is installed, straight from z = -10 to z = 10.
    EXPECT_NEAR(a->remainingDistance(), 20.0f, 0.1f);
    // 300 steps of 0.02 s are 6 s, while 19.5 / 4 is just under 4.9 s. The rest shows that the
    // agent stays where it stopped, 0.5 short of z = 10.
    step(300);   // 19.5 m at 4 m/s, and some standing
    EXPECT_NEAR(walker->transform().position().z, 9.5f, 0.05f);
    EXPECT_NEAR(a->remainingDistance(), 0.5f, 0.01f);
}

TEST_F(NavTest, AnAgentRadiusLargerThanTheLevelRejectsTheScene)
{
    // With cells of 1 m the radius is 40 cells, below the limit of 127, so it is the comparison
    // with the 30 m level that refuses it.
    SceneLoadResult r = loadSceneText(*app, sceneWith(R"({ "agentRadius": 40, "cellSize": 1 })"), "nav.json", 0);
    ASSERT_EQ(r.scene, nullptr);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].text(), "nav.json: /settings/navmesh/agentRadius: 40 is larger than the level (30 m across)");
    // A radius that fits loads.
    EXPECT_NE(loadSceneText(*app, sceneWith(R"({ "agentRadius": 20, "cellSize": 1 })"), "nav.json", 0).scene, nullptr);
}

TEST_F(NavTest, SettingsThatMakeTooLargeAGridGiveAWarningAndNoMesh)
{
    // The radius is 0.05 / 0.001 = 50 cells, which passes the check on cells per radius. The 40 m
    // ground would still need 40000 cells along each side, and that is what stops the build.
    begin({{"navmesh", {{"cellSize", 0.001}, {"agentRadius", 0.05}}}});
    ground();
    NavAgent* a = agent("walker", {0, 0, 0});
    load();
    EXPECT_FALSE(nav().hasMesh());
    EXPECT_NE(errors.str().find("navmesh: cellSize 0.001 makes a grid of"), std::string::npos) << errors.str();
    // Without a mesh a destination must neither fail nor move the agent, hence the exact
    // comparison of its position.
    a->setDestination({5, 0, 5});
    step(10);
    EXPECT_EQ(a->transform().position(), Vec3(0.0f));
}

TEST_F(NavTest, ASceneMadeByCodeWithBadSettingsWarnsAndKeepsTheDefaults)
{
    // Unlike a scene file, which is refused as a whole, a level made by code loses just the bad
    // value: cellSize falls back to its default, the good agentRadius of 0.3 is kept and the mesh
    // is still built.
    begin({{"navmesh", {{"cellSize", -1}, {"agentRadius", 0.3}}}});
    ground();
    load();
    EXPECT_NE(errors.str().find("/settings/navmesh/cellSize: must be more than 0, got -1"), std::string::npos) << errors.str();
    EXPECT_FLOAT_EQ(nav().settings().cellSize, NavMeshSettings{}.cellSize);
    EXPECT_FLOAT_EQ(nav().settings().agentRadius, 0.3f);
    EXPECT_TRUE(nav().hasMesh());
}

} // namespace
} // namespace dt::test
