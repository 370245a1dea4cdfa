/*
 * Follows the player through hits, throws, trigger volumes and the end of the level, and tries the
 * health, companion, keyboard and stick components used around it. A hit goes from PlayerScript to
 * the health, the animator, a blood object and a sound, and a killing one goes on to the game
 * manager, which marks the level ended at once and shows a panel after a delay. Tests see this
 * through object state, through spawned copies with ids such as "blood#1", and through lines in
 * the trace. Time passes just by running frames, so the checks around a delay depend on how many
 * frames ran before them.
 */
#include "tests/game/FixtureScene.h"
#include "app/ComponentList.h"
#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/Routines.h"
#include "game/level/GameManager.h"
#include "game/player/HealthManager.h"
#include "game/player/HealthbarScript.h"
#include "game/player/Player.h"
#include "game/player/PlayerScript.h"
#include "game/player/ThirdPersonUserControl.h"
#include "game/player/playerstay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace dt {
namespace {

// The trace is kept because logCount reads the log lines back from it, and the fixed seed makes a
// run repeatable.
AppOptions options()
{
    AppOptions o;
    o.keepTrace = true;
    o.seed = 3;
    return o;
}

// The player scene of tests/game/player/player.json: a player with 100 health, 3 of 6 throwables,
// a boundary around it, a target at x = 10 and a laser at x = -10.
class PlayerFixture : public ::testing::Test {
protected:
    App app{makeRegistry(), options()};

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a scene
        // that did not open.
        ASSERT_TRUE(openFixtureScene(app, "tests/game/player/player.json"));
        app.runFrames(6);   // a few physics steps: the player stands inside the boundary
    }

