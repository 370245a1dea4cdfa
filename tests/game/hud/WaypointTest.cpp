#include "game/hud/ArrowWaypointScript.h"
#include "game/hud/LookAt.h"
#include "tests/game/vehicles/LevelFixture.h"

#include <gtest/gtest.h>

namespace dt {
namespace {

using test::Level;

void expectNear(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// tests/game/hud/waypoints.json: both arrows at (0, 1, 0) over the route a (10, 5, 1), b (0, -4, 20),
// c (-10, 0, 0); waypoint wp1 at z = 10 reveals wp2 at z = 30; a player, a car and an enemy
// standing away from them.
class Waypoints : public ::testing::Test {
protected:
    Level level{"tests/game/hud/waypoints.json"};
    void SetUp() override { level.app.frame(); }
    LookAt& arrow() { return level.get<LookAt>("arrow3d"); }
    LookAt2D& flat() { return level.get<LookAt2D>("arrowFlat"); }
    void moveTo(const char* id, const Vec3& at) { level.obj(id).transform().setPosition(at); }
};

TEST_F(Waypoints, TheArrowFacesItsTargetTheFlatOneOnlyTurnsAboutTheVertical)
{
    const Vec3 from(0, 1, 0);
    expectNear(arrow().transform().forward(), glm::normalize(Vec3(10, 5, 1) - from));
    expectNear(flat().transform().forward(), glm::normalize(Vec3(10, 0, 1)));

    // The target moves: both follow it in the next frame.
    moveTo("a", Vec3(0, 11, -10));
    level.app.frame();
    expectNear(arrow().transform().forward(), glm::normalize(Vec3(0, 10, -10)));
    expectNear(flat().transform().forward(), Vec3(0, 0, -1));
}

TEST_F(Waypoints, BackOneTargetAndTheSettersMoveTheRouteByHand)
{
    arrow().DecrementTarget();   // at the first entry: nothing happens
    EXPECT_EQ(arrow().currentTargetNumber, 0);
    EXPECT_EQ(arrow().currentTarget.get(), &level.obj("a"));

    arrow().SetCurrentTargetNumber(2);
    EXPECT_EQ(arrow().currentTargetNumber, 2);
    EXPECT_EQ(arrow().currentTarget.get(), &level.obj("c"));
    arrow().gameObject().setActive(false);
    arrow().DecrementTarget();
    EXPECT_EQ(arrow().currentTargetNumber, 1);
    EXPECT_EQ(arrow().currentTarget.get(), &level.obj("b"));
    EXPECT_FALSE(arrow().gameObject().activeSelf());   // stepping back leaves it hidden
    arrow().gameObject().setActive(true);

    arrow().SetCurrentTarget(&level.obj("c"));
    EXPECT_EQ(arrow().currentTargetNumber, 1);
    level.app.frame();
    expectNear(arrow().transform().forward(), glm::normalize(Vec3(-10, -1, 0)));

    // A number outside the route moves nothing.
    for (int n : {-1, 3}) {
        arrow().SetCurrentTargetNumber(n);
        EXPECT_EQ(arrow().currentTargetNumber, 1);
        EXPECT_EQ(arrow().currentTarget.get(), &level.obj("c"));
    }
}

TEST_F(Waypoints, ThePlayerAndTheCarArrivingInOneStepAdvanceTheArrowsOnce)
{
    moveTo("walker", Vec3(0, 0, 10));   // an enemy walking through does nothing
    level.app.runFrames(3);
    EXPECT_TRUE(level.obj("wp1").activeSelf());
    EXPECT_EQ(arrow().currentTargetNumber, 0);

    moveTo("player", Vec3(0, 0, 10));
    moveTo("car", Vec3(0.5f, 0, 10.5f));
    level.app.runFrames(3);
    EXPECT_TRUE(level.get<ArrowWaypointScript>("wp1").arrowUpdated);
    EXPECT_FALSE(level.obj("wp1").activeSelf());
    EXPECT_TRUE(level.obj("wp2").activeSelf());
    EXPECT_EQ(arrow().currentTargetNumber, 1);
    EXPECT_EQ(flat().currentTargetNumber, 1);
    EXPECT_EQ(arrow().currentTarget.get(), &level.obj("b"));

    // The car alone reaches the next one, the last waypoint of the route.
    moveTo("car", Vec3(0, 0, 30));
    level.app.runFrames(3);
    EXPECT_FALSE(level.obj("wp2").activeSelf());
    EXPECT_EQ(arrow().currentTargetNumber, 2);
    EXPECT_EQ(flat().currentTargetNumber, 2);
}

} // namespace
} // namespace dt
