/*
 * Checks the rules around one car: getting in and out, the companion's ride, run-overs, the
 * target, water and the driving model. CarFixture loads the scene anew for each test, and its
 * helpers move an object and then run a few frames, since contacts are noticed in physics steps.
 * Getting in switches many things together (player, enemy capsules, cameras, tag and drag), and
 * the door tests follow that set through entering, leaving and entering again. Run-over tests call
 * the car's trigger handler directly where an exact speed matters. The last two tests do without
 * the scene.
 */
#include "tests/game/FixtureScene.h"
#include "app/ComponentList.h"
#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/crowd/NPCScript2.h"
#include "game/enemies/EnemyAI.h"
#include "game/hud/LookAt.h"
#include "game/hud/miniCameraScript.h"
#include "game/level/GameManager.h"
#include "game/level/UIController.h"
#include "game/player/HealthManager.h"
#include "game/vehicles/CarDoorScript.h"
#include "game/vehicles/CarScript.h"
#include "platform/Cameras.h"
#include "platform/Ragdoll.h"
#include "platform/VehicleController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace dt {
namespace {

// Without keepTrace there would be no log lines for logCount to read. The constant seed makes
// random choices repeat from run to run.
AppOptions options()
{
    AppOptions o;
    o.keepTrace = true;
    o.seed = 5;
    return o;
}

// tests/game/vehicles/cars.json: a parked car at the origin with driver and passenger door volumes,
// the player 6 m to its left and the companion 6 m to its right, all inside a level boundary; a
// pedestrian, a plain enemy and two ragdoll enemies at x = -30; water at (40, -40); a target at z = 40.
class CarFixture : public ::testing::Test {
protected:
    App app{makeRegistry(), options()};

    // GoogleTest calls this before each test. If the scene does not open, the fatal assertion
    // keeps the test body from running on an empty app.
    void SetUp() override
    {
        ASSERT_TRUE(openFixtureScene(app, "tests/game/vehicles/cars.json"));
        app.runFrames(3);
    }