    // For ids that must be in the scene, since the result is dereferenced. Use exists() to ask
    // about an object that may not be there, such as a spawned copy.
    GameObject& obj(const char* id)
    {
        GameObject* o = app.findById(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    PlayerScript& player() { return *obj("player").getComponent<PlayerScript>(); }
    HealthManager& health() { return *obj("player").getComponent<HealthManager>(); }
    Animator& animator() { return *obj("player").getComponent<Animator>(); }
    GameManager& gm() { return *obj("gm").getComponent<GameManager>(); }
    std::size_t sounds() { return obj("player").getComponent<AudioSource>()->played().size(); }
    std::string counter() { return obj("counter").getComponent<Text>()->text; }
    // Counts lines equal to the whole text; a longer line that contains it does not count.
    long logCount(const std::string& line)
    {
        const auto lines = app.trace().logLines();
        return std::count(lines.begin(), lines.end(), line);
    }
    bool exists(const char* id) { return app.findById(id) != nullptr; }
    // Counts 60 frames to the second. The added half rounds to the nearest frame, so 3.8 s gives
    // 228 even if the product comes out slightly below that.
    void runSeconds(double s) { app.runFrames(static_cast<int>(s * 60 + 0.5)); }
    // Sets the player down at x at once, without walking through what lies between, and then gives
    // the physics time to report the volumes left and entered.
    void moveTo(float x)
    {
        obj("player").transform().setPosition(Vec3(x, 0, 0));
        app.runFrames(3);
    }
};

// Health goes 100, 50, 0 and stays there. The reaction trigger and the cancelling of attacks
// happen on each of the three hits; blood and sound belong to hits on a living player, so they
// stop at two.
TEST_F(PlayerFixture, TwoHitsOfFiftyKillTheThirdOnlyReplaysTheReaction)
{
    player().GetHit(50);
    EXPECT_EQ(health().health, 50);
    EXPECT_TRUE(exists("blood#1"));
    EXPECT_EQ(sounds(), 1u);
    EXPECT_FALSE(animator().getBool("Dead"));
    EXPECT_FALSE(gm().ended);

    // Set before the blow so that the checks below can see the hit cancel an attack in progress.
    player().SetRightFootHittingTrue();
    animator().setBool("Attack2", true);
    player().GetHit(50);
    EXPECT_EQ(health().health, 0);
    EXPECT_TRUE(exists("blood#2"));   // the killing blow still bleeds and sounds
    EXPECT_EQ(sounds(), 2u);
    EXPECT_TRUE(animator().getBool("Dead"));
    EXPECT_FALSE(player().rightFootHitting);
    EXPECT_FALSE(animator().getBool("Attack2"));
    EXPECT_TRUE(gm().ended);
    EXPECT_EQ(logCount("Level Failed"), 1);

    // Armed again after death, to show that a hit on a dead player still clears the limbs, the
    // attack and the throw.
    player().SetLeftHandHittingTrue();
    animator().setBool("Attack1", true);
    animator().setBool("Throw", true);
    player().GetHit(50);
    EXPECT_EQ(animator().triggerCount("GetHit"), 3);
    EXPECT_FALSE(player().leftHandHitting);
    EXPECT_FALSE(animator().getBool("Attack1"));
    EXPECT_FALSE(animator().getBool("Throw"));
    EXPECT_EQ(health().health, 0);
    EXPECT_FALSE(exists("blood#3"));
    EXPECT_EQ(sounds(), 2u);
    EXPECT_EQ(logCount("Level Failed"), 1);

    // The failure shows after its 4 s delay, counted from the killing blow.
    runSeconds(3.8);
    EXPECT_FALSE(obj("failPanel").activeSelf());
    // 3.8 s and 0.4 s make 4.2 s, so the two readings lie on either side of the 4 s delay. No
    // frame has run since the killing blow, so nothing has to be subtracted.
    runSeconds(0.4);
    EXPECT_TRUE(obj("failPanel").activeSelf());
}

TEST_F(PlayerFixture, BloodAppearsAtChestHeightAndHitSoundsAreTheListedClips)
{
    obj("player").transform().setPosition(Vec3(1, 0, 2));
    app.runFrames(1);
    // Read back after the frame, so the offset is measured from where the player really stands and
    // not from where it was put.
    const Vec3 at = obj("player").transform().position();
    player().GetHit(10);
    player().GetHit(10);
    EXPECT_NEAR(glm::distance(obj("blood#1").transform().position(), at + Vec3(0.007f, 1.37f, -0.13f)), 0.0f, 1e-4f);
    // Either clip may be picked for a hit, so each record is checked against the list and not
    // against a fixed sequence.
    for (const AudioPlayRecord& p : obj("player").getComponent<AudioSource>()->played()) {
        EXPECT_TRUE(p.oneShot);
        EXPECT_TRUE(p.clip == "hit1" || p.clip == "hit2") << p.clip;
    }
}

TEST_F(PlayerFixture, CanGetHitFalseIgnoresTheHitEntirely)
{
    player().CanGetHitFalse();
    // An accepted hit would clear this flag and the attack. Both must survive here, which shows
    // that the hit is dropped before it does anything, not merely robbed of its damage.
    player().SetRightHandHittingTrue();
    animator().setBool("Attack1", true);
    player().GetHit(50);
    EXPECT_EQ(health().health, 100);
    EXPECT_TRUE(player().rightHandHitting);
    EXPECT_TRUE(animator().getBool("Attack1"));
    EXPECT_EQ(animator().triggerCount("GetHit"), 0);
    EXPECT_FALSE(exists("blood#1"));
    EXPECT_EQ(sounds(), 0u);

    player().CanGetHitTrue();
    player().GetHit(50);
    EXPECT_EQ(health().health, 50);
}

TEST_F(PlayerFixture, DamageBeyondHealthEndsAtExactlyZero)
{
    struct Case {
        int health;
        int damage;
    };
    for (const Case c : {Case{100, 1000}, Case{30, 50}, Case{1, 2}}) {
        // Health is written back by hand after the first case has already killed the player. The
        // later cases reach zero again, yet the log keeps one failure because the level ended with
        // the first.
        health().health = c.health;
        player().GetHit(c.damage);
        EXPECT_EQ(health().health, 0) << c.health << " - " << c.damage;
    }
    EXPECT_EQ(logCount("Level Failed"), 1);
}

TEST_F(PlayerFixture, AKillingBlowAfterTheLevelEndedStartsNoFailure)
{
    // Starting the completion ends the level straight away; the argument is the delay before its
    // panel.
    gm().startRoutine(routines::kLevelComplete, Arg(1.0f));
    player().GetHit(200);
    EXPECT_EQ(health().health, 0);
    EXPECT_TRUE(exists("blood#1"));
    // Health still drops from 100 to 0 and the hit still bleeds, but the death itself is skipped
    // once the level has ended.
    EXPECT_FALSE(animator().getBool("Dead"));
    EXPECT_EQ(logCount("Level Failed"), 0);
    // 1.2 s is enough for the 1 s completion delay, so its panel must be up by now.
    runSeconds(1.2);
    EXPECT_TRUE(obj("completePanel").activeSelf());
    EXPECT_FALSE(obj("failPanel").activeSelf());
}

// The operations are called by name, so a name that is not registered fails here as well as one
// that touches the wrong flag. The pointer to member lets one loop check the four limbs.
TEST_F(PlayerFixture, LimbFlagsAndDeadAnimPlayedFollowTheirOperations)
{
    PlayerScript& p = player();
    struct Case {
        const char* setOp;
        const char* clearOp;
        bool PlayerScript::*flag;
    };
    const Case cases[] = {
        {"SetRightHandHittingTrue", "SetRightHandHittingFalse", &PlayerScript::rightHandHitting},
        {"SetLeftHandHittingTrue", "SetLeftHandHittingFalse", &PlayerScript::leftHandHitting},
        {"SetRightFootHittingTrue", "SetRightFootHittingFalse", &PlayerScript::rightFootHitting},
        {"SetLeftFootHittingTrue", "SetLeftFootHittingFalse", &PlayerScript::leftFootHitting},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(p.call(c.setOp)) << c.setOp;
        EXPECT_TRUE(p.*c.flag) << c.setOp;
        ASSERT_TRUE(p.call(c.clearOp)) << c.clearOp;
        EXPECT_FALSE(p.*c.flag) << c.clearOp;
    }
    ASSERT_TRUE(p.call("DeadAnimPlayed"));
    EXPECT_TRUE(animator().getBool("DeadAnimPlayed"));
}

// Trigger volumes, entered or left by moving the player's kinematic body.
TEST_F(PlayerFixture, ReachingTheTargetCompletesAndHidesTheArrows)
{
    moveTo(10);
    EXPECT_TRUE(gm().ended);
    EXPECT_EQ(logCount("Level Complete"), 1);
    // One arrow belongs to the player and two to the game manager; reaching the target has to hide
    // both owners' arrows.
    for (const char* id : {"playerArrow", "gmArrow", "gmArrow2D"}) EXPECT_FALSE(obj(id).activeSelf()) << id;
    runSeconds(1.1);
    EXPECT_TRUE(obj("completePanel").activeSelf());
}

// The player's own arrow is a waypoint arrow like the game manager's: an object without one is a
// scene mistake, reported at load.
TEST(PlayerScriptScene, AnArrowWithoutALookAtIsRefused)
{
    // Does not use the fixture, because the scene has to be changed before it is loaded.
    App app{makeRegistry(), options()};
    installEngineSystems(app);
    std::ifstream in(std::string(DT_SOURCE_DIR) + "/tests/game/player/player.json");
    std::stringstream text;
    text << in.rdbuf();
    Json scene = Json::parse(text.str());
    std::size_t player = 0;
    for (std::size_t i = 0; i < scene["objects"].size(); ++i) {
        Json& o = scene["objects"][i];
        // Takes the LookAt away along with the other components but leaves the object, so the
        // reference to it still resolves and what is wrong is the missing component.
        if (o["id"] == "playerArrow") o.erase("components");
        // The problem is reported at the object that holds the reference, not at the arrow, so the
        // player's index is needed. Erasing components moves no object, so the index still fits
        // the dumped text.
        if (o["id"] == "player") player = i;
    }
    SceneLoadResult r = loadSceneText(app, scene.dump(), "player.json", 1);
    EXPECT_FALSE(r.scene);
    // Must come before the search, whose failure message reads the first problem.
    ASSERT_FALSE(r.problems.empty());
    const auto arrowProblem = std::find_if(r.problems.begin(), r.problems.end(), [&](const auto& p) {
        // The slash after the index matters: without it, "/objects/1" would also match
        // "/objects/12".
        return p.where.starts_with("/objects/" + std::to_string(player) + "/") && p.where.ends_with("/arrow");
    });
    ASSERT_NE(arrowProblem, r.problems.end()) << r.problems.front().text();
    EXPECT_NE(arrowProblem->reason.find("has no LookAt"), std::string::npos) << arrowProblem->reason;
}

TEST_F(PlayerFixture, TouchingTheLaserTwiceRaisesOneAlarmAndOneFailure)
{
    moveTo(-10);
    EXPECT_TRUE(gm().ended);
    EXPECT_TRUE(obj("alarm").activeSelf());
    EXPECT_TRUE(obj("lights").activeSelf());
    // Switched off by hand, so an alarm raised by the second touch would be seen.
    obj("alarm").setActive(false);
    moveTo(0);
    moveTo(-10);
    EXPECT_FALSE(obj("alarm").activeSelf());
    EXPECT_EQ(logCount("Level Failed"), 1);
    // The two moves since the first touch took 6 frames, or 0.1 s. This makes about 2.8 s, with no
    // panel yet, and the next 0.4 s about 3.2 s, with the panel up; a delay restarted by the
    // second touch would be harder to tell from these.
    runSeconds(2.7);
    EXPECT_FALSE(obj("failPanel").activeSelf());
    runSeconds(0.4);
    EXPECT_TRUE(obj("failPanel").activeSelf());
}

TEST_F(PlayerFixture, LeavingTheBoundaryFailsAfterOneSecond)
{
    // Lies outside the boundary. The player does not stop at the target at x = 10 on the way, so
    // leaving is what ends the level.
    moveTo(20);
    EXPECT_TRUE(gm().ended);
    runSeconds(1.1);
    EXPECT_TRUE(obj("failPanel").activeSelf());
    EXPECT_EQ(logCount("Level Failed"), 0);   // this ending writes no line of the player's own
}

TEST_F(PlayerFixture, VolumesAfterTheLevelEndedChangeNothing)
{
    for (float x : {10.0f, -10.0f, 20.0f}) {
        SCOPED_TRACE(x);
        // An ended level cannot be reopened here, so each volume gets an app and a scene of its
        // own.
        App fresh(makeRegistry(), options());
        installEngineSystems(fresh);
        SceneLoadResult r = loadSceneFile(fresh, std::string(DT_SOURCE_DIR) + "/tests/game/player/player.json", 1);
        ASSERT_TRUE(r.scene);
        fresh.setScene(std::move(r.scene));
        // As in SetUp, the player must first be known to stand inside the boundary, or there would
        // be nothing to leave at x = 20.
        fresh.runFrames(6);
        fresh.findById("gm")->getComponent<GameManager>()->startRoutine(routines::kLevelComplete, Arg(2.0f));
        fresh.findById("player")->transform().setPosition(Vec3(x, 0, 0));
        // 150 frames are 2.5 s, past the 2 s completion delay, so the completion panel must show
        // in spite of the volume.
        fresh.runFrames(150);
        for (const char* id : {"playerArrow", "gmArrow", "gmArrow2D"}) EXPECT_TRUE(fresh.findById(id)->activeSelf());
        EXPECT_FALSE(fresh.findById("alarm")->activeSelf());
        EXPECT_TRUE(fresh.findById("completePanel")->activeSelf());
        EXPECT_FALSE(fresh.findById("failPanel")->activeSelf());
        const auto lines = fresh.trace().logLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Level Complete"), 0);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Level Failed"), 0);
    }
}

