/*
 * Fires two kinds of gun in loaded scenes and checks health, animator flags, sounds and the marks
 * left behind. A WeaponManagerScript works out its aim during a frame and stores the target, and
 * Fire() then acts on that stored target. A PlayerWeaponScript has no such step and shoots along
 * the camera's direction at the moment of the call. For that reason the first fixture's aim() runs
 * a frame while the second one's only turns the camera. Timed behaviour, such as the captive's two
 * seconds and the stun gun's reload, is checked just before and just after its limit.
 */
#include "app/ComponentList.h"
#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/Routines.h"
#include "game/crowd/NPCScript.h"
#include "game/crowd/NPCScript2.h"
#include "game/enemies/EnemyAI.h"
#include "game/player/HealthManager.h"
#include "game/player/PlayerWeaponScript.h"
#include "game/player/WeaponManagerScript.h"

#include <gtest/gtest.h>

#include <string>

namespace dt {
namespace {

AppOptions options()
{
    AppOptions o;
    o.keepTrace = true;
    o.seed = 3;
    // runSeconds() and the frame counts in the tests assume this rate: 50 frames are one second,
    // so one frame is 0.02 s. Changing it shifts every timing check below.
    o.fps = 50;   // one physics step a frame
    return o;
}

void expectNear(const Vec3& actual, const Vec3& expected, float tol = 1e-3f)
{
    // The tolerance bounds the length of the difference, so it limits the total distance between
    // the points and not each axis by itself.
    EXPECT_NEAR(glm::length(actual - expected), 0.0f, tol) << actual.x << " " << actual.y << " " << actual.z;
}

class SceneTest : public ::testing::Test {
protected:
    App app{makeRegistry(), options()};

