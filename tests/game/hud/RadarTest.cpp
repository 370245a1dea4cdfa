#include "engine/Audio.h"
#include "game/hud/GUIManager.h"
#include "game/hud/Radar.h"
#include "game/hud/miniCameraScript.h"
#include "game/core/Names.h"
#include "platform/GuiCanvas.h"
#include "tests/game/vehicles/LevelFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dt {
namespace {

using test::Level;

void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// tests/game/hud/radar.json: a radar of radius 10 at the origin tracking objects on its circle,
// just beyond it, far above it, inside it and one that goes away; an enemy radar at x = 100 whose
// scene radius (3) gives way to 14.5; the minimap drawer and its camera over the player.
class RadarScene : public ::testing::Test {
protected:
    Level level{"tests/game/hud/radar.json"};
    int radarLayer = level.app.layerNamed(layers::kRadar);
    int invisibleLayer = level.app.layerNamed(layers::kInvisible);

    void SetUp() override { level.app.frame(); }
    Radar& radar() { return level.get<Radar>("radar"); }
    EnemyRadar& enemyRadar() { return level.get<EnemyRadar>("enemyRadar"); }
};

TEST_F(RadarScene, EachTrackedObjectGetsAFlatBlipAndAnEdgeBlipAsChildren)
{
    const char* tracked[] = {"onCircle", "beyond", "above", "near", "gone"};
    ASSERT_EQ(radar().radarObjects.size(), 5u);
    ASSERT_EQ(radar().borderObjects.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(tracked[i]);
        GameObject* blip = radar().radarObjects[i].get();
        GameObject* edge = radar().borderObjects[i].get();
        ASSERT_TRUE(blip && edge);
        EXPECT_NE(blip, edge);
        EXPECT_EQ(blip->parent(), &level.obj(tracked[i]));
        EXPECT_EQ(edge->parent(), &level.obj(tracked[i]));
        // Lying flat: the marker's face looks up at the overhead camera.
        expectNear(blip->transform().forward(), Vec3(0, 1, 0));
    }
}

TEST_F(RadarScene, OnTheCircleShowsItsOwnBlipBeyondItTheEdgeBlipInThreeDimensions)
{
    struct Case {
        std::size_t index;
        bool edgeShown;
        Vec3 edgeAt;   // where the edge blip sits when shown
    };
    const Case cases[] = {
        {0, false, {}},                  // exactly switchDistance away
        {1, true, {0, 0, 10}},           // a hundredth farther
        {2, true, {6, 8, 0}},            // far above: the edge blip rises with the direction
        {3, false, {}},                  // well inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        GameObject& blip = *radar().radarObjects[c.index];
        GameObject& edge = *radar().borderObjects[c.index];
        EXPECT_EQ(blip.layer(), c.edgeShown ? invisibleLayer : radarLayer);
        EXPECT_EQ(edge.layer(), c.edgeShown ? radarLayer : invisibleLayer);
        if (c.edgeShown) expectNear(edge.transform().position(), c.edgeAt);
    }
    // The spare transform was last turned towards the last far blip, the one 50 ahead.
    expectNear(level.obj("helper").transform().forward(), Vec3(0, 0, 1));
}

TEST_F(RadarScene, BlipsFollowTheirObjectsAcrossTheCircleAndAGoneObjectIsSkipped)
{
    level.obj("near").transform().setPosition(Vec3(0, 0, -20));
    level.app.destroy(&level.obj("gone"));
    level.app.runFrames(2);
    EXPECT_FALSE(radar().radarObjects[4]);   // went with its object
    GameObject& blip = *radar().radarObjects[3];
    EXPECT_EQ(blip.layer(), invisibleLayer);
    EXPECT_EQ(radar().borderObjects[3]->layer(), radarLayer);
    expectNear(radar().borderObjects[3]->transform().position(), Vec3(0, 0, -10));

    level.obj("near").transform().setPosition(Vec3(0, 0, -2));
    level.app.frame();
    EXPECT_EQ(blip.layer(), radarLayer);
    EXPECT_EQ(radar().borderObjects[3]->layer(), invisibleLayer);
}

TEST_F(RadarScene, TheEnemyRadarUsesFourteenAndAHalfWhateverTheSceneSays)
{
    EXPECT_FLOAT_EQ(enemyRadar().switchDistance, EnemyRadar::kEnemySwitchDistance);
    EXPECT_FLOAT_EQ(enemyRadar().switchDistance, 14.5f);
    EXPECT_EQ(enemyRadar().radarObjects[0]->layer(), radarLayer);       // 14 away
    EXPECT_EQ(enemyRadar().borderObjects[0]->layer(), invisibleLayer);
    EXPECT_EQ(enemyRadar().radarObjects[1]->layer(), invisibleLayer);   // 15 away
    EXPECT_EQ(enemyRadar().borderObjects[1]->layer(), radarLayer);
    expectNear(enemyRadar().borderObjects[1]->transform().position(), Vec3(100, 0, -14.5f));
}

TEST_F(RadarScene, BuildingTheEnemyBlipsAgainReplacesTheOldOnes)
{
    const Ref<GameObject> old = enemyRadar().radarObjects[0];
    const Ref<GameObject> oldEdge = enemyRadar().borderObjects[1];
    ASSERT_TRUE(enemyRadar().call("createRadarObjects"));
    level.app.frame();
    EXPECT_FALSE(old);
    EXPECT_FALSE(oldEdge);
    ASSERT_EQ(enemyRadar().radarObjects.size(), 2u);
    EXPECT_EQ(enemyRadar().radarObjects[0]->parent(), &level.obj("at14"));
    EXPECT_EQ(level.obj("at14").transform().children().size(), 2u);
}

TEST_F(RadarScene, TheMinimapIsDrawnAtTheTopLeftOfAFullHdScreen)
{
    const auto draws = guiCanvas(level.app).frameDraws(level.app.time());
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture, "MiniMap");
    EXPECT_EQ(draws[0].material, "RadarMask");
    const GuiRect r = draws[0].rect;
    EXPECT_NEAR(r.x, 57.6f, 1e-3f);
    EXPECT_NEAR(r.y, 54.0f, 1e-3f);
    EXPECT_NEAR(r.x + r.width, 403.2f, 1e-3f);
    EXPECT_NEAR(r.y + r.height, 356.4f, 1e-3f);
    EXPECT_EQ(level.get<GUIManager>("minimap").drawnRect(), r);
    // Each frame draws it once more, not once again on top of the last frame's list.
    level.app.runFrames(3);
    EXPECT_EQ(guiCanvas(level.app).frameDraws(level.app.time()).size(), 1u);
}

