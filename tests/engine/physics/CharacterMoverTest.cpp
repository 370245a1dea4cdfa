// The humanoid character mover: walking, staying on the ground, jumping, walls and triggers.
#include "tests/engine/physics/PhysicsFixture.h"

namespace dt::test {
namespace {

// One way to set up the hero's physics. The two flags are independent, and the tests that loop
// over kSetups expect the same numbers from all four combinations.
struct Rig {
    bool triggerCapsule;
    bool kinematic;
};

class MoverTest : public PhysicsTest {
protected:
    // Builds the ground and the hero in the current app and points mover, animator and driver at
    // the new components. Call it once per app, since a second call would add another ground and
    // hero to the same scene.
    GameObject* character(const Rig& s, const Vec3& at = Vec3(0))
    {
        // The box is 1 m thick and centred at -0.5, so its top lies at y = 0.
        GameObject* ground = object("ground", {0, -0.5f, 0});
        collider<BoxCollider>(ground)->size = Vec3(60, 1, 60);
        GameObject* c = object("hero", at);
        Body* b = c->addComponent<Body>();
        b->kinematic = s.kinematic;
        b->freezeRotation = true;
        b->mass = 70;
        auto* capsule = collider<CapsuleCollider>(c, s.triggerCapsule);
        // Half the height of 1.8 puts the capsule's bottom at the object's origin, so the hero's y
        // is the height of its feet: 0 on the ground.
        capsule->center = Vec3(0, 0.9f, 0);
        capsule->height = 1.8f;
        capsule->radius = 0.3f;
        mover = c->addComponent<CharacterMover>();
        animator = c->addComponent<Animator>();
        // Each state carries just a name and the loop flag, enough for the tests to read which one
        // is current.
        for (auto name : {CharacterMover::kGrounded, CharacterMover::kAirborne, CharacterMover::kCrouching}) {
            AnimatorState st;
            st.name = std::string(name);
            st.loop = true;
            animator->states.push_back(st);
        }
        driver = c->addComponent<Driver>();
        return c;
    }

