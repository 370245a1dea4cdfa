#include "engine/physics/PhysicsComponents.h"
#include "game/crowd/NPCScript2.h"
#include "game/player/HealthManager.h"
#include "game/player/PlayerScript.h"
#include "game/player/ThrowingItemScript.h"
#include "tests/game/vehicles/LevelFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace dt {
namespace {

using test::Level;

// tests/game/player/throwables.json: the player throws rocks (destroyed on impact) from a hand
// inside its own capsule; a ball (35 damage, stays) and a weightless brick (20 damage, a box
// collider) can be launched at an enemy (x = 6), a captive (x = -6) and a pedestrian (z = 6).
class Throwables : public ::testing::Test {
protected:
    Level level{"tests/game/player/throwables.json"};

    void SetUp() override { level.app.frame(); }
    int health(const char* id) { return level.get<HealthManager>(id).health; }
    GameObject& launch(const char* templateId, const Vec3& at, const Vec3& velocity)
    {
        GameObject* item = level.app.instantiate(*level.app.scene()->findTemplate(templateId), at, Quat(1, 0, 0, 0));
        EXPECT_NE(item, nullptr);
        item->getComponent<Body>()->velocity = velocity;
        return *item;
    }
};

TEST_F(Throwables, ThrownFromInsideTheThrowerItTouchesNothingForItsFirstTwentiethOfASecond)
{
    level.get<PlayerScript>("player").ThrowItem();
    ASSERT_TRUE(level.exists("rock#1"));
    SphereCollider& sphere = *level.obj("rock#1").getComponent<SphereCollider>();
    level.app.runFrames(3);   // its first frame and 2 more: 0.033 s
    ASSERT_TRUE(level.exists("rock#1"));   // a contact would have destroyed it
    EXPECT_TRUE(sphere.isTrigger);
    level.app.frame();        // 0.05 s after its first frame
    ASSERT_TRUE(level.exists("rock#1"));
    EXPECT_FALSE(sphere.isTrigger);
    EXPECT_EQ(health("player"), 100);
}

TEST_F(Throwables, OnlyTheSphereTurnsSolidWhenThereAreBoth)
{
    GameObject& item = launch("ball", Vec3(0, 5, -8), Vec3(0));
    auto* box = item.addComponent<BoxCollider>();
    box->isTrigger = true;
    level.run(0.1);
    EXPECT_FALSE(item.getComponent<SphereCollider>()->isTrigger);
    EXPECT_TRUE(box->isTrigger);
}

TEST_F(Throwables, DestroyedOnTheGroundItNeverReachesTheEnemy)
{
    // The same roll along the ground: a ball that stays reaches the enemy, a rock is gone at its
    // first touch of the ground.
    GameObject& ball = launch("ball", Vec3(2, 0.5f, 0), Vec3(8, 0, 0));
    level.run(1.5);
    EXPECT_TRUE(level.exists(ball.id()));
    EXPECT_LT(health("enemy"), 100);
    EXPECT_EQ((100 - health("enemy")) % 35, 0) << health("enemy");

    level.get<HealthManager>("enemy").health = 100;
    launch("rock", Vec3(2, 0.5f, 0), Vec3(8, 0, 0));
    level.run(0.6);
    EXPECT_FALSE(level.exists("rock#1"));
    level.run(1.0);
    EXPECT_EQ(health("enemy"), 100);
}

TEST_F(Throwables, HitsByTagEnemyAndCaptiveTakeHealthdecAPedestrianDiesOutright)
{
    GameObject& brick = launch("brick", Vec3(3, 1, 0), Vec3(10, 0, 0));
    launch("brick", Vec3(-3, 1, 0), Vec3(-10, 0, 0));
    launch("brick", Vec3(0, 1, 3), Vec3(0, 0, 10));
    level.run(0.1);
    EXPECT_FALSE(brick.getComponent<BoxCollider>()->isTrigger);   // no sphere: the box turns solid
    level.run(0.5);
    EXPECT_EQ(health("enemy"), 80);
    EXPECT_EQ(health("npc"), 80);
    EXPECT_TRUE(level.get<NPCScript2>("walker").isDead);
    EXPECT_EQ(health("player"), 100);
}

} // namespace
} // namespace dt