TEST_F(RadarScene, AnUndrawnMinimapLeavesNoDrawBehind)
{
    level.get<GUIManager>("minimap").setEnabled(false);
    level.app.frame();
    EXPECT_TRUE(guiCanvas(level.app).frameDraws(level.app.time()).empty());
    EXPECT_EQ(level.get<GUIManager>("minimap").drawnRect(), GuiRect{});
}

TEST_F(RadarScene, TheMinimapDrawerGivesUpItsOwnListener)
{
    EXPECT_EQ(level.obj("minimap").getComponent<AudioListener>(), nullptr);
}

TEST_F(RadarScene, TheMinimapCameraStandsOverItsTargetAndTakesItsHeading)
{
    GameObject& cam = level.obj("miniCam");
    expectNear(cam.transform().position(), Vec3(3, 50, 4));
    // Looking straight down; its right-hand side turns with the target's yaw of 30.
    expectNear(cam.transform().forward(), Vec3(0, -1, 0), 1e-3f);
    expectNear(cam.transform().right(), Vec3(std::cos(glm::radians(30.0f)), 0, -std::sin(glm::radians(30.0f))), 1e-3f);
    level.obj("player").transform().setPosition(Vec3(-7, 2, 1));
    level.obj("player").transform().setEulerAngles(Vec3(0, -45, 0));
    level.app.frame();
    expectNear(cam.transform().position(), Vec3(-7, 50, 1));
    expectNear(cam.transform().forward(), Vec3(0, -1, 0), 1e-3f);
    expectNear(cam.transform().right(), Vec3(std::sqrt(0.5f), 0, std::sqrt(0.5f)), 1e-3f);
}

TEST(Minimap, TheRectangleScalesWithTheScreen)
{
    GUIManager gui;
    const GuiRect r = gui.miniMapRect(1280, 720);
    EXPECT_NEAR(r.x, 38.4f, 1e-3f);
    EXPECT_NEAR(r.y, 36.0f, 1e-3f);
    EXPECT_NEAR(r.width, 230.4f, 1e-3f);
    EXPECT_NEAR(r.height, 201.6f, 1e-3f);
}

} // namespace
} // namespace dt
