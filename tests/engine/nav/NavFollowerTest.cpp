// The follower: its agent aims at the target object and the character mover walks the way.
#include "tests/engine/nav/NavFixture.h"

#include <cmath>
#include <vector>

namespace dt::test {

TEST_F(NavTest, AFollowerWalksItsCharacterAroundABuildingToTheTarget)
{
    ground();
    building("block", 0, 0, {8, 6, 8});
    GameObject* goal = object("goal", {0, 0, 10});
    NavFollower* f = follower("chaser", {0, 0, -10});
    f->target = goal;
    NavAgent* a = f->gameObject().getComponent<NavAgent>();
    a->stoppingDistance = 1.0f;
    load();

    bool inside = false;
    for (int i = 0; i < 1500; ++i) {
        step();
        Vec3 p = f->transform().position();
        if (std::abs(p.x) < 4.0f && std::abs(p.z) < 4.0f) inside = true;
    }
    EXPECT_FALSE(inside);
    EXPECT_LE(a->remainingDistance(), 1.0f + 0.1f);   // the mover's last step may overrun a little
    EXPECT_EQ(a->desiredVelocity(), Vec3(0.0f));
    EXPECT_LT(flatDistance(f->transform().position(), {0, 0, 10}), 1.2f);
    // Standing there: the mover is told to stand, turned to the target at most.
    EXPECT_NEAR(f->gameObject().getComponent<CharacterMover>()->forwardAmount, 0.0f, 1e-3f);
    const Vec3 at = f->transform().position();
    step(100);
    EXPECT_LT(flatDistance(f->transform().position(), at), 0.01f);
}

TEST_F(NavTest, AFollowerStandingWithinReachTurnsToFaceItsTarget)
{
    ground();
    GameObject* goal = object("goal", {0, 0, 5});
    NavFollower* f = follower("chaser", {0, 0, 0});
    f->gameObject().getComponent<NavAgent>()->stoppingDistance = 1.5f;
    f->target = goal;
    load();
    step(150);
    const Vec3 at = f->transform().position();
    EXPECT_NEAR(flatDistance(at, {0, 0, 5}), 1.5f, 0.1f);
    // The target steps round it, staying within reach: it turns on the spot.
    goal->transform().setPosition(at + Vec3(1.2f, 0, 0));
    step(100);
    EXPECT_GT(f->transform().forward().x, 0.99f);
    EXPECT_LT(flatDistance(f->transform().position(), at), 0.01f);
}

TEST_F(NavTest, AFollowerReTargetedToAnotherObjectTurnsTowardsItAtOnce)
{
    ground();
    GameObject* east = object("east", {15, 0, 0});
    GameObject* north = object("north", {0, 0, 15});
    NavFollower* f = follower("chaser", {0, 0, 0});
    f->target = east;
    load();
    step(100);
    CharacterMover* m = f->gameObject().getComponent<CharacterMover>();
    EXPECT_GT(f->transform().forward().x, 0.95f);
    EXPECT_GT(f->transform().position().x, 2.0f);

    f->SetTarget(north);
    step(1);   // the first physics step already steers for the new target: a left turn
    EXPECT_LT(m->turnAmount, -0.5f);
    NavAgent* a = f->gameObject().getComponent<NavAgent>();
    EXPECT_LT(flatDistance(a->destination(), {0, 0, 15}), 0.1f);

    const float before = flatDistance(f->transform().position(), {0, 0, 15});
    step(100);
    Vec3 toNorth = glm::normalize(Vec3(0, 0, 15) - f->transform().position());
    EXPECT_GT(glm::dot(f->transform().forward(), toNorth), 0.9f);
    EXPECT_LT(flatDistance(f->transform().position(), {0, 0, 15}), before - 1.0f);
}

TEST_F(NavTest, AFollowerWithNoTargetOrDisabledStandsStill)
{
    ground();
    GameObject* goal = object("goal", {0, 0, 15});
    NavFollower* idle = follower("idle", {-5, 0, 0});
    NavFollower* dropped = follower("dropped", {0, 0, 0});
    NavFollower* off = follower("off", {5, 0, 0});
    dropped->target = goal;
    off->target = goal;
    // One of them with a dynamic body, which keeps its velocity unless told otherwise.
    auto* body = off->gameObject().addComponent<Body>();
    body->freezeRotation = true;
    auto* capsule = off->gameObject().addComponent<CapsuleCollider>();
    capsule->center = Vec3(0, 1, 0);
    load();

    step(50);
    EXPECT_LT(flatDistance(idle->transform().position(), {-5, 0, 0}), 1e-5f);
    EXPECT_FALSE(idle->gameObject().getComponent<NavAgent>()->hasPath());
    EXPECT_GT(dropped->transform().position().z, 0.5f);
    EXPECT_GT(off->transform().position().z, 0.5f);

    dropped->SetTarget(nullptr);
    off->setEnabled(false);
    step(2);
    const Vec3 droppedAt = dropped->transform().position();
    const Vec3 offAt = off->transform().position();
    step(50);
    EXPECT_LT(flatDistance(dropped->transform().position(), droppedAt), 1e-4f);
    EXPECT_LT(flatDistance(off->transform().position(), offAt), 1e-3f);
    EXPECT_FALSE(dropped->gameObject().getComponent<NavAgent>()->hasPath());
    EXPECT_EQ(dropped->gameObject().getComponent<NavAgent>()->remainingDistance(), 0.0f);

    // Given a target again, it walks at once.
    dropped->SetTarget(goal);
    step(25);
    EXPECT_GT(flatDistance(dropped->transform().position(), droppedAt), 0.5f);
}

TEST_F(NavTest, AFollowerKeepsChasingAMovingTargetAndATargetThatIsDestroyedStopsIt)
{
    ground();
    building("block", 0, 0, {6, 4, 6});
    GameObject* goal = object("goal", {0, 0, 10});
    NavFollower* f = follower("chaser", {0, 0, -10});
    f->target = goal;
    f->gameObject().getComponent<NavAgent>()->stoppingDistance = 1.0f;
    load();
    // The target circles the block at 1 m/s; the chaser (2 m/s) catches up with it.
    const std::size_t searchesBefore = nav().pathSearches();
    for (int i = 0; i < 1500; ++i) {
        float t = static_cast<float>(i) * 0.02f;
        goal->transform().setPosition({10 * std::sin(t / 10), 0, 10 * std::cos(t / 10)});
        step();
    }
    EXPECT_LT(flatDistance(f->transform().position(), goal->transform().position()), 2.0f);
    // 1500 destinations, most of them a few centimetres from the last: one in ten at most is searched afresh.
    EXPECT_GT(nav().pathSearches(), searchesBefore);
    EXPECT_LT(nav().pathSearches() - searchesBefore, 150u);

    app->destroy(goal);
    step(2);
    const Vec3 at = f->transform().position();
    step(25);
    EXPECT_LT(flatDistance(f->transform().position(), at), 1e-4f);
}

TEST_F(NavTest, AFollowerClimbsStairsTheMeshWalksUpAndStopsAtAWallItDoesNot)
{
    ground();
    // Four steps of 0.25 m up to a platform 1 m high, at x = 0; a block 0.6 m high at x = 10.
    for (int k = 1; k <= 4; ++k) building("step" + std::to_string(k), 0, 2.3f + 0.6f * static_cast<float>(k - 1), {4, 0.25f * static_cast<float>(k), 0.6f});
    building("platform", 0, 7, {4, 1, 5});   // z from 4.5 to 9.5
    building("ledge", 10, 6, {4, 0.6f, 4});  // z from 4 to 8
    GameObject* top = object("top", {0, 1, 7});
    GameObject* onLedge = object("onLedge", {10, 0.6f, 6});
    NavFollower* climber = character("climber", {0, 0, -6});
    NavFollower* stopped = character("stopped", {10, 0, -6});
    climber->target = top;
    stopped->target = onLedge;
    load();
    std::vector<Vec3> corners;
    ASSERT_TRUE(nav().findPath({0, 0, -6}, {0, 1, 7}, corners));
    ASSERT_NEAR(corners.back().y, 1.0f, 0.15f);   // the mesh goes up the stairs

    float highest = 0;
    for (int i = 0; i < 750; ++i) {
        step();
        highest = std::max(highest, stopped->transform().position().y);
    }
    EXPECT_LT(flatDistance(climber->transform().position(), {0, 0, 7}), 0.2f);
    EXPECT_NEAR(climber->transform().position().y, 1.0f, 0.02f);
    // The ledge is out of the mesh's reach: the follower walks to its foot and stays on the ground.
    EXPECT_LT(highest, 0.02f);
    const Vec3 p = stopped->transform().position();
    EXPECT_LT(p.z, 4.0f);
    EXPECT_GT(p.z, 4.0f - 1.0f);
}

} // namespace dt::test
