/*
 * Checks the rules for planes and hovercraft by running small scenes and watching the outcome. A
 * typical test places the vehicle, sets its velocity directly, runs simulated time and then reads
 * the log, the ended flag and the panels. The level ends at once, but its complete or fail panel
 * appears only after a delay, so many tests look just before and just after that moment. Table
 * rows and speeds each get a new level, so nothing carries over from one to the next. The
 * hovercraft rules are mostly tested with the hover behaviour switched off, so that it does not
 * disturb the chosen speeds.
 */
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Render.h"
#include "game/hud/CameraShake.h"
#include "game/vehicles/HovercraftCollision.h"
#include "game/vehicles/PlaneScript.h"
#include "platform/ChaseCameras.h"
#include "platform/FlightModel.h"
#include "platform/Hovercraft.h"
#include "engine/Services.h"
#include "tests/game/vehicles/LevelFixture.h"

#include <cmath>

namespace dt {
namespace {

using test::Level;

constexpr const char* kAircraft = "tests/game/vehicles/aircraft.json";

// GearState is -1 from a local height of 50 upwards and 1 below it, so 50 itself counts as raised.
// The 49.99 row separates local from world height: with the parent lifted by 30 it lies above 50
// in the world, yet must still give 1.
TEST(PlaneScript, GearIsRaisedFromLocalHeight50)
{
    struct Case {
        float height;
        int gear;
    };
    const Case cases[] = {{50.0f, -1}, {49.99f, 1}, {120.0f, -1}, {0.0f, 1}};
    for (const Case& c : cases) {
        Level l(kAircraft);
        // The plane's parent is raised, so only the local height can give these answers.
        l.obj("world").transform().localPosition.y = 30.0f;
        l.obj("plane").transform().localPosition = Vec3(-200.0f, c.height, 0.0f);
        l.run(0.1);
        EXPECT_EQ(l.get<Animator>("plane").getInteger("GearState"), c.gear) << c.height;
    }
}

// The limit is strict: 9.9 ends the level and 10.0 does not. The ended flag is already set after
// 0.5 s, while the panel waits until 1.0 s and is therefore looked for at 1.1 s.
TEST(PlaneScript, RollingOnTheRunwayCompletesOnlyBelowSpeed10)
{
    for (float speed : {10.0f, 9.9f}) {
        Level l(kAircraft);
        l.obj("plane").transform().setPosition(Vec3(0.0f, 1.0f, -60.0f));
        l.body("plane").velocity = Vec3(0.0f, 0.0f, speed);
        l.run(0.5);
        const bool lands = speed < 10.0f;
        EXPECT_EQ(l.gm().ended, lands) << speed;
        EXPECT_FALSE(l.obj("completePanel").activeSelf()) << speed;
        l.run(0.6);   // 1.0 s after the first step on the runway
        EXPECT_EQ(l.obj("completePanel").activeSelf(), lands) << speed;
        EXPECT_FALSE(l.obj("failPanel").activeSelf()) << speed;
    }
}

TEST(PlaneScript, ACollisionAbove3CrashesAt3NothingHappens)
{
    for (float speed : {3.0f, 3.1f}) {
        Level l(kAircraft);
        l.obj("plane").transform().setPosition(Vec3(-296.0f, 5.0f, 0.0f));
        l.body("plane").velocity = Vec3(-speed, 0.0f, 0.0f);
        l.run(1);   // it meets the tower after about 0.35 s
        const bool crash = speed > 3.0f;
        EXPECT_LT(l.body("plane").velocity.x, 1.0f) << "the plane has hit the tower";
        EXPECT_EQ(l.logged("Plane Tower"), crash ? 1 : 0) << speed;
        EXPECT_EQ(l.obj("explosion").activeSelf(), crash) << speed;
        EXPECT_EQ(l.gm().ended, crash) << speed;
        // The impact comes at about 0.35 s, so the panel is due at about 2.35 s. This run ends at
        // 2.2 s, just before it, and the next one at 2.5 s, just after it.
        l.run(1.2);
        EXPECT_FALSE(l.obj("failPanel").activeSelf()) << "2 s after the crash, not before";
        l.run(0.3);
        EXPECT_EQ(l.obj("failPanel").activeSelf(), crash) << speed;
    }
}

TEST(PlaneScript, WaterFailsAfterOneSecondWithAnExplosion)
{
    Level l(kAircraft);
    l.obj("plane").transform().setPosition(Vec3(270.0f, 5.0f, 0.0f));
    l.body("plane").velocity = Vec3(20.0f, 0.0f, 0.0f);
    // The plane must reach the water within this half second. The next run ends at 1.5 s, by which
    // time the one-second delay is over wherever in that half second the contact fell.
    l.run(0.5);
    EXPECT_EQ(l.logged("Plane Sea"), 1);
    EXPECT_TRUE(l.obj("explosion").activeSelf());
    EXPECT_TRUE(l.gm().ended);
    l.run(1.0);
    EXPECT_TRUE(l.obj("failPanel").activeSelf());
}

TEST(PlaneScript, WheelsRollWithoutACrashButAHardLandingOnTheRunwayFails)
{
    struct Case {
        float sink;   // m/s at touch-down
        bool fails;
    };
    const Case cases[] = {{1.5f, false}, {10.0f, true}};
    for (const Case& c : cases) {
        Level l("tests/game/vehicles/plane_circuit.json");
        l.obj("plane").transform().setPosition(Vec3(0.0f, 2.5f, 250.0f));   // inside the "Runway" volume
        l.app.frame();
        l.body("plane").velocity = Vec3(0.0f, -c.sink, 20.0f);
        l.run(2);
        EXPECT_EQ(l.obj("explosion").activeSelf(), c.fails) << c.sink;
        EXPECT_EQ(l.logged("Plane Ground"), c.fails ? 1 : 0) << c.sink;
        if (!c.fails) {
            // The wheels may be off the ground at the moment the run ends, so up to 120 more
            // frames are allowed. The cap makes a plane that never settles fail the check below
            // instead of looping for ever.
            for (int i = 0; i < 120 && !l.get<FlightModel>("plane").grounded(); ++i) l.app.frame();
            EXPECT_TRUE(l.get<FlightModel>("plane").grounded()) << "rolling on its wheels";
        }
        // The hard landing has already ended the level by its crash, so this condition constrains
        // the soft landing alone.
        EXPECT_FALSE(l.gm().ended && !c.fails) << "still above 10: no completion yet";
        l.app.input().setJoystickAxis("Throttle", -1);   // brakes
        // Six seconds must cover both braking from about 20 to below 10 and the delay before the
        // panel. Both rows end the level; only the panel tells them apart.
        l.run(6);
        EXPECT_TRUE(l.gm().ended) << c.sink;
        EXPECT_EQ(l.obj("failPanel").activeSelf(), c.fails) << c.sink;
        EXPECT_EQ(l.obj("completePanel").activeSelf(), !c.fails) << c.sink;
    }
}

// Both bad fields must be reported by a single load, so loading may not stop at the first problem.
// The paths count from 0: Body is component 0, which puts the refused component at index 1.
TEST(FlightModel, ASceneWithUnusableFlightOrHoverSettingsIsRefusedAtTheField)
{
    App app(makeRegistry(), Level::options(1));
    installEngineSystems(app);
    const std::string text = R"({ "objects": [
        { "id": "p", "components": [ { "type": "Body" }, { "type": "FlightModel", "liftSpeed": 0 } ] },
        { "id": "h", "components": [ { "type": "Body" }, { "type": "Hovercraft", "hoverHeight": -1 } ] } ] })";
    SceneLoadResult r = loadSceneText(app, text, "bad.json", 1);
    EXPECT_FALSE(r.scene);
    std::string all;
    for (const auto& p : r.problems) all += p.text() + "\n";
    EXPECT_NE(all.find("/objects/0/components/1/liftSpeed"), std::string::npos) << all;
    EXPECT_NE(all.find("/objects/1/components/1/hoverHeight"), std::string::npos) << all;
}