TEST_F(PlayerFixture, ThrowingTheLastItemHidesTheButtonAndAFurtherThrowDoesNothing)
{
    // Shown first, so that finding it hidden after the throw is the throw's doing.
    obj("throwButton").setActive(true);
    player().throwObjectsLeft = 1;
    player().ThrowItem();
    EXPECT_EQ(player().throwObjectsLeft, 0);
    EXPECT_EQ(counter(), "0");
    EXPECT_FALSE(obj("throwButton").activeSelf());
    GameObject& shoe = obj("ball#1");
    // Checked before any frame runs, while the ball is still where it was created; after that it
    // flies.
    EXPECT_NEAR(glm::distance(shoe.transform().position(), Vec3(0, 1.5f, 0.5f)), 0.0f, 1e-4f);

    app.runFrames(2);
    // Thrown up and along the camera's view (+z), spinning on all three axes.
    const Body& body = *shoe.getComponent<Body>();
    EXPECT_GT(body.velocity.y, 0.0f);
    EXPECT_GT(body.velocity.z, 0.0f);
    // The throw's torque is at least 50 on each axis, so the spin must be positive on all three.
    for (int i = 0; i < 3; ++i) EXPECT_GT(body.angularVelocity[i], 0.0f) << i;

    // With none left the count must stay at 0 and not go to -1, and no second copy may appear.
    player().ThrowItem();
    EXPECT_EQ(player().throwObjectsLeft, 0);
    EXPECT_FALSE(exists("ball#2"));
}

