// Teleports and engine-driven moves, sleeping bodies under changing static colliders, what a
// collision names, and the colliders' materials.
#include "tests/engine/physics/PhysicsFixture.h"

#include <algorithm>

namespace dt::test {
namespace {

class MotionTest : public PhysicsTest {
protected:
    GameObject* floor(float friction = Collider::kDefaultFriction)
    {
        GameObject* g = object("ground", {0, -0.5f, 0});
        collider<BoxCollider>(g)->size = Vec3(200, 1, 200);
        g->getComponent<BoxCollider>()->friction = friction;
        return g;
    }
    GameObject* crate(const Vec3& at, float mass = 60)
    {
        GameObject* c = object("crate", at);
        c->addComponent<Body>()->mass = mass;
        collider<BoxCollider>(c);
        return c;
    }
    float speedOf(GameObject* o) { return glm::length(o->getComponent<Body>()->velocity); }
};

TEST_F(MotionTest, AKinematicCapsuleWrittenIntoAZoneThatMakesItDynamicStaysThereAtRest)
{
    floor();
    GameObject* zone = object("zone", {0, 1, 0});
    collider<BoxCollider>(zone, true)->size = Vec3(6, 2, 6);
    zone->addComponent<WakeZone>();
    ContactLog* zoneLog = log(zone);
    GameObject* walker = object("walker", {30, 0, 0});
    Body* body = kinematicBody(walker);
    body->mass = 60;
    body->freezeRotation = true;
    auto* capsule = collider<CapsuleCollider>(walker);
    capsule->center = Vec3(0, 1, 0);
    capsule->radius = 0.3f;
    step(5);

    walker->transform().localPosition = Vec3(0, 0, 0);   // 30 m in one write
    step(50);
    EXPECT_FALSE(body->kinematic);
    EXPECT_EQ(zoneLog->count("enter"), 1);
    EXPECT_EQ(zoneLog->count("exit"), 0);
    EXPECT_LT(glm::length(walker->transform().position()), 0.05f);
    EXPECT_LT(glm::length(body->velocity), 0.05f);
}

TEST_F(MotionTest, AKinematicBoxWrittenIntoARestingCrateDoesNotLaunchIt)
{
    floor();
    GameObject* box = crate({0, 0.5f, 0});
    step(100);
    GameObject* pusher = object("pusher", {-9.3f, 0.5f, 0});
    kinematicBody(pusher);
    collider<BoxCollider>(pusher);
    step(2);
    pusher->transform().localPosition = Vec3(-0.3f, 0.5f, 0);   // 9 m, into the crate
    float fastest = 0;
    for (int i = 0; i < 30; ++i) {
        step();
        fastest = std::max(fastest, speedOf(box));
    }
    EXPECT_LT(fastest, 3.0f);
    EXPECT_LT(glm::length(box->transform().position()), 3.0f);
}

// The same crate, met by a kinematic hand carried along by its moving parent: pushed at the speed of
// the move, which the collision reports.
TEST_F(MotionTest, AKinematicChildOfAMovingKinematicParentPushesWhatItMeets)
{
    floor();
    GameObject* box = crate({3, 0.5f, 0});
    ContactLog* crateLog = log(box);
    GameObject* arm = object("arm", {-2, 0.5f, 0});
    kinematicBody(arm);
    arm->addComponent<Mover>()->step = Vec3(0.05f, 0, 0);   // 2.5 m/s
    GameObject* hand = object("hand", {1, 0, 0}, arm);
    kinematicBody(hand);
    collider<BoxCollider>(hand)->size = Vec3(0.5f);
    float fastest = 0;
    for (int i = 0; i < 100; ++i) {
        step();
        fastest = std::max(fastest, speedOf(box));
    }
    auto hit = std::find_if(crateLog->entries.begin(), crateLog->entries.end(), [](const auto& e) { return e.other == "hand"; });
    ASSERT_NE(hit, crateLog->entries.end());
    EXPECT_EQ(hit->otherObject, "hand");
    EXPECT_NEAR(hit->otherVelocity.x, 2.5f, 0.01f);
    EXPECT_GT(fastest, 2.0f);
    EXPECT_GT(box->transform().position().x, 4.0f);
}

// An animated joint tells its body that the pose just written into its transform is a move: the crate
// it swings into ends exactly where the two separate moves to that pose would put it.
TEST_F(MotionTest, AMoveToTheBodysOwnPoseIsTheSameAsMovingToIt)
{
    struct Run {
        Vec3 cratePosition{0.0f}, crateVelocity{0.0f};
        Quat crateRotation{1, 0, 0, 0};
    };
    auto run = [&](bool ownPose) {
        makeApp(Json::object());
        floor();
        GameObject* box = crate({1.2f, 0.5f, 0});
        GameObject* body = object("body", {0, 1, 0});
        body->transform().localRotation = glm::angleAxis(0.3f, Vec3(0, 1, 0));
        GameObject* arm = object("arm", {0.3f, 0, 0}, body);
        arm->transform().localScale = Vec3(1.1f);
        GameObject* hand = object("hand", {0.4f, 0, 0}, arm);
        Body* b = kinematicBody(hand);
        collider<BoxCollider>(hand)->size = Vec3(0.3f);
        for (int i = 0; i < 60; ++i) {
            const float a = 0.05f * static_cast<float>(i);
            hand->transform().localPosition = Vec3(0.4f + 0.01f * static_cast<float>(i), -0.4f + a * 0.2f, 0);
            hand->transform().localRotation = glm::angleAxis(a, glm::normalize(Vec3(0.2f, 1, 0.1f)));
            if (ownPose) {
                b->moveToOwnPose();
            } else {
                b->movePosition(hand->transform().position());
                b->moveRotation(hand->transform().rotation());
            }
            step();
        }
        return Run{box->transform().position(), box->getComponent<Body>()->velocity, box->transform().rotation()};
    };
    const Run apart = run(false), together = run(true);
    EXPECT_GT(apart.cratePosition.x, 1.25f);   // it was pushed
    EXPECT_EQ(together.cratePosition, apart.cratePosition);
    EXPECT_EQ(together.crateVelocity, apart.crateVelocity);
    EXPECT_EQ(together.crateRotation, apart.crateRotation);
}

// A kinematic body's velocity is the game's: the step never writes it, a dynamic body made kinematic
// loses the speed the step gave it, and made dynamic again it starts with what the game set since.
TEST_F(MotionTest, AKinematicBodyKeepsTheVelocityTheGameGaveIt)
{
    struct Case {
        bool setWhileKinematic;
        float startsAt;
    };
    for (const Case& c : {Case{false, 0.0f}, Case{true, 3.0f}}) {
        SCOPED_TRACE(c.setWhileKinematic);
        makeApp(Json::object());
        GameObject* ball = object("ball", {0, 5, 0});
        Body* body = ball->addComponent<Body>();
        body->useGravity = false;
        body->velocity = Vec3(5, 0, 0);
        collider<SphereCollider>(ball);
        ball->addComponent<Mover>()->step = Vec3(0, 0, 0.1f);   // 5 m/s as a move while kinematic
        step(5);
        body->kinematic = true;
        step(10);
        EXPECT_EQ(body->velocity, Vec3(0.0f));   // moved by the engine, not set by the game
        if (c.setWhileKinematic) body->velocity = Vec3(3, 0, 0);
        step(2);
        body->kinematic = false;
        ball->getComponent<Mover>()->setEnabled(false);
        step(1);
        EXPECT_NEAR(body->velocity.x, c.startsAt, 1e-4f);
        EXPECT_NEAR(body->velocity.z, 0.0f, 1e-4f);
    }
}

TEST_F(MotionTest, ARestingBodyHearsATriggerSwitchedOnAroundItAndMovedAway)
{
    GameObject* ground = floor();
    GameObject* box = crate({0, 0.5f, 0});
    GameObject* zone = object("zone", {0, 1, 0});
    auto* volume = collider<BoxCollider>(zone, true);
    volume->size = Vec3(4, 2, 4);
    volume->setEnabled(false);
    ContactLog* zoneLog = log(zone);
    step(200);   // asleep long since
    EXPECT_TRUE(zoneLog->entries.empty());

    volume->setEnabled(true);
    step();
    EXPECT_EQ(zoneLog->count("enter"), 1);
    step(200);
    zone->transform().localPosition = Vec3(20, 1, 0);
    step();
    EXPECT_EQ(zoneLog->count("exit"), 1);
    const int stays = zoneLog->count("stay");
    step(20);
    EXPECT_EQ(zoneLog->count("stay"), stays);
    // Moved back onto it: enters again; shrunk off it: leaves again.
    step(200);
    zone->transform().localPosition = Vec3(0, 1, 0);
    step();
    EXPECT_EQ(zoneLog->count("enter"), 2);
    step(200);
    volume->size = Vec3(4, 0.4f, 4);
    volume->center = Vec3(0, 0.5f, 0);
    step();
    EXPECT_EQ(zoneLog->count("exit"), 2);
    EXPECT_EQ(zoneLog->entries.back().what, "exit");
    step(5);
    EXPECT_EQ(zoneLog->entries.back().what, "exit");
    EXPECT_LT(glm::length(box->getComponent<Body>()->velocity), 0.01f);

    // The ground under it switched off: it falls.
    step(200);
    const float resting = box->transform().position().y;
    ground->getComponent<BoxCollider>()->setEnabled(false);
    step(30);
    EXPECT_LT(box->transform().position().y, resting - 1.0f);
}

TEST_F(MotionTest, AChildCollidersCollisionNamesTheBodysObject)
{
    GameObject* wall = object("wall", {5, 0, 0});
    collider<BoxCollider>(wall)->size = Vec3(1, 4, 4);
    ContactLog* wallLog = log(wall);
    GameObject* car = object("Car", {0, 0, 0});
    Body* body = car->addComponent<Body>();
    body->useGravity = false;
    body->velocity = Vec3(8, 0, 0);
    ContactLog* carLog = log(car);
    GameObject* shell = object("CarShell", {0, 0, 0}, car);
    collider<BoxCollider>(shell);
    step(40);
    ASSERT_EQ(wallLog->count("collision"), 1);
    EXPECT_EQ(wallLog->entries[0].other, "CarShell");
    EXPECT_EQ(wallLog->entries[0].otherObject, "Car");
    EXPECT_NEAR(wallLog->entries[0].otherVelocity.x, 8.0f, 1e-3f);
    EXPECT_EQ(wallLog->entries[0].ownVelocity, Vec3(0.0f));
    ASSERT_EQ(carLog->count("collision"), 1);
    EXPECT_EQ(carLog->entries[0].otherObject, "wall");   // no body: the collider's own object
    EXPECT_NEAR(carLog->entries[0].ownVelocity.x, 8.0f, 1e-3f);
    EXPECT_LT(body->velocity.x, 1.0f);   // stopped, but the report has the speed it came with
}

TEST_F(MotionTest, FrictionAndBouncinessOfBothCollidersDecide)
{
    // Slides: the lower the friction of both, the further.
    std::vector<float> slid;
    for (float friction : {0.0f, 0.6f, 1.0f}) {
        makeApp(Json::object());
        floor(friction);
        GameObject* box = crate({0, 0.5f, 0}, 1);
        box->getComponent<BoxCollider>()->friction = friction;
        step(10);
        box->getComponent<Body>()->velocity = Vec3(5, 0, 0);
        step(150);
        slid.push_back(box->transform().position().x);
    }
    EXPECT_NEAR(slid[0], 5.0f * 3.0f, 0.3f);   // ice keeps its speed
    EXPECT_GT(slid[0], slid[1]);
    EXPECT_GT(slid[1], slid[2]);
    EXPECT_NEAR(slid[1], 25.0f / (2 * 0.6f * 9.81f), 0.4f);   // v² / 2µg

    // Bounces: the mean of the two bouncinesses.
    std::vector<float> peak;
    for (float bounciness : {0.0f, 1.0f}) {
        makeApp(Json::object());
        floor()->getComponent<BoxCollider>()->bounciness = bounciness;
        GameObject* ball = object("ball", {0, 3, 0});
        ball->addComponent<Body>();
        collider<SphereCollider>(ball)->bounciness = 1.0f;
        step(45);   // fallen and hit the ground
        float top = 0;
        for (int i = 0; i < 60; ++i) {
            step();
            top = std::max(top, ball->transform().position().y);
        }
        peak.push_back(top);
    }
    EXPECT_LT(peak[0], 1.6f);   // half the speed back: a quarter of the height
    EXPECT_GT(peak[0], 0.8f);
    EXPECT_GT(peak[1], 2.5f);
}

} // namespace
} // namespace dt::test