TEST(followplane, HoversAboveThePlaneWithItsHeadingAndItsOwnPitch)
{
    Level l(kAircraft);
    l.obj("plane").transform().setPosition(Vec3(-150.0f, 40.0f, 20.0f));
    l.obj("plane").transform().setEulerAngles(Vec3(10.0f, 70.0f, 0.0f));
    l.app.frame();
    const Transform& cam = l.obj("overhead").transform();
    const Vec3 at = cam.position();
    // The plane's position is read after the frame, as the plane may have moved during it; the
    // camera must match where the plane is now, not where the test put it.
    EXPECT_NEAR(at.x, l.obj("plane").transform().position().x, 1e-3f);
    EXPECT_NEAR(at.y, l.obj("plane").transform().position().y + 1000.0f, 1e-2f);
    EXPECT_NEAR(at.z, l.obj("plane").transform().position().z, 1e-3f);
    const Vec3 e = cam.eulerAngles();
    EXPECT_NEAR(e.x, 90.0f, 0.5f);
    // Looking straight down, heading shows in how the view is turned about the vertical.
    const Vec3 up = cam.up();
    // At a pitch of 90 degrees yaw and roll turn about the same axis, so the Euler angles no
    // longer give a clear heading. The up vector then lies flat and points along the heading: (sin
    // 70, 0, cos 70) gives back 70.
    EXPECT_NEAR(glm::degrees(std::atan2(up.x, up.z)), 70.0f, 0.5f);
}