TEST_F(PlayerFixture, EachThrowCountsDown)
{
    player().ThrowItem();
    EXPECT_EQ(player().throwObjectsLeft, 2);
    EXPECT_EQ(counter(), "2");
    EXPECT_TRUE(exists("ball#1"));
}

TEST_F(PlayerFixture, AddThrowObjectsIsCappedAndShowsTheButton)
{
    struct Case {
        int carried;
        int cap;
        int n;
        int expected;
    };
    // 3 + 5 = 8 is cut to the cap of 6, 1 + 2 = 3 fits, a cap of 0 lets nothing in, and a full
    // stock of 6 stays at 6.
    for (const Case c : {Case{3, 6, 5, 6}, Case{1, 6, 2, 3}, Case{0, 0, 4, 0}, Case{6, 6, 1, 6}}) {
        obj("throwButton").setActive(false);
        player().throwObjectsLeft = c.carried;
        player().maxThrowObjects = c.cap;
        player().AddThrowObjects(c.n);
        EXPECT_EQ(player().throwObjectsLeft, c.expected) << c.carried << " + " << c.n;
        EXPECT_EQ(counter(), std::to_string(c.expected));
        // Holds for each case, even the one that leaves the player with 0 throwables: adding shows
        // the button whatever the result.
        EXPECT_TRUE(obj("throwButton").activeSelf());
    }
}