    void load(const char* file)
    {
        installEngineSystems(app);
        SceneLoadResult r = loadSceneFile(app, std::string(DT_SOURCE_DIR) + "/tests/game/player/" + file, 1);
        ASSERT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
        app.setScene(std::move(r.scene));
        // One frame is enough for the weapon managers to take their first aim, and the gunner's
        // test relies on that.
        app.runFrames(1);
    }
    GameObject& obj(const char* id)
    {
        GameObject* o = app.findById(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    // Unlike obj(), this does not record a failure for an absent id, so tests can use it to check
    // that a shot left no mark.
    bool exists(const char* id) { return app.findById(id) != nullptr; }
    int health(const char* id) { return obj(id).getComponent<HealthManager>()->health; }
    Animator& animator(const char* id) { return *obj(id).getComponent<Animator>(); }
    // The count covers everything played since loading, so a second shot is expected to give 2 and
    // a refused one leaves the number as it was.
    std::size_t sounds(const char* id) { return obj(id).getComponent<AudioSource>()->played().size(); }
    // Adding a half rounds to the nearest frame, because the cast alone would cut off a product
    // that lands just under a whole number. For 1.9 s this gives 95 frames.
    void runSeconds(double s) { app.runFrames(static_cast<int>(s * 50 + 0.5)); }
};

// tests/game/player/guns.json: the shooter's rifle at (0, 1, 0) looks down +z at an enemy 10 m off;
// a wall lies along +x, two captives along -x, open sky above. An armed enemy far off aims its pistol
// at a player.
class AimFixture : public SceneTest {
protected:
    void SetUp() override { load("guns.json"); }
    WeaponManagerScript& shooter() { return *obj("shooter").getComponent<WeaponManagerScript>(); }
    NPCScript& captive() { return *obj("captive").getComponent<NPCScript>(); }
    void aim(const Vec3& at)
    {
        obj("rifle").transform().lookAt(at);
        // The manager recomputes its aim in this frame; turning the rifle alone would leave the
        // old target in place. The frame also counts towards a captive's two seconds.
        app.frame();
    }
    void aimAtEnemy() { aim(Vec3(0, 1, 10)); }
    void aimAtWall() { aim(Vec3(10, 1, 0)); }
    // From the rifle at height 1 this is almost straight up, 99 m of rise for 1 m forward, which
    // keeps the direction just off the vertical.
    void aimAtSky() { aim(Vec3(0, 100, 1)); }
    void aimAtCaptive() { aim(Vec3(-10, 1, 0)); }
};

TEST_F(AimFixture, AnEnemyStaysTheTargetWhenTheAimGoesToOpenSky)
{
    WeaponManagerScript& m = shooter();
    EXPECT_EQ(m.weaponAimLineRenderer.get(), obj("rifle").getComponent<LineRenderer>());
    aimAtEnemy();
    EXPECT_TRUE(m.lookingAtEnemy);
    EXPECT_EQ(m.lastTarget.get(), &obj("thug"));
    // The sphere's centre stops 0.1 m short of the capsule's surface at z 9.7; the line runs 2 m on.
    expectNear(m.weaponAimLineRenderer->GetPosition(1), Vec3(0, 0, 11.6f), 0.01f);

    aimAtSky();
    app.runFrames(5);
    EXPECT_TRUE(m.lookingAtEnemy);
    EXPECT_EQ(m.lastTarget.get(), &obj("thug"));
    expectNear(m.weaponAimLineRenderer->GetPosition(1), Vec3(0, 0, 11.6f), 0.01f);

    // The rifle points at the sky, yet the stored target takes the hit. The thug falls from 100 to
    // 70, so one rifle shot costs 30.
    m.Fire();
    EXPECT_EQ(health("thug"), 70);
    EXPECT_EQ(sounds("rifle"), 1u);
    EXPECT_TRUE(obj("flash").activeSelf());
    // Nothing that fires hides the flash: it hides itself.
    runSeconds(0.2);
    EXPECT_FALSE(obj("flash").activeSelf());
}

TEST_F(AimFixture, AWallBetweenClearsTheTargetAndAShotOnlyPlaysTheEffects)
{
    WeaponManagerScript& m = shooter();
    aimAtEnemy();
    aimAtWall();
    EXPECT_FALSE(m.lookingAtEnemy);
    EXPECT_EQ(m.lastTarget.get(), nullptr);
    // The line's end is in the rifle's own space, so it lies on z even though the aim is along +x.
    // Taking off the 2 m overrun leaves 9.65 m travelled to the wall.
    expectNear(m.weaponAimLineRenderer->GetPosition(1), Vec3(0, 0, 11.65f), 0.01f);
    m.Fire();
    EXPECT_EQ(health("thug"), 100);
    EXPECT_EQ(sounds("rifle"), 1u);
    EXPECT_TRUE(obj("flash").activeSelf());
}

TEST_F(AimFixture, ADisabledManagerDoesNotAimButItsButtonStillFires)
{
    WeaponManagerScript& m = shooter();
    aimAtEnemy();
    m.setEnabled(false);
    aimAtWall();
    EXPECT_TRUE(m.lookingAtEnemy);   // the aim was not recomputed
    // Disabling stops the work done per frame but not direct calls. The button is checked through
    // the animator's Fire trigger, not through damage.
    m.FireButton();
    EXPECT_EQ(animator("shooter").triggerCount("Fire"), 1);
}

TEST_F(AimFixture, ACaptiveReleasedBeforeTwoSecondsNeverRuns)
{
    WeaponManagerScript& m = shooter();
    aimAtEnemy();
    aimAtCaptive();
    EXPECT_TRUE(m.lookingAtCaptive);
    EXPECT_FALSE(m.lookingAtEnemy);
    EXPECT_EQ(m.lastTarget.get(), &obj("captive"));
    EXPECT_TRUE(captive().isTargeted);
    EXPECT_TRUE(animator("captive").getBool("PanicAfraid"));
    EXPECT_TRUE(m.isRunning(routines::kStillLookingAtCaptive));

    app.runFrames(94);   // 1.9 s at gunpoint
    EXPECT_TRUE(captive().canBeTargeted);
    // This is frame 96 under the captive's clock, 1.92 s, so the release comes just before the
    // limit. The three seconds that follow run well past it and would expose a wait that had not
    // been stopped.
    aimAtWall();
    EXPECT_FALSE(m.lookingAtCaptive);
    EXPECT_EQ(m.lastTarget.get(), nullptr);
    EXPECT_FALSE(captive().isTargeted);   // out of aim
    EXPECT_FALSE(animator("captive").getBool("PanicAfraid"));
    EXPECT_FALSE(m.isRunning(routines::kStillLookingAtCaptive));
    runSeconds(3);
    EXPECT_TRUE(captive().canBeTargeted);
    EXPECT_EQ(obj("captive").getComponent<NavFollower>()->target.get(), nullptr);
}

TEST_F(AimFixture, ACaptiveHeldTwoSecondsRunsToSafetyOnce)
{
    WeaponManagerScript& m = shooter();
    aimAtCaptive();
    // With the frame inside aimAtCaptive() this makes 98 frames, or 1.96 s, so the captive is
    // still waiting. The three frames after it bring the total to 101, or 2.02 s, just over the
    // limit.
    app.runFrames(97);
    EXPECT_TRUE(captive().canBeTargeted);
    EXPECT_TRUE(m.isRunning(routines::kStillLookingAtCaptive));
    app.runFrames(3);
    EXPECT_FALSE(captive().canBeTargeted);
    EXPECT_EQ(obj("captive").getComponent<NavFollower>()->target.get(), &obj("refuge"));
    EXPECT_FALSE(m.isRunning(routines::kStillLookingAtCaptive));
    // Still under the aim, but no longer a captive: nothing starts again.
    runSeconds(5);
    EXPECT_FALSE(m.isRunning(routines::kStillLookingAtCaptive));
    EXPECT_TRUE(m.lookingAtCaptive);
    // A captive under the aim is the target too: a shot hurts them.
    m.Fire();
    EXPECT_EQ(health("captive"), 70);
}

TEST_F(AimFixture, SlidingStraightToASecondCaptiveKeepsTheFirstOnesClock)
{
    WeaponManagerScript& m = shooter();
    aimAtCaptive();
    app.runFrames(49);
    aim(Vec3(-10, 1, -3));
    NPCScript& second = *obj("captive2").getComponent<NPCScript>();
    EXPECT_EQ(m.lastTarget.get(), &obj("captive2"));
    EXPECT_TRUE(second.isTargeted);
    EXPECT_TRUE(captive().isTargeted);   // never released
    // The first captive has now had 1 + 49 + 1 + 51 = 102 frames, or 2.04 s. The second has had
    // only 52, or 1.04 s, so just the first may run. Moving from captive to captive neither
    // restarts the clock nor hands it over.
    app.runFrames(51);
    EXPECT_FALSE(captive().canBeTargeted);   // the first one runs, 2 s after it was first aimed at
    EXPECT_TRUE(second.canBeTargeted);
}

TEST_F(AimFixture, AnArmedEnemysManagerHurtsThePlayer)
{
    auto& gunner = *obj("gunner").getComponent<WeaponManagerScript>();
    // The test never turns this gun: the target comes from the frame run while loading. For this
    // manager the player is what counts as the enemy.
    EXPECT_TRUE(gunner.lookingAtEnemy);
    EXPECT_EQ(gunner.lastTarget.get(), &obj("player"));
    gunner.Fire();
    EXPECT_EQ(health("player"), 85);
}

TEST(WeaponManagerScene, ACurrentWeaponOutsideTheListIsRefused)
{
    App app(makeRegistry(), options());
    installEngineSystems(app);
    const char* text = R"({ "objects": [
        { "id": "gun", "components": [ { "type": "WeaponScript" } ] },
        { "id": "m", "components": [ { "type": "WeaponManagerScript", "weapons": ["gun"], "currentWeapon": 1 } ] } ] })";
    // The list holds one gun, so 0 is the only valid index and 1 is the first one past the end.
    // The load has to fail with a message that names both the field and the source name passed
    // here.
    SceneLoadResult r = loadSceneText(app, text, "arms.json", 1);
    EXPECT_FALSE(r.scene);
    ASSERT_FALSE(r.problems.empty());
    EXPECT_NE(r.problems.front().text().find("currentWeapon"), std::string::npos) << r.problems.front().text();
    EXPECT_NE(r.problems.front().text().find("arms.json"), std::string::npos) << r.problems.front().text();
}

// tests/game/player/camgun.json: the main camera at (0, 1.5, 0); an enemy (health 50) 10 m down +z
// with its hips, a pedestrian along +x, a wall along -z, and a trigger volume along -x with a wall
// behind it.
class CamGunFixture : public SceneTest {
protected:
    void SetUp() override { load("camgun.json"); }
    PlayerWeaponScript& gun() { return *obj("gun").getComponent<PlayerWeaponScript>(); }
    void aim(const Vec3& at) { obj("cam").transform().lookAt(at); }
};

TEST_F(CamGunFixture, ARifleHitsAnEnemyWithoutAMarkAndScenesGetMarks)
{
    aim(Vec3(0, 1.5f, 10));
    gun().Fire();
    EXPECT_EQ(health("thug"), 0);
    // The two flags keep the kinds of death apart: a rifle sets Dead, while the stun gun sets
    // DeadTease and leaves Dead off.
    EXPECT_TRUE(animator("thug").getBool("Dead"));
    EXPECT_FALSE(animator("thug").getBool("DeadTease"));
    EXPECT_FALSE(exists("hole#1"));
    EXPECT_EQ(sounds("gun"), 1u);
    EXPECT_TRUE(obj("flash").activeSelf());

    aim(Vec3(0, 1.5f, -10));
    gun().Fire();   // no cooldown
    // Spawned copies are numbered from 1 and the shot at the enemy made none, so the first mark on
    // the wall is still number 1.
    ASSERT_TRUE(exists("hole#1"));
    expectNear(obj("hole#1").transform().position(), Vec3(0, 1.5f, -9.725f));
    // The mark's up axis points out of the surface it sits on. This wall is down -z, so its face
    // looks back along +z.
    expectNear(obj("hole#1").transform().up(), Vec3(0, 0, 1));
    EXPECT_EQ(obj("hole#1").parent(), nullptr);
    EXPECT_EQ(sounds("gun"), 2u);
}

TEST_F(CamGunFixture, TheStunGunStunsLeavesADartAndReloadsForTwoSeconds)
{
    gun().weaponType = PlayerWeaponScript::WeaponType::StunGun;
    aim(Vec3(0, 1.5f, 10));
    gun().Fire();
    EnemyAI& thug = *obj("thug").getComponent<EnemyAI>();
    EXPECT_TRUE(thug.IsTaser_Dead);
    EXPECT_EQ(health("thug"), 0);
    EXPECT_TRUE(animator("thug").getBool("DeadTease"));
    EXPECT_FALSE(animator("thug").getBool("Dead"));
    ASSERT_TRUE(exists("hole#1"));   // the dart
    // The dart hangs on the hips so that it moves with the body, whereas the mark on a wall has no
    // parent.
    EXPECT_EQ(obj("hole#1").parent(), &obj("hips"));
    expectNear(obj("hole#1").transform().position(), Vec3(0, 1.5f, 9.675f));
    expectNear(obj("hole#1").transform().up(), Vec3(0, 0, -1));
    EXPECT_FALSE(gun().canfire);
    EXPECT_TRUE(obj("reload").getComponent<Image>()->enabled());
    EXPECT_EQ(obj("reload").getComponent<Animation>()->playingClip(), "reload_Stunt");

    aim(Vec3(0, 1.5f, -10));
    runSeconds(1.9);
    // 95 of the 100 reload frames have passed, so this shot must do nothing, not even play a
    // sound. The next 10 frames bring the total to 2.1 s and the gun is ready again.
    gun().Fire();   // still reloading
    EXPECT_FALSE(exists("scorch#1"));
    EXPECT_EQ(sounds("gun"), 1u);
    runSeconds(0.2);
    EXPECT_TRUE(gun().canfire);
    EXPECT_FALSE(obj("reload").getComponent<Image>()->enabled());
    gun().Fire();
    // On scenery the stun gun leaves a scorch instead of a dart. The missing second hole shows
    // that the two are not spawned together.
    EXPECT_TRUE(exists("scorch#1"));
    EXPECT_FALSE(exists("hole#2"));
    EXPECT_EQ(sounds("gun"), 2u);
}

TEST_F(CamGunFixture, APedestrianDiesOnlyWhenItsTagIsATarget)
{
    struct Case {
        bool listed;
        bool dies;
        bool marked;
    };
    for (const Case c : {Case{true, true, false}, Case{false, false, true}}) {
        SCOPED_TRACE(c.listed ? "listed" : "not listed");
        // Each case gets its own app and scene, because the pedestrian killed in the first case
        // could not be shot again in the second.
        App fresh{makeRegistry(), options()};
        installEngineSystems(fresh);
        SceneLoadResult r = loadSceneFile(fresh, std::string(DT_SOURCE_DIR) + "/tests/game/player/camgun.json", 1);
        ASSERT_TRUE(r.scene);
        fresh.setScene(std::move(r.scene));
        fresh.runFrames(1);
        auto& g = *fresh.findById("gun")->getComponent<PlayerWeaponScript>();
        // Leaving the pedestrian's tag out makes the shot treat it like scenery: it lives, and the
        // mark a wall would get appears.
        if (!c.listed) g.enemyTags = {"Enemy", "NPC"};
        fresh.findById("cam")->transform().lookAt(Vec3(10, 1.5f, 0));
        g.Fire();
        EXPECT_EQ(fresh.findById("ped")->getComponent<NPCScript2>()->isDead, c.dies);
        EXPECT_EQ(fresh.findById("hole#1") != nullptr, c.marked);
    }
}

TEST_F(CamGunFixture, AShotIntoATriggerEndsThereWithoutAMark)
{
    aim(Vec3(-10, 1.5f, 0));
    gun().Fire();
    EXPECT_FALSE(exists("hole#1"));
    EXPECT_EQ(sounds("gun"), 1u);
    // Where casts pass through triggers, the same shot marks the wall behind.
    PhysicsWorld::of(app)->setCastsHitTriggers(false);
    // The aim has not changed. Only the physics setting differs, so the mark at x = -13.725 comes
    // from the ray now passing through the volume to the wall.
    gun().Fire();
    ASSERT_TRUE(exists("hole#1"));
    EXPECT_NEAR(obj("hole#1").transform().position().x, -13.725f, 1e-3f);
}

TEST_F(CamGunFixture, WithNoRangeAShotOnlyPlaysTheEffects)
{
    // A shot without length cannot reach the enemy 10 m ahead, which keeps its 50 health. The
    // sound and the flash do not depend on hitting anything.
    gun().limit = 0;
    aim(Vec3(0, 1.5f, 10));
    gun().Fire();
    EXPECT_EQ(health("thug"), 50);
    EXPECT_EQ(sounds("gun"), 1u);
    EXPECT_TRUE(obj("flash").activeSelf());
}

} // namespace
} // namespace dt