TEST(RunwayTextureBlink, MarkingsAlternateEvery07SecondsAndHoldWhilePaused)
{
    Level l(kAircraft);
    auto alpha = [&] { return l.get<Renderer>("markings").color.a; };
    l.app.frame();
    EXPECT_EQ(alpha(), 1.0f);   // the first frame turns them on
    l.run(0.6);
    EXPECT_EQ(alpha(), 1.0f);
    l.run(0.2);
    EXPECT_EQ(alpha(), 0.0f);
    l.app.time().setTimeScale(0);
    l.run(3);
    EXPECT_EQ(alpha(), 0.0f);
    // A renderer that is not a marking must keep its default colour throughout.
    EXPECT_EQ(l.get<Renderer>("otherMesh").color, Color{});
    l.app.time().setTimeScale(1);
    l.run(0.7);
    EXPECT_EQ(alpha(), 1.0f);

    // The markings are found once, but one made later blinks with them, and one switched off
    // holds its colour until it is on again.
    auto marking = [&](const char* name) {
        // Apart from its name, the new object is given only a renderer and the material it shares
        // with "markings".
        Renderer* r = l.app.createObject(name)->addComponent<Renderer>();
        r->material = l.get<Renderer>("markings").material;
        return r;
    };
    Renderer* late = marking("lateMarking");
    Renderer* off = marking("offMarking");
    l.app.frame();
    EXPECT_EQ(off->color.a, 1.0f);
    off->gameObject().setActive(false);
    // The clock goes from about 1.5 to 2.55 s, passing the turn to off at 2.1 s and stopping
    // before the turn to on at 2.8 s.
    l.run(1.05);   // half-way between two turns, the first of them to off
    EXPECT_EQ(alpha(), 0.0f);
    EXPECT_EQ(late->color.a, 0.0f);
    EXPECT_EQ(off->color.a, 1.0f);
    off->gameObject().setActive(true);
    l.app.frame();
    EXPECT_EQ(off->color.a, 0.0f);
}

// --- the hovercraft -------------------------------------------------------------------------

constexpr const char* kHover = "tests/game/vehicles/hover.json";

// Tests set position and velocity after construction, when one frame has already run with the
// craft's own hovering disabled.
struct Hover : Level {
    Hover() : Level(kHover)
    {
        // The rules alone: no cushion, no gravity, the craft glides as it is set going.
        get<Hovercraft>("craft").setEnabled(false);
        body("craft").useGravity = false;
        app.frame();
    }
    float speed() { return glm::length(body("craft").velocity); }
};