TEST(PlayerScript, ThrowTorqueComponentsAreWholeNumbersFrom50To149)
{
    Random rng(11);
    std::set<float> seen;
    // 5000 draws give 15000 numbers for 100 possible values, about 150 each, so a value that never
    // comes up points to a wrong range and not to bad luck. The generator's fixed seed keeps the
    // outcome the same each run.
    for (int i = 0; i < 5000; ++i) {
        const Vec3 t = PlayerScript::throwTorque(rng);
        for (int k = 0; k < 3; ++k) {
            ASSERT_GE(t[k], 50.0f);
            ASSERT_LT(t[k], 150.0f);
            // The cast drops any fraction, so equality means a whole number; together with the
            // bound below 150 the highest is 149.
            ASSERT_EQ(t[k], static_cast<float>(static_cast<int>(t[k])));
            seen.insert(t[k]);
        }
    }
    EXPECT_EQ(seen.size(), 100u);   // every value from 50 to 149 comes up
}

TEST_F(PlayerFixture, HealthManagerCopiesHealthAndInnocentsStartAtTen)
{
    struct Case {
        const char* name;
        int health;
        int expected;
    };
    // The match is on the start of the name and on its case: "Innocent Man (2)" counts and
    // "innocent" does not. Ten is a set value and not a cap, since 3 is raised to it.
    const Case cases[] = {{"Innocent", 100, 10}, {"Innocent Man (2)", 3, 10}, {"Guard", 100, 100}, {"innocent", 40, 40}};
    std::vector<HealthManager*> made;
    for (const Case& c : cases) {
        auto* hm = app.createObject(c.name)->addComponent<HealthManager>();
        // Has to be set before the first frame, which is when the starting health is copied to
        // maxHealth.
        hm->health = c.health;
        made.push_back(hm);
    }
    app.runFrames(1);
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i]->health, cases[i].expected) << cases[i].name;
        EXPECT_EQ(made[i]->maxHealth, cases[i].expected) << cases[i].name;
    }
}