    GameObject& obj(const char* id)
    {
        GameObject* o = app.findById(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    bool exists(const char* id) { return app.findById(id) != nullptr; }
    GameManager& gm() { return *obj("gm").getComponent<GameManager>(); }
    UIController& ui() { return *obj("ui").getComponent<UIController>(); }
    CarScript& car() { return *obj("car").getComponent<CarScript>(); }
    Body& carBody() { return *obj("car").getComponent<Body>(); }
    Collider& collider(const char* id) { return *obj(id).getComponent<Collider>(); }
    int health(const char* id) { return obj(id).getComponent<HealthManager>()->health; }
    // Counts lines equal to the whole text, so a part of a line does not match.
    long logCount(const std::string& line)
    {
        const auto lines = app.trace().logLines();
        return std::count(lines.begin(), lines.end(), line);
    }
    // Adding 0.5 before the cast rounds to the nearest frame. A product that falls just under a
    // whole number in floating point, such as 173.999 for 2.9 s, still gives 174.
    void runSeconds(double s) { app.runFrames(static_cast<int>(s * 60 + 0.5)); }
    // Setting a position makes no contact by itself; enter and exit handlers run with the physics
    // steps. A single frame can pass without a step, so three are run before the caller looks at
    // the result.
    void stand(const char* id, const Vec3& at)
    {
        obj(id).transform().setPosition(at);
        app.runFrames(3);
    }
    // Getting in widens the enemies' capsules and getting out narrows them again, so the radius
    // tells which of the two states they are in.
    float enemyRadius(const char* id) { return obj(id).getComponent<CapsuleCollider>()->radius; }
    // The order matters: standing in the driver's door volume shows the button and gives it its
    // carDoor, and only then is it pressed. The spot is 1.6 m left of a car at the origin, so this
    // works only while the car is still there.
    void enterCar()
    {
        stand("player", Vec3(-1.6f, 0, 0));
        obj("enterButton").getComponent<CarDoorButtonScript>()->EnterCarButtonPressed();
        app.runFrames(2);
    }
};

// ---------------------------------------------------------------------------------------------
// Doors.

TEST_F(CarFixture, TheDoorVolumeShowsAndHidesTheEnterButtonForThePlayerOnly)
{
    // The companion goes first and is moved away again, so the button that appears later can only
    // be the player's doing.
    stand("companion", Vec3(-1.6f, 0, 0));
    EXPECT_FALSE(obj("enterButton").activeSelf());
    stand("companion", Vec3(6, 0, 0));

    stand("player", Vec3(-1.6f, 0, 0));
    EXPECT_TRUE(obj("enterButton").activeSelf());
    // Showing the button is not enough; the volume also tells it which door it stands for.
    EXPECT_EQ(obj("enterButton").getComponent<CarDoorButtonScript>()->carDoor.get(), &obj("driverDoor"));
    stand("player", Vec3(-6, 0, 0));
    EXPECT_FALSE(obj("enterButton").activeSelf());
}

// The player is switched off while still inside the boundary volume. If that counted as leaving,
// the level would fail, so the end of the test moves the car and waits three seconds for a failure
// that must not come.
TEST_F(CarFixture, GettingInHandsTheCarOverAndTheBoundaryNeverHearsThePlayerLeave)
{
    enterCar();
    GameObject& player = obj("player");
    EXPECT_EQ(ui().car.get(), &obj("car"));
    EXPECT_EQ(obj("mini").getComponent<miniCameraScript>()->MiniMapTarget.get(), &obj("car"));
    // The plain enemy and the ragdoll ones get the same wide capsule.
    for (const char* e : {"enemy", "rag1", "rag2"}) {
        EXPECT_FLOAT_EQ(enemyRadius(e), 1.23f) << e;
        EXPECT_TRUE(obj(e).getComponent<CapsuleCollider>()->isTrigger) << e;
    }
    EXPECT_FALSE(obj("tpHud").activeSelf());
    EXPECT_TRUE(obj("carHud").activeSelf());
    EXPECT_EQ(obj("car").tag(), "PlayerCar");
    EXPECT_FLOAT_EQ(carBody().drag, 0.0f);
    EXPECT_TRUE(obj("car").getComponent<VehicleController>()->enabled());
    CarCamera& carCam = *obj("cam").getComponent<CarCamera>();
    EXPECT_TRUE(carCam.enabled());
    EXPECT_EQ(carCam.target.get(), &obj("car"));
    // As a child of the car the player moves along with it even while inactive, which later lets
    // it get out beside the car wherever that is.
    EXPECT_EQ(player.parent(), &obj("car"));
    EXPECT_FALSE(player.activeSelf());

    // Riding along, far outside the boundary volume's old contact.
    obj("car").transform().setPosition(Vec3(0, 0, 20));
    runSeconds(3);
    EXPECT_FALSE(gm().ended);
    EXPECT_FALSE(obj("failPanel").activeSelf());
}

TEST_F(CarFixture, LeavingAndEnteringAgainSwitchesButtonCapsulesAndTheCar)
{
    enterCar();
    GameObject& player = obj("player");
    // A plain difference of world positions serves as the place relative to the car because the
    // test never turns the car. The check below leaves out y.
    const Vec3 gotIn = player.transform().position() - obj("car").transform().position();
    EXPECT_LT(std::hypot(gotIn.x + 1.6f, gotIn.z), 0.01f);
    obj("car").transform().setPosition(Vec3(10, 0, 10));
    app.runFrames(3);
    ui().DisableCar();
    // Read before the next frame, so nothing but DisableCar can have moved the player.
    const Vec3 seat = player.transform().position() - obj("car").transform().position();
    EXPECT_LT(glm::length(seat - gotIn), 1e-4f);   // out where it got in, relative to the car
    app.runFrames(3);
    EXPECT_TRUE(player.activeSelf());
    EXPECT_EQ(player.parent(), nullptr);
    // From here on, everything that getting in switched must be back: capsules, tag, drag,
    // controller, camera and minimap. The drag of 10 holds the parked car.
    for (const char* e : {"enemy", "rag1", "rag2"}) EXPECT_FLOAT_EQ(enemyRadius(e), 0.3f) << e;
    EXPECT_EQ(obj("car").tag(), "Car");
    EXPECT_FLOAT_EQ(carBody().drag, 10.0f);
    EXPECT_FALSE(obj("car").getComponent<VehicleController>()->enabled());
    EXPECT_FALSE(obj("cam").getComponent<CarCamera>()->enabled());
    EXPECT_EQ(obj("mini").getComponent<miniCameraScript>()->MiniMapTarget.get(), &player);
    // Back inside the boundary volume, still playing.
    EXPECT_FALSE(gm().ended);

    // With the car at x = 10, the player at 4 is 6 m to its left and outside the door volume; 8.4
    // is inside. Going away first makes the second approach a new entry.
    stand("player", Vec3(4, 0, 10));
    EXPECT_FALSE(obj("enterButton").activeSelf());
    stand("player", Vec3(10 - 1.6f, 0, 10));
    EXPECT_TRUE(obj("enterButton").activeSelf());
    obj("enterButton").getComponent<CarDoorButtonScript>()->EnterCarButtonPressed();
    app.runFrames(2);
    // The second entry must do all the switching again, so nothing in it may depend on being the
    // first.
    for (const char* e : {"enemy", "rag1", "rag2"}) EXPECT_FLOAT_EQ(enemyRadius(e), 1.23f) << e;
    EXPECT_EQ(obj("car").tag(), "PlayerCar");
    EXPECT_FALSE(player.activeSelf());
    runSeconds(2);
    EXPECT_FALSE(gm().ended);
}

TEST_F(CarFixture, TheCompanionBoardsThroughThePassengerDoorForGood)
{
    // The companion needs no button: contact with the passenger door's volume seats it at once.
    stand("companion", Vec3(1.6f, 0, 0));
    GameObject& companion = obj("companion");
    EXPECT_EQ(companion.parent(), &obj("car"));
    EXPECT_FALSE(companion.activeSelf());
    EXPECT_FALSE(obj("enterButton").activeSelf());   // not the driver's door, not the player

    enterCar();
    obj("car").transform().setPosition(Vec3(0, 0, 25));
    app.runFrames(3);
    ui().DisableCar();
    app.runFrames(3);
    // DisableCar lets only the player out. The companion stays a child of the car and inactive.
    EXPECT_EQ(companion.parent(), &obj("car"));
    EXPECT_FALSE(companion.activeSelf());
    // The seat is still 1.6 m to the right after the car has gone from the origin to z = 25. The
    // tolerance is wider than for the player because frames have run in between.
    const Vec3 seat = companion.transform().position() - obj("car").transform().position();
    EXPECT_LT(glm::length(seat - Vec3(1.6f, 0, 0)), 0.05f);
}

// ---------------------------------------------------------------------------------------------
// Run-overs.

TEST_F(CarFixture, AtExactlySpeedTwoNobodyIsRunOverAboveItEveryoneIs)
{
    // The handler is called with no frame in between, so it reads exactly the speed set here. A
    // physics step could change it through drag or gravity and blur the difference between 2 and
    // 2.01.
    carBody().velocity = Vec3(0, 0, 2.0f);
    car().onTriggerEnter(collider("ped"));
    car().onTriggerEnter(collider("enemy"));
    EXPECT_FALSE(obj("ped").getComponent<NPCScript2>()->isDead);
    EXPECT_EQ(health("enemy"), 100);
    EXPECT_EQ(logCount("EnemyFrom CarScript"), 1);   // said at any speed

    carBody().velocity = Vec3(0, 0, 2.01f);
    car().onTriggerEnter(collider("ped"));
    car().onTriggerEnter(collider("enemy"));
    EXPECT_TRUE(obj("ped").getComponent<NPCScript2>()->isDead);
    EXPECT_EQ(health("enemy"), 0);   // 1000 damage, floored by its death
    EXPECT_TRUE(obj("enemy").getComponent<EnemyAI>()->isDead);
    EXPECT_EQ(logCount("EnemyFrom CarScript"), 2);
}

TEST_F(CarFixture, ARagdollEnemyFliesTheCarBrakesAndItsCameraSwitchesOn)
{
    carBody().drag = 0;
    carBody().velocity = Vec3(0, 0, 3);
    car().onTriggerEnter(collider("rag1"));
    EnemyAI& rag = *obj("rag1").getComponent<EnemyAI>();
    // This line is logged for an enemy with a ragdoll; the test with the plain enemy expects none.
    EXPECT_EQ(logCount("collision"), 1);
    EXPECT_TRUE(rag.hitbycar);
    EXPECT_TRUE(rag.isDead);
    EXPECT_TRUE(obj("rag1").getComponent<Ragdoll>()->ragdolled());
    // The enemy is dead, but the animator's flag stays off because the ragdoll moves the body
    // instead of a death animation.
    EXPECT_FALSE(obj("rag1").getComponent<Animator>()->getBool("Dead"));
    EXPECT_FLOAT_EQ(carBody().drag, 2.0f);
    EXPECT_TRUE(obj("rag1Camera").activeSelf());
    // The brake lasts 3 s.
    runSeconds(2.9);
    EXPECT_FLOAT_EQ(carBody().drag, 2.0f);
    // The two runs make 3.1 s, just past the reset that puts the drag back to 0.
    runSeconds(0.2);
    EXPECT_FLOAT_EQ(carBody().drag, 0.0f);
}

TEST_F(CarFixture, APlainEnemyDiesInPlaceAndTheCarKeepsItsDrag)
{
    carBody().drag = 0;
    carBody().velocity = Vec3(0, 0, 3);
    car().onTriggerEnter(collider("enemy"));
    EnemyAI& enemy = *obj("enemy").getComponent<EnemyAI>();
    EXPECT_EQ(logCount("collision"), 0);
    EXPECT_FALSE(enemy.hitbycar);
    EXPECT_TRUE(enemy.isDead);
    EXPECT_TRUE(obj("enemy").getComponent<Animator>()->getBool("Dead"));
    EXPECT_FLOAT_EQ(carBody().drag, 0.0f);
    EXPECT_FALSE(obj("enemyCamera").activeSelf());
    // This waits past the 3 s at which a run-over with a ragdoll would reset the drag.
    runSeconds(3.5);
    EXPECT_FLOAT_EQ(carBody().drag, 0.0f);
}

// Each run-over starts a 3 s reset of its own, and the second neither cancels nor extends the
// first. The hits come at 0 and 1.5 s, so the resets come at 3 and 4.5 s, and the brake of the
// second hit lasts only half its time.
TEST_F(CarFixture, TwoRagdollRunOversWithinThreeSecondsEndTheDragWithTheFirstReset)
{
    carBody().drag = 0;
    carBody().velocity = Vec3(0, 0, 3);
    car().onTriggerEnter(collider("rag1"));
    runSeconds(1.5);
    // The drag of 2 has slowed the car since the first hit, so the speed is set again to be above
    // the limit of 2.
    carBody().velocity = Vec3(0, 0, 3);
    car().onTriggerEnter(collider("rag2"));
    EXPECT_FLOAT_EQ(carBody().drag, 2.0f);
    runSeconds(1.4);   // 2.9 s after the first
    EXPECT_FLOAT_EQ(carBody().drag, 2.0f);
    runSeconds(0.2);   // 3.1 s: the first reset has run
    EXPECT_FLOAT_EQ(carBody().drag, 0.0f);
    carBody().drag = 5;   // the second reset, at 4.5 s, still runs
    // This brings the clock to 4.6 s. Neither the brake nor the reset sets a drag of 5, so its
    // change to 0 shows that the second reset ran.
    runSeconds(1.5);
    EXPECT_FLOAT_EQ(carBody().drag, 0.0f);
}

TEST_F(CarFixture, DrivingThroughPeopleRunsThemOverThroughTheCarsVolume)
{
    enterCar();
    // Lined up on the pedestrian and the enemy and driving at them.
    obj("car").transform().setPosition(Vec3(-30, 0, 36));
    app.runFrames(2);
    // At 8 m/s, 150 frames carry the car about 20 m, from z = 36 to about z = 16. The velocity is
    // renewed each frame because contacts, drag and the controller would change it. Its y part is
    // kept so that gravity still acts.
    for (int i = 0; i < 150; ++i) {
        carBody().velocity = Vec3(0, carBody().velocity.y, -8);
        app.frame();
    }
    // The pedestrian's death strips its body at once (and its script 2 s later).
    EXPECT_EQ(obj("ped").getComponent<Body>(), nullptr);
    // Copies carry their template's name and a running number, so this is the first blood copy.
    EXPECT_TRUE(exists("blood#1"));
    EXPECT_TRUE(obj("enemy").getComponent<EnemyAI>()->isDead);
}

// ---------------------------------------------------------------------------------------------
// Level rules.

TEST_F(CarFixture, RollingIntoTheTargetTooFastWaitsForTheFirstStepBelowTwo)
{
    // Nobody gets in here: the target goes by the car and its speed, with or without a driver.
    obj("car").transform().setPosition(Vec3(0, 0, 30));
    carBody().drag = 0;
    for (int i = 0; i < 120; ++i) {   // 2 s at speed 3: into the volume and across it
        carBody().velocity = Vec3(0, carBody().velocity.y, 3);
        app.frame();
    }
    // The car has gone about 6 m, from 30 to 36. Without this check, a car that never reached the
    // volume would also pass the next line.
    ASSERT_GT(obj("car").transform().position().z, 35.0f);
    EXPECT_FALSE(gm().ended);
    // The car is already inside, so completion cannot wait for a new entry; the speed has to be
    // looked at while the car stays in the volume.
    carBody().velocity = Vec3(0, 0, 1.5f);
    app.runFrames(3);
    EXPECT_TRUE(gm().ended);
    EXPECT_EQ(obj("arrow").getComponent<LookAt>()->currentTargetNumber, 1);
    EXPECT_EQ(obj("arrow2D").getComponent<LookAt2D>()->currentTargetNumber, 1);
    // With the three frames above, the panel is read at about 1.85 s and then at about 2.15 s, on
    // both sides of its delay of 2 s.
    runSeconds(1.8);
    EXPECT_FALSE(obj("completePanel").activeSelf());
    EXPECT_EQ(obj("arrow").getComponent<LookAt>()->currentTargetNumber, 1);   // advanced once
    runSeconds(0.3);
    EXPECT_TRUE(obj("completePanel").activeSelf());
}

TEST_F(CarFixture, WaterTwiceSplashesAndFailsOnce)
{
    enterCar();
    obj("car").transform().setPosition(Vec3(40, 0, -40));
    app.runFrames(3);
    EXPECT_TRUE(car().phatGai);
    ASSERT_TRUE(exists("splash#1"));
    // The splash appears where the car is, not where its template stands.
    EXPECT_LT(glm::length(obj("splash#1").transform().position() - Vec3(40, 0, -40)), 0.1f);
    EXPECT_FALSE(obj("cam").getComponent<CarCamera>()->enabled());
    EXPECT_FALSE(obj("cam").getComponent<FollowCamera>()->enabled());
    EXPECT_TRUE(gm().ended);

    // Out and back in.
    obj("car").transform().setPosition(Vec3(40, 0, -20));
    app.runFrames(3);
    obj("car").transform().setPosition(Vec3(40, 0, -40));
    app.runFrames(3);
    // A direct call on top of the real entry, so the latch is tried even if the move above brought
    // no new contact.
    car().onTriggerEnter(collider("water"));
    EXPECT_FALSE(exists("splash#2"));
    runSeconds(1.0);
    EXPECT_TRUE(obj("failPanel").activeSelf());
    EXPECT_FALSE(obj("completePanel").activeSelf());
}

// ---------------------------------------------------------------------------------------------
// The driving model.

TEST_F(CarFixture, TheJoystickDrivesTheCarOnlyWhileItIsDriven)
{
    // The stick stays forward while the player gets in, so the parked car and the driven one
    // receive the same input and only the hand-over differs.
    app.input().setJoystickAxis("Vertical", 1);
    runSeconds(1);
    const Vec3 parked = obj("car").transform().position();
    EXPECT_LT(std::hypot(parked.x, parked.z), 0.05f);   // parked: nothing

    enterCar();
    runSeconds(2);
    VehicleController& vc = *obj("car").getComponent<VehicleController>();
    EXPECT_TRUE(vc.grounded());
    EXPECT_NEAR(vc.forwardSpeed(), 12.0f, 0.7f);   // 6 m/s² for 2 s
    EXPECT_GT(obj("car").transform().position().z, 8.0f);

    // Full brake from 12 m/s stops within about a second, then it reverses.
    app.input().setJoystickAxis("Vertical", -1);
    // Braking at 12 m/s² takes 1 s from 12 m/s. The remaining 0.1 s reverses at 6 m/s² to about
    // -0.6, which is within the limit of 1.
    runSeconds(1.1);
    EXPECT_LT(std::abs(vc.forwardSpeed()), 1.0f);
    // Two seconds of reversing would reach far beyond -4, so the reverse cap sets this value.
    runSeconds(2);
    EXPECT_NEAR(vc.forwardSpeed(), -4.0f, 0.3f);

    // Steering right while rolling forward turns the nose right (towards +x).
    app.input().setJoystickAxis("Vertical", 1);
    // From -4 the brake needs about 0.33 s, and the other 1.67 s bring the car to about 10 m/s
    // forward. It must roll forward before the stick turns, because the check below is about
    // steering in that direction.
    runSeconds(2);
    app.input().setJoystickAxis("Horizontal", 1);
    runSeconds(0.5);
    // The x part of the forward vector is the sine of the heading, so 0.3 asks for a turn of a
    // little over 17 degrees.
    EXPECT_GT(obj("car").transform().forward().x, 0.3f);
}

// In a step of 0.5 s, full throttle changes the speed by 3, full brake by 6 and rolling by 0.5. A
// step that would cross zero ends at zero, so 2 - 6 gives 0, and reversing begins only with the
// next step. A partial pedal scales the change: a quarter brake takes 0.25 * 12 * 0.5 = 1.5 off,
// from -4 to -2.5.
TEST(VehicleModel, PedalsTableOfOneStep)
{
    VehicleController vc;   // 15 forward, 4 back, 6 m/s², brake 12, roll 1
    struct Case {
        float current, throttle, next;
    };
    const float dt = 0.5f;
    const Case cases[] = {
        {0, 1, 3},        // throttle
        {14, 1, 15},      // capped at maxSpeed
        {10, -1, 4},      // brake
        {2, -1, 0},       // brake stops, never overshoots into reverse
        {0, -1, -3},      // reverse from standing
        {-3.5f, -1, -4},  // capped at reverseSpeed
        {-4, 1, 0},       // braking the reverse stops it too
        {-4, 0.25f, -2.5f}, // a light brake
        {5, 0, 4.5f},     // rolling
        {0.2f, 0, 0},     // rolls to a stop
        {0, 0.5f, 1.5f},  // half throttle
        {0, 3, 3},        // the pedal is clamped
    };
    for (const Case& c : cases)
        EXPECT_NEAR(vc.nextSpeed(c.current, c.throttle, dt), c.next, 1e-5f) << c.current << " " << c.throttle;
}

} // namespace
} // namespace dt

namespace dt {
namespace {

// A bad value makes the load fail instead of being clamped. Each case gets an App of its own and a
// scene with one bad component, so the first problem must be about that field, and its text must
// name the scene file too.
TEST(PlatformPieces, BadDrivingOrWalkingSettingsAreRefusedWithTheirPlace)
{
    struct Case {
        const char* component;
        const char* field;
    };
    const Case cases[] = {
        {R"({ "type": "VehicleController", "maxSpeed": -1 })", "maxSpeed"},
        {R"({ "type": "VehicleController", "brakeDeceleration": -3 })", "brakeDeceleration"},
        {R"({ "type": "PathWalker", "speed": -0.5 })", "speed"},
        {R"({ "type": "PathWalker", "currentNode": -1 })", "currentNode"},
    };
    for (const Case& c : cases) {
        App app{makeRegistry(), AppOptions{}};
        const std::string text =
            std::string(R"({ "scene": "Bad", "objects": [ { "id": "thing", "components": [ )") + c.component + " ] } ] }";
        SceneLoadResult r = loadSceneText(app, text, "bad.json", 1);
        EXPECT_FALSE(r.scene) << c.component;
        // This stops the test if there are no problems, because front() on an empty list is
        // undefined.
        ASSERT_FALSE(r.problems.empty()) << c.component;
        EXPECT_NE(r.problems.front().text().find(c.field), std::string::npos) << r.problems.front().text();
        EXPECT_NE(r.problems.front().text().find("bad.json"), std::string::npos) << r.problems.front().text();
    }
}

} // namespace
} // namespace dt