TEST(HovercraftCollision, GlidingThroughTheDestinationCompletesAtTheFirstStepBelow3)
{
    Hover h;
    h.obj("craft").transform().setPosition(Vec3(0.0f, 1.0f, 85.0f));
    h.body("craft").velocity = Vec3(0.0f, 0.0f, 5.0f);
    // Taking drag as a loss of 0.25 of the speed per second, the craft loses 0.25 of speed per
    // unit travelled. It falls from 5 to 3 in about 8 units, near z 93, and would come to rest
    // near z 105.
    h.body("craft").drag = 0.25f;   // slows from 5 inside the volume and stops there
    bool completedInside = false;
    // The check in each frame holds only because the craft is inside the volume when its speed
    // passes 3. A slower start or a stronger drag could take it below 3 before the volume, where
    // nothing completes. The limit of 600 frames ends the loop if completion never comes.
    for (int frame = 0; frame < 600 && !h.gm().ended; ++frame) {
        h.app.frame();
        const float z = h.obj("craft").transform().position().z;
        if (h.gm().ended) completedInside = z > 90.0f && z < 110.0f;
        // Ended exactly when the speed has dropped below 3.
        ASSERT_EQ(h.gm().ended, h.speed() < 3.0f) << frame << " speed " << h.speed();
    }
    EXPECT_TRUE(completedInside);
    h.run(0.9);
    EXPECT_FALSE(h.obj("completePanel").activeSelf());
    h.run(0.2);
    EXPECT_TRUE(h.obj("completePanel").activeSelf());
}

TEST(HovercraftCollision, WaterSplashesSilencesStopsTheCameraShakesVibratesOnceAndFails)
{
    Hover h;
    h.obj("craft").transform().setPosition(Vec3(70.0f, 1.0f, 0.0f));
    h.body("craft").velocity = Vec3(20.0f, 0.0f, 0.0f);
    h.run(0.5);
    EXPECT_TRUE(h.get<HovercraftCollision>("craft").phatGai);
    EXPECT_EQ(h.logged("Hovercraft Sea"), 1);
    // Copies carry their template's id with a running number, so the absence of "splash#2" further
    // down shows that the second entry made no splash.
    EXPECT_TRUE(h.exists("splash#1"));
    EXPECT_FALSE(h.get<AudioSource>("craft").enabled());
    EXPECT_FALSE(h.get<ChaseCamera>("camera").enabled());
    EXPECT_TRUE(h.get<CameraShake>("camera").enabled());
    EXPECT_TRUE(h.obj("explosion").activeSelf());
    EXPECT_EQ(h.app.vibration().count(), 1);
    // Out and in again: the latch holds.
    h.obj("craft").transform().setPosition(Vec3(60.0f, 1.0f, 0.0f));
    h.run(0.2);
    h.obj("craft").transform().setPosition(Vec3(100.0f, 1.0f, 0.0f));
    h.run(0.2);
    EXPECT_FALSE(h.exists("splash#2"));
    EXPECT_EQ(h.app.vibration().count(), 1);
    // In the water about 0.2 s after the start: failed 2.5 s later.
    h.run(1.5);
    EXPECT_FALSE(h.obj("failPanel").activeSelf());
    h.run(0.4);
    EXPECT_TRUE(h.obj("failPanel").activeSelf());
}

// Unlike the water, a rock can be hit again with full effect: log line and vibration both count to
// 2. A speed of exactly 3 triggers nothing, and that row stops at the continue.
TEST(HovercraftCollision, ACrashAbove3HasNoLatch)
{
    for (float speed : {3.0f, 3.1f}) {
        Hover h;
        h.obj("craft").transform().setPosition(Vec3(-96.0f, 1.0f, 0.0f));
        h.body("craft").velocity = Vec3(-speed, 0.0f, 0.0f);
        h.run(1);
        const bool crash = speed > 3.0f;
        EXPECT_EQ(h.logged("Hovercraft Rock"), crash ? 1 : 0) << speed;
        EXPECT_EQ(h.get<CameraShake>("camera").enabled(), crash) << speed;
        EXPECT_EQ(h.get<ChaseCamera>("camera").enabled(), !crash) << speed;
        EXPECT_EQ(h.app.vibration().count(), crash ? 1 : 0) << speed;
        if (!crash) continue;
        // A second crash repeats the effects; the level fails once.
        h.obj("craft").transform().setPosition(Vec3(-96.0f, 1.0f, 0.0f));
        h.body("craft").velocity = Vec3(-speed, 0.0f, 0.0f);
        h.run(1);
        EXPECT_EQ(h.logged("Hovercraft Rock"), 2);
        EXPECT_EQ(h.app.vibration().count(), 2);
        h.run(1);
        EXPECT_TRUE(h.obj("failPanel").activeSelf());
    }
}