TEST_F(PlayerFixture, HealthbarFollowsThePlayerItFoundFirst)
{
    EXPECT_EQ(logCount("ThirdPersonController"), 1);
    Image& bar = *obj("bar").getComponent<Image>();
    EXPECT_FLOAT_EQ(bar.fillAmount(), 1.0f);
    player().GetHit(25);
    // The bar catches up in a frame, not in GetHit itself: 100 - 25 = 75, and 75 of 100 fills 0.75
    // of it.
    app.runFrames(1);
    EXPECT_FLOAT_EQ(obj("bar").getComponent<HealthbarScript>()->currentHealth, 75.0f);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.75f);
    // The tag moving to another character does not move the bar.
    obj("player").setTag("OtherPlayer");
    GameObject* other = app.createObject("Student");
    other->setTag("Player");
    // A bar that looked for the tag again would take up this character's 10 health and leave 0.75.
    other->addComponent<HealthManager>()->health = 10;
    app.runFrames(1);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.75f);
}

TEST_F(PlayerFixture, StaySetHoldsAndReleasesTheCompanions)
{
    std::vector<NavAgent*> agents;
    auto* stay = app.createObject("StayButton")->addComponent<playerstay>();
    for (const char* name : {"c1", "c2", "c3", "c4"}) {
        GameObject* c = app.createObject(name);
        agents.push_back(c->addComponent<NavAgent>());
        // The position in this list decides the speed a companion gets back, so the order c1 to c4
        // matters below.
        stay->characterspeed.emplace_back(c);
    }
    auto* header = obj("counter").addComponent<Image>();
    stay->headerchange = header;
    auto held = std::make_shared<Sprite>();
    held->name = "held";
    auto follow = std::make_shared<Sprite>();
    follow->name = "follow";
    stay->character1header = held;
    stay->character2header = follow;

    // One operation works both ways: the first call holds the companions and shows
    // character1header, the next releases them and shows character2header.
    stay->speedset();
    EXPECT_TRUE(stay->s_set);
    for (NavAgent* a : agents) EXPECT_EQ(a->speed, 0.0f);
    EXPECT_EQ(header->sprite, stay->character1header);

    stay->speedset();
    EXPECT_FALSE(stay->s_set);
    EXPECT_FLOAT_EQ(agents[0]->speed, 0.85f);
    EXPECT_FLOAT_EQ(agents[1]->speed, 1.0f);
    EXPECT_FLOAT_EQ(agents[2]->speed, 0.7f);
    EXPECT_EQ(agents[3]->speed, 0.0f);   // only the first three follow
    EXPECT_EQ(header->sprite, stay->character2header);
}

TEST_F(PlayerFixture, TheKeyboardMoverWalksAlongItsOwnForwardAndTurnsAboutItsUpAxis)
{
    GameObject* walker = app.createObject("Walker");
    walker->addComponent<Player>();
    app.input().keyDown("W");   // one second at 10 m/s
    app.runFrames(60);
    // W has to be released before the turn, or the walker would move along a curve and miss the
    // expected end point.
    app.input().keyUp("W");
    EXPECT_NEAR(glm::distance(walker->transform().position(), Vec3(0, 0, 10)), 0.0f, 1e-3f);
    app.input().keyDown("D");   // a second and a half at 60 degrees a second
    app.runFrames(90);
    app.input().keyUp("D");
    app.input().keyDown("W");
    app.runFrames(30);
    // 1.5 s at 60 degrees a second is a turn of 90, so forward is now +x. Half a second at 10 m/s
    // adds 5 there to the 10 already walked along z.
    EXPECT_NEAR(glm::distance(walker->transform().position(), Vec3(5, 0, 10)), 0.0f, 1e-3f);
}