    // These point into the app that character() last built in; after makeApp() they are stale
    // until character() runs again.
    CharacterMover* mover = nullptr;
    Animator* animator = nullptr;
    Driver* driver = nullptr;
};

const Rig kSetups[] = {{false, false}, {true, false}, {false, true}, {true, true}};

TEST_F(MoverTest, WalksForwardForTwoSecondsAndStaysOnTheGround)
{
    for (const Rig& s : kSetups) {
        SCOPED_TRACE(std::string(s.triggerCapsule ? "trigger" : "solid") + (s.kinematic ? " kinematic" : " dynamic"));
        // SetUp() has already made an app, but each setup needs an empty scene without the
        // previous hero and ground.
        makeApp(Json::object());
        GameObject* hero = character(s);
        driver->moveVector = Vec3(0, 0, 1);
        // Both start outside the tolerated band of ±0.02, on the far side, so the first step's y
        // replaces them.
        float lowest = 1, highest = -1;
        for (int i = 0; i < 100; ++i) {
            step();
            float y = hero->transform().position().y;
            lowest = std::min(lowest, y);
            highest = std::max(highest, y);
        }
        Vec3 p = hero->transform().position();
        // 100 steps at 50 a second are 2 s, hence twice the speed.
        EXPECT_NEAR(p.z, 2 * mover->moveSpeed, 0.1f);
        EXPECT_NEAR(p.x, 0.0f, 1e-3f);
        EXPECT_GT(lowest, -0.02f);
        EXPECT_LT(highest, 0.02f);
        EXPECT_TRUE(mover->isGrounded);
        EXPECT_NEAR(mover->forwardAmount, 1.0f, 1e-4f);
        EXPECT_EQ(animator->currentState(), "Grounded");
        EXPECT_TRUE(animator->getBool("OnGround"));
    }
}

TEST_F(MoverTest, TurnsTowardsTheMoveBeforeWalkingThatWay)
{
    GameObject* hero = character({false, false});
    driver->moveVector = Vec3(1, 0, 0);
    // At 2 m/s the full 2 s would give 4 m; asking for more than 2 m leaves room for the turn.
    step(100);
    EXPECT_NEAR(hero->transform().forward().x, 1.0f, 0.01f);
    EXPECT_GT(hero->transform().position().x, 2.0f);
}

TEST_F(MoverTest, AJumpLeavesTheGroundAndLandsGrounded)
{
    for (const Rig& s : kSetups) {
        SCOPED_TRACE(std::string(s.triggerCapsule ? "trigger" : "solid") + (s.kinematic ? " kinematic" : " dynamic"));
        makeApp(Json::object());
        GameObject* hero = character(s);
        step(10);
        ASSERT_EQ(animator->currentState(), "Grounded");
        // The driver clears this after one step, so the loop sees a single jump. With v = 6 and a
        // pull of 19.62, the flight lasts 2 × 6 / 19.62 = 0.61 s, about 31 of the 100 steps.
        driver->jump = true;
        float peak = 0;
        bool wasAirborne = false;
        for (int i = 0; i < 100; ++i) {
            step();
            peak = std::max(peak, hero->transform().position().y);
            // State and flag must agree within the same step; one such step is enough.
            wasAirborne |= animator->currentState() == "Airborne" && !mover->isGrounded;
        }
        // v² / (2 × multiplier × g) for the default jump: 36 / 39.24.
        EXPECT_NEAR(peak, 0.917f, 0.08f);
        EXPECT_TRUE(wasAirborne);
        EXPECT_TRUE(mover->isGrounded);
        EXPECT_NEAR(hero->transform().position().y, 0.0f, 0.02f);
        EXPECT_EQ(animator->currentState(), "Grounded");
    }
}

TEST_F(MoverTest, CrouchingShrinksTheCapsuleUntilReleased)
{
    GameObject* hero = character({false, false});
    auto* capsule = hero->getComponent<CapsuleCollider>();
    // Unlike jump, crouch stays set in the driver until the test clears it.
    driver->crouch = true;
    step(5);
    EXPECT_TRUE(mover->crouching);
    // Half of the 1.8 that character() gave the capsule.
    EXPECT_FLOAT_EQ(capsule->height, 0.9f);
    EXPECT_EQ(animator->currentState(), "Crouching");
    driver->crouch = false;
    step(5);
    EXPECT_FALSE(mover->crouching);
    EXPECT_FLOAT_EQ(capsule->height, 1.8f);
    EXPECT_EQ(animator->currentState(), "Grounded");
}

TEST_F(MoverTest, KinematicMoverStopsAtAWallAndPassesThroughTriggers)
{
    GameObject* hero = character({false, true});
    // The zone spans z 1.25 to 1.75. With the capsule's radius of 0.3 the hero touches it from
    // about 0.95 to 2.05, so it has left before the wall stops it.
    GameObject* zone = object("zone", {0, 1, 1.5f});
    collider<BoxCollider>(zone, true)->size = Vec3(2, 2, 0.5f);
    ContactLog* zoneLog = log(zone);
    GameObject* wall = object("wall", {0, 1, 3});
    collider<BoxCollider>(wall)->size = Vec3(4, 2, 0.2f);
    driver->moveVector = Vec3(0, 0, 1);
    // 3 s at 2 m/s would be 6 m, well past the wall if nothing stopped the hero.
    step(150);
    float z = hero->transform().position().z;
    // The wall's near face is at 3 - 0.1 = 2.9, and the capsule's radius keeps the centre 0.3
    // short of it: z must end between 2.5 and 2.6.
    EXPECT_LT(z, 2.9f - 0.3f);
    EXPECT_GT(z, 2.9f - 0.3f - 0.1f);
    EXPECT_EQ(zoneLog->count("enter"), 1);
    EXPECT_EQ(zoneLog->count("exit"), 1);
    EXPECT_TRUE(mover->isGrounded);
}

TEST_F(MoverTest, WalksUpWhatIsNoHigherThanTheMeshsClimbAndStopsAtAnythingHigher)
{
    // Without a navigation mesh in the scene the climb is the mesh's default, 0.4 m.
    struct Case {
        float height;
        bool climbs;
    };
    // 0.4 is the limit itself and still counts as climbable; 0.45 is just above it.
    for (const Case& c : {Case{0.25f, true}, Case{0.4f, true}, Case{0.45f, false}, Case{0.6f, false}}) {
        for (bool kinematic : {true, false}) {
            SCOPED_TRACE(std::to_string(c.height) + (kinematic ? " kinematic" : " dynamic"));
            makeApp(Json::object());
            GameObject* hero = character({false, kinematic});
            // Centred at half its height, the block stands on the ground with its top at c.height.
            GameObject* block = object("block", {0, c.height / 2, 4});   // from z = 2 to 6
            collider<BoxCollider>(block)->size = Vec3(4, c.height, 4);
            driver->moveVector = Vec3(0, 0, 1);
            step(100);   // 4 m at 2 m/s
            const Vec3 p = hero->transform().position();
            if (c.climbs) {
                // At least 1 m past the front edge, so the hero stands on the block and not on its
                // rim.
                EXPECT_GT(p.z, 3.0f);
                EXPECT_NEAR(p.y, c.height, 0.02f);
            } else {
                // Touching the face at z = 2 puts the centre at 2 - 0.3 = 1.7; the two bounds
                // allow 1.6 to 1.9.
                EXPECT_LT(p.z, 2.0f - 0.1f);
                EXPECT_GT(p.z, 2.0f - 0.4f);
                EXPECT_NEAR(p.y, 0.0f, 0.02f);
            }
            EXPECT_TRUE(mover->isGrounded);
        }
    }
}

} // namespace
} // namespace dt::test