// The crash speed is the vehicle's own, going into the step: a light crate thrown at a resting
// plane or hovercraft crashes nothing, the vehicle driven into the same crate does.
TEST(VehicleCrash, OnlyTheVehiclesOwnSpeedIntoTheContactCounts)
{
    struct Case {
        const char* scene;
        const char* vehicle;
        const char* logLine;
        float vehicleSpeed;
        float crateSpeed;
        bool crash;
    };
    const Case cases[] = {
        {kHover, "craft", "Hovercraft Crate", 0.0f, 15.0f, false},
        {kHover, "craft", "Hovercraft Crate", 5.0f, 0.0f, true},
        {kAircraft, "plane", "Plane Crate", 0.0f, 15.0f, false},
        {kAircraft, "plane", "Plane Crate", 5.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vehicle << " at " << c.vehicleSpeed << ", crate at " << c.crateSpeed);
        Level l(c.scene);
        // The component is looked up and tested first, since the table mixes vehicles and a plane
        // need not have a Hovercraft.
        if (auto* hover = l.obj(c.vehicle).getComponent<Hovercraft>()) hover->setEnabled(false);
        Body& own = l.body(c.vehicle);
        own.useGravity = false;
        // The mass keeps the vehicle nearly still when struck: a crate of 2 at speed 15 can give
        // it at most 2 * 2 * 15 / 1002, about 0.06. Any crash in that row would therefore come
        // from counting the crate's speed.
        own.mass = 1000;
        const Vec3 at = l.obj(c.vehicle).transform().position();
        // The object's name matters, because the expected log lines end in it.
        GameObject* crate = l.app.createObject("Crate");
        // From 6 units away the gap closes in at most 1.2 s, even at speed 5, so contact falls
        // within the 2 s run.
        crate->transform().setPosition(at + Vec3(6.0f, 0.0f, 0.0f));
        auto* body = crate->addComponent<Body>();
        body->useGravity = false;
        body->mass = 2;
        crate->addComponent<BoxCollider>()->size = Vec3(0.5f);
        own.velocity = Vec3(c.vehicleSpeed, 0.0f, 0.0f);
        body->velocity = Vec3(-c.crateSpeed, 0.0f, 0.0f);
        l.run(2);
        EXPECT_EQ(l.logged(c.logLine), c.crash ? 1 : 0);
        EXPECT_EQ(l.obj("explosion").activeSelf(), c.crash);
        EXPECT_EQ(l.gm().ended, c.crash);
    }
}

TEST(Hovercraft, HoversOverTheGroundAndGlidesOnAfterThePush)
{
    // This uses Level and not Hover, because Hover disables the very component under test.
    Level l(kHover);
    l.run(2);
    const float y = l.obj("craft").transform().position().y;
    EXPECT_NEAR(y, 1.0f, 0.3f);
    EXPECT_TRUE(l.get<Hovercraft>("craft").hovering());
    l.app.input().setJoystickAxis("Vertical", 1);
    l.run(2);
    l.app.input().setJoystickAxis("Vertical", 0);
    // Read before any further frame runs, so it is the speed at the moment of release; a second
    // later more than half of it must remain.
    const float pushed = l.body("craft").velocity.z;
    EXPECT_GT(pushed, 8.0f);
    l.run(1);
    EXPECT_GT(l.body("craft").velocity.z, 0.5f * pushed);   // glides
    l.app.input().setJoystickAxis("Horizontal", 1);
    l.run(0.5);
    // From a heading of 0, 30 degrees in half a second is a turn rate of 60 degrees a second.
    EXPECT_NEAR(l.obj("craft").transform().eulerAngles().y, 30.0f, 1.0f);
}

} // namespace
} // namespace dt