// What print and expect read of the input component, by its fields' names.
std::string fieldText(const Component& c, std::string_view name)
{
    const FieldInfo* f = c.typeInfo()->field(name);
    EXPECT_NE(f, nullptr) << name;
    // A missing field is recorded as a failure and read as empty text, so the test goes on without
    // using a null pointer.
    return f ? f->read(&c).text : std::string();
}

TEST_F(PlayerFixture, TheInputTakesTheMainCameraAndTheMoverAndMovesRelativeToTheCamera)
{
    auto& control = *obj("player").getComponent<ThirdPersonUserControl>();
    EXPECT_EQ(fieldText(control, "m_Cam"), "cam");
    EXPECT_EQ(fieldText(control, "m_Character"), "player");
    EXPECT_EQ(logCount("Warning: no main camera found. Third person character needs a Camera tagged "
                       "\"MainCamera\", for camera-relative controls."),
              0);
    // Looking down along +x: forward on the stick walks along +x, right along -z.
    obj("cam").transform().setEulerAngles(Vec3(30, 90, 0));
    app.input().setJoystickAxis("Vertical", 1);
    app.runFrames(3);
    // The camera's 30 degree tilt must drop out. Its real forward is about (0.87, -0.5, 0);
    // without the height and brought back to length 1 it is (1, 0, 0), so looking down does not
    // slow the walk.
    EXPECT_NEAR(glm::distance(control.m_CamForward, Vec3(1, 0, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(control.m_Move, Vec3(1, 0, 0)), 0.0f, 1e-4f);
    // Centred again, or the move would mix forward and right.
    app.input().setJoystickAxis("Vertical", 0);
    app.input().setJoystickAxis("Horizontal", 1);
    app.runFrames(3);
    EXPECT_NEAR(glm::distance(control.m_Move, Vec3(0, 0, -1)), 0.0f, 1e-4f);
}

TEST_F(PlayerFixture, WithoutAMainCameraTheInputWarnsOnceAndWalksTheWorldAxes)
{
    // Must happen before the new character's first frame, in which it looks for the camera. The
    // fixture's own player found the camera during SetUp, so the one warning counted below comes
    // from the new character.
    obj("cam").setTag("Untagged");
    GameObject* p = app.createObject("Hero");
    p->setTag("Player");
    p->addComponent<CharacterMover>();
    auto* control = p->addComponent<ThirdPersonUserControl>();
    app.input().setJoystickAxis("Horizontal", 1);
    app.input().setJoystickAxis("Vertical", 0.5f);
    // Ten frames, so a warning repeated each frame would be counted ten times and not once.
    app.runFrames(10);
    EXPECT_EQ(logCount("Warning: no main camera found. Third person character needs a Camera tagged "
                       "\"MainCamera\", for camera-relative controls."),
              1);
    EXPECT_EQ(fieldText(*control, "m_Cam"), "null");
    EXPECT_EQ(control->m_Character.get(), p->getComponent<CharacterMover>());
    // The stick values go straight to world x and z, and the result, a little longer than 1, is
    // not shortened.
    EXPECT_NEAR(glm::distance(control->m_Move, Vec3(1, 0, 0.5f)), 0.0f, 1e-6f);
}

TEST_F(PlayerFixture, TheSirenAlternatesRedAndWhiteEverySecond)
{
    ASSERT_TRUE(player().startRoutine("StartSiren"));
    const Color red{1, 0, 0, 1};
    const Color white{1, 1, 1, 1};
    const Color start = app.scene()->ambientLight;
    // Starting the siren changes nothing yet; the light keeps its colour for the first second.
    runSeconds(0.9);
    EXPECT_EQ(app.scene()->ambientLight, start);
    for (int i = 0; i < 2; ++i) {
        // The readings fall 0.1 s after a change: red at 1.1 s, white at 2.1 s, then red at 3.1 s
        // and white at 4.1 s. The 0.8 s at the end of a round stops at 2.9 s, just before the next
        // change, so the second round keeps the same distance.
        runSeconds(0.2);
        EXPECT_EQ(app.scene()->ambientLight, red);
        runSeconds(1.0);
        EXPECT_EQ(app.scene()->ambientLight, white);
        runSeconds(0.8);
    }
}

} // namespace
} // namespace dt
