/*
 * Runs captives, ambient pedestrians and pedestrian zones inside a real App and checks what they
 * leave behind: animator flags, health, log lines, sounds, blood objects and the level's end
 * state. Almost all tests share a fixture that loads one JSON scene, call a behaviour's methods
 * directly, advance frames and read the result back by object id. Timed effects are bracketed by a
 * check shortly before the expected moment and another shortly after it. The reveal conditions and
 * the physical run-over need a fresh world per case, so they build their own App in a loop.
 */
#include "tests/game/FixtureScene.h"
#include "app/ComponentList.h"
#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/crowd/NPCScript.h"
#include "game/crowd/NPCScript2.h"
#include "game/hud/LookAt.h"
#include "game/level/GameManager.h"
#include "game/player/HealthManager.h"
#include "platform/PathWalker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace dt {
namespace {

// The trace is kept because logCount() reads log lines back from it. The seed is the same for the
// fixture and for the Apps built per case.
AppOptions options()
{
    AppOptions o;
    o.keepTrace = true;
    o.seed = 11;
    return o;
}

// tests/game/crowd/crowd.json: a captive with 100 health and three safe points 8 m away, a seated
// captive with 0 health that fails the level, an ambient pedestrian on a two-node path that fails
// the level, two overlapping pedestrian zones and a sleeping "NPC" outside them.
class CrowdFixture : public ::testing::Test {
protected:
    // GoogleTest constructs a new fixture object for each TEST_F, so health, log lines and the
    // numbering of "blood#1", "blood#2" start afresh in every test.
    App app{makeRegistry(), options()};

    // The two frames let first-frame behaviour happen before a test body starts, so their log
    // lines are already in the counts. A failed ASSERT here keeps the test body from running
    // against an unloaded scene.
    void SetUp() override
    {
        ASSERT_TRUE(openFixtureScene(app, "tests/game/crowd/crowd.json"));
        app.runFrames(2);
    }

    // The id must name a live object, since the result is dereferenced even after the expectation
    // fails. Use exists() for objects that may be absent, such as blood.
    GameObject& obj(const char* id)
    {
        GameObject* o = app.findById(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    bool exists(const char* id) { return app.findById(id) != nullptr; }
    NPCScript& captive() { return *obj("captive").getComponent<NPCScript>(); }
    Animator& anim(const char* id) { return *obj(id).getComponent<Animator>(); }
    HealthManager& health(const char* id) { return *obj(id).getComponent<HealthManager>(); }
    GameManager& gm() { return *obj("gm").getComponent<GameManager>(); }
    std::size_t sounds(const char* id) { return obj(id).getComponent<AudioSource>()->played().size(); }
    // Counts whole lines that match exactly, from the start of the App and not from the last call.
    long logCount(const std::string& line)
    {
        const auto lines = app.trace().logLines();
        return std::count(lines.begin(), lines.end(), line);
    }
    // Assumes 60 frames to the second. Adding 0.5 rounds to the nearest frame, so a product that
    // lands just under a whole number, say 113.99 for 1.9 s, still gives 114 frames and not 113.
    void runSeconds(double s) { app.runFrames(static_cast<int>(s * 60 + 0.5)); }
    GameObject* fleeTarget() { return obj("captive").getComponent<NavFollower>()->target.get(); }
};

// ---------------------------------------------------------------------------------------------
// Captives.

TEST_F(CrowdFixture, FirstFrameStandsInPanicOrPlaysTheDesignersState)
{
    // Each line is logged once although two frames have run, so the choice of pose is made once
    // per captive. The sitter takes the other branch and must not get the panic flag on top of its
    // own state.
    EXPECT_EQ(logCount("elseCaptive"), 1);
    EXPECT_TRUE(anim("captive").getBool("PanicStand"));
    EXPECT_EQ(logCount("ifSitter"), 1);
    EXPECT_TRUE(anim("sitter").getBool("Sitting"));
    EXPECT_FALSE(anim("sitter").getBool("PanicStand"));
    EXPECT_EQ(anim("sitter").currentState(), "SitIdle");
}

// The aim is held for 1.5 s and then withdrawn. The further 2 s give a flight that was still
// pending time to show itself, so a null target at the end means OutOfAim() really called it off,
// not just that it was early.
TEST_F(CrowdFixture, AimTakenAwayBeforeTheFlightLeavesTheCaptiveWhereItIs)
{
    const Vec3 start = obj("captive").transform().position();
    captive().StartPanicAfraid();
    EXPECT_TRUE(captive().isTargeted);
    EXPECT_TRUE(anim("captive").getBool("PanicAfraid"));
    runSeconds(1.5);
    captive().OutOfAim();
    EXPECT_FALSE(captive().isTargeted);
    EXPECT_FALSE(anim("captive").getBool("PanicAfraid"));
    runSeconds(2);
    EXPECT_EQ(fleeTarget(), nullptr);
    EXPECT_TRUE(captive().canBeTargeted);
    EXPECT_LT(glm::length(obj("captive").transform().position() - start), 0.05f);
}

TEST_F(CrowdFixture, FlightRunsAtSpeedOneToASafePointAndTheNextOneDiffers)
{
    captive().StartPanicAfraid();
    // Called directly, so the flight starts at once without waiting for the fright to run its
    // course. It ends both panic poses and closes the captive to aiming until it arrives.
    captive().RunToSafePoint();
    EXPECT_FALSE(captive().canBeTargeted);   // the aim no longer frightens it while it runs
    EXPECT_FALSE(captive().isTargeted);
    EXPECT_FALSE(anim("captive").getBool("PanicAfraid"));
    EXPECT_FALSE(anim("captive").getBool("PanicStand"));
    EXPECT_FLOAT_EQ(obj("captive").getComponent<NavAgent>()->speed, 1.0f);
    // The range check must be fatal, because the index is used on safePoints just below.
    const int first = captive().currentSafePoint;
    ASSERT_GE(first, 0);
    ASSERT_LT(first, 3);
    GameObject* refuge = captive().safePoints[static_cast<std::size_t>(first)].get();
    EXPECT_EQ(fleeTarget(), refuge);

    // 8 m at 1 m/s: nowhere near after 4 s, there well before 12 s.
    // (The mover walks a full-length move at 1 m/s.)
    runSeconds(4);
    EXPECT_FALSE(captive().canBeTargeted);
    EXPECT_EQ(logCount("bhai"), 0);
    // Steps frame by frame for at most 8 more seconds, 12 in all, and stops on the frame that logs
    // the arrival. The checks after it therefore see the captive as it is on arriving, open to
    // aiming again.
    for (int i = 0; i < 8 * 60 && logCount("bhai") == 0; ++i) app.frame();
    EXPECT_EQ(logCount("bhai"), 1);
    EXPECT_GE(logCount("han"), 1);
    EXPECT_TRUE(captive().canBeTargeted);
    EXPECT_TRUE(anim("captive").getBool("PanicStand"));
    EXPECT_EQ(fleeTarget(), refuge);   // it stays put, target still set

    // A second flight from the reached refuge must choose another index, otherwise the captive
    // would "flee" to where it already stands.
    captive().RunToSafePoint();
    EXPECT_NE(captive().currentSafePoint, first);
    EXPECT_NE(fleeTarget(), refuge);
}

// No frames run between the calls, so this tests the choice alone and not the walking. Never
// repeating would also be satisfied by 0, 1, 0, 1, so the set checks that all three points come up
// within 60 picks.
TEST_F(CrowdFixture, ConsecutiveFlightsNeverRepeatASafePointAndUseThemAll)
{
    std::set<int> seen;
    int last = captive().currentSafePoint;
    for (int i = 0; i < 60; ++i) {
        captive().RunToSafePoint();
        EXPECT_NE(captive().currentSafePoint, last);
        last = captive().currentSafePoint;
        seen.insert(last);
    }
    EXPECT_EQ(seen.size(), 3u);
}

// With one safe point there is nothing to choose: the target and speed are set but
// currentSafePoint stays -1. An index of -1 therefore does not mean that no flight has begun.
TEST_F(CrowdFixture, OneSafePointKeepsTheIndexAndNoneStaysInPlace)
{
    NPCScript& one = *obj("sitter").getComponent<NPCScript>();
    one.RunToSafePoint();
    EXPECT_EQ(one.currentSafePoint, -1);
    EXPECT_EQ(obj("sitter").getComponent<NavFollower>()->target.get(), &obj("safeEast"));
    EXPECT_FLOAT_EQ(obj("sitter").getComponent<NavAgent>()->speed, 1.0f);

    captive().safePoints.clear();
    // Recorded beforehand because an empty list must leave the speed alone. The flags still change
    // as for a real flight: panic ends and the captive can no longer be targeted, yet no target is
    // set.
    const float speed = obj("captive").getComponent<NavAgent>()->speed;
    captive().StartPanicAfraid();
    captive().RunToSafePoint();
    EXPECT_FALSE(captive().canBeTargeted);
    EXPECT_FALSE(anim("captive").getBool("PanicAfraid"));
    EXPECT_FALSE(anim("captive").getBool("PanicStand"));
    EXPECT_EQ(fleeTarget(), nullptr);
    EXPECT_FLOAT_EQ(obj("captive").getComponent<NavAgent>()->speed, speed);
}

TEST_F(CrowdFixture, MeleeGateLetsOneHitThroughPerFourTenthsOfASecond)
{
    // What the melee check does on a captive's collider.
    auto strike = [&] {
        // The gate belongs to the caller: GetHit() applies damage whenever it is called, so
        // whoever strikes must test canBeHit first and close it with SetCanBeHit() before hitting.
        if (!captive().canBeHit) return;
        captive().SetCanBeHit();
        captive().GetHit(20);
    };
    strike();
    EXPECT_EQ(health("captive").health, 80);
    EXPECT_FALSE(captive().canBeHit);
    // 0.35 s is 21 frames, so the gate is still shut and the second strike is lost. The 6 frames
    // that follow bring it to 0.45 s, past the 0.4 s limit, and the third strike takes 80 down to
    // 60.
    runSeconds(0.35);
    strike();
    EXPECT_EQ(health("captive").health, 80);
    runSeconds(0.1);
    EXPECT_TRUE(captive().canBeHit);
    strike();
    EXPECT_EQ(health("captive").health, 60);
    // Three strikes but two triggers and two blood objects: the blocked one must leave no reaction
    // at all.
    EXPECT_EQ(anim("captive").triggerCount("GetHit"), 2);
    EXPECT_TRUE(exists("blood#2"));
}

TEST_F(CrowdFixture, OverkillStillBleedsAndSoundsThenTheCaptiveDies)
{
    // Taken before the hit, since the blood is placed at a fixed offset from where the captive
    // stood when struck.
    const Vec3 at = obj("captive").transform().position();
    captive().GetHit(150);
    ASSERT_TRUE(exists("blood#1"));
    EXPECT_LT(glm::length(obj("blood#1").transform().position() - (at + Vec3(0.007f, 1.37f, -0.13f))), 1e-4f);
    EXPECT_EQ(sounds("captive"), 1u);
    EXPECT_LE(health("captive").health, 0);
    EXPECT_TRUE(captive().isDead);
    EXPECT_TRUE(anim("captive").getBool("Dead"));
    EXPECT_FALSE(anim("captive").getBool("DeadTease"));
    // Losing the tag, the collider, the follower and the speed takes the body out of play: nothing
    // that looks for the tag or collider finds it, and it cannot go on walking.
    EXPECT_EQ(obj("captive").tag(), "Untagged");
    EXPECT_FALSE(obj("captive").getComponent<NavFollower>()->enabled());
    EXPECT_FLOAT_EQ(obj("captive").getComponent<NavAgent>()->speed, 0.0f);
    EXPECT_FALSE(obj("captive").getComponent<CapsuleCollider>()->enabled());
    EXPECT_FALSE(captive().enabled());
    // Not an innocent: the level goes on.
    EXPECT_FALSE(gm().ended);
    EXPECT_FALSE(obj("failText").activeSelf());
    EXPECT_EQ(gm().enemiesDefeated, 0);
}

TEST_F(CrowdFixture, AnInnocentAtZeroHealthDiesWithoutBloodAndFailsTheLevel)
{
    // The sitter starts with 0 health, so the hit draws no blood or sound and health stays at 0
    // instead of dropping to -50, but the death steps still run. IsTaser_Dead swaps the "Dead"
    // pose for "DeadTease".
    NPCScript& sitter = *obj("sitter").getComponent<NPCScript>();
    sitter.IsTaser_Dead = true;
    sitter.GetHit(50);
    EXPECT_FALSE(exists("blood#1"));
    EXPECT_EQ(sounds("sitter"), 0u);
    EXPECT_EQ(health("sitter").health, 0);
    EXPECT_TRUE(sitter.isDead);
    EXPECT_FALSE(anim("sitter").getBool("Sitting"));   // cleared on every hit
    EXPECT_TRUE(anim("sitter").getBool("DeadTease"));
    EXPECT_FALSE(anim("sitter").getBool("Dead"));
    EXPECT_TRUE(gm().ended);
    EXPECT_TRUE(obj("failText").activeSelf());
    // The text shows at once but the panel comes about 2 s later: after 114 frames it is still
    // hidden, after 126 it is up.
    runSeconds(1.9);
    EXPECT_FALSE(obj("failPanel").activeSelf());
    runSeconds(0.2);
    EXPECT_TRUE(obj("failPanel").activeSelf());
}

// One row sets the same mode and count on all three kinds of reveal: instantiated object, enabled
// object and arrow. They must agree on whether the condition holds.
struct ConditionCase {
    NPCScript::EnableAfter mode;
    int count;
    int enemiesDefeated;   // of a level total of 3
    bool holds;
};

TEST_F(CrowdFixture, DeathRevealsObjectsByTheirConditions)
{
    using E = NPCScript::EnableAfter;
    // NumberOfEnemies needs an exact match: a count of 2 holds at 2 defeated but not at 1 or 3.
    // AllEnemiesKilled compares with the level total of 3 and ignores the count, as the rows with
    // counts 0 and 3 show.
    const ConditionCase cases[] = {
        {E::ThisEnemyKilled, 0, 0, true},
        {E::NumberOfEnemies, 2, 2, true},
        {E::NumberOfEnemies, 2, 1, false},
        {E::NumberOfEnemies, 2, 3, false},
        {E::AllEnemiesKilled, 0, 3, true},
        {E::AllEnemiesKilled, 3, 2, false},
        {static_cast<E>(5), 0, 0, false},   // a number that names no mode never holds
    };
    for (const ConditionCase& c : cases) {
        // Each row gets its own world because reveals happen only on a captive's first death, and
        // a revealed object would stay active and moved for the next row.
        App local{makeRegistry(), options()};
        installEngineSystems(local);
        SceneLoadResult r = loadSceneFile(local, std::string(DT_SOURCE_DIR) + "/tests/game/crowd/crowd.json", 1);
        ASSERT_TRUE(r.scene);
        local.setScene(std::move(r.scene));
        local.runFrames(2);
        GameObject& who = *local.findById("captive");
        // An off-origin position makes the reveal point tell: it must follow the captive and
        // cannot match by chance.
        who.transform().localPosition = Vec3(1, 0, 2);
        NPCScript& npc = *who.getComponent<NPCScript>();
        local.findById("gm")->getComponent<GameManager>()->enemiesDefeated = c.enemiesDefeated;
        npc.instantiateObject = {local.findById("revealA")};
        npc.instantiateAfter = {c.mode};
        npc.numberOfEnemies1 = {c.count};
        npc.enableObject = {local.findById("showA")};
        npc.enableAfter = {c.mode};
        npc.numberOfEnemies2 = {c.count};
        npc.updateArrow = true;
        npc.updateAfter = c.mode;
        npc.numberOfEnemies3 = c.count;
        // Every list must be filled before this blow, as the conditions are evaluated during the
        // death it causes.
        npc.GetHit(1000);

        const std::string what = "mode " + std::to_string(static_cast<int>(c.mode)) + " count " +
                                 std::to_string(c.count) + " defeated " + std::to_string(c.enemiesDefeated);
        GameObject& revealed = *local.findById("revealA");
        GameObject& shown = *local.findById("showA");
        EXPECT_EQ(revealed.activeSelf(), c.holds) << what;
        EXPECT_EQ(shown.activeSelf(), c.holds) << what;
        // An instantiated object is moved to one unit above the captive, (1, 0, 2) giving (1, 1,
        // 2). If the condition fails it stays at its scene position. An enabled object is only
        // switched on and never moved.
        const Vec3 expectAt = c.holds ? Vec3(1, 1, 2) : Vec3(20, 0, 20);
        EXPECT_LT(glm::length(revealed.transform().localPosition - expectAt), 1e-5f) << what;
        EXPECT_LT(glm::length(shown.transform().localPosition - Vec3(-20, 0, 20)), 1e-5f) << what;
        EXPECT_EQ(local.findById("arrow")->getComponent<LookAt>()->currentTargetNumber, c.holds ? 1 : 0) << what;
        EXPECT_EQ(local.findById("arrow2D")->getComponent<LookAt2D>()->currentTargetNumber, c.holds ? 1 : 0) << what;
    }
}

TEST_F(CrowdFixture, TheFirstDeathBlockRunsOnceAndShorterListsRevealNothing)
{
    // The lists are matched by index, so an object whose mode or count entry is missing stays
    // hidden, while index 0, which has all it needs, is still revealed.
    captive().instantiateObject = {&obj("revealA"), &obj("revealB")};
    captive().instantiateAfter = {NPCScript::EnableAfter::ThisEnemyKilled};   // revealB has no condition
    captive().enableObject = {&obj("showA"), &obj("showB")};
    captive().enableAfter = {NPCScript::EnableAfter::ThisEnemyKilled, NPCScript::EnableAfter::NumberOfEnemies};
    captive().numberOfEnemies2 = {0};   // showB's count is missing
    captive().updateArrow = true;
    captive().GetHit(100);
    EXPECT_TRUE(obj("revealA").activeSelf());
    EXPECT_FALSE(obj("revealB").activeSelf());
    EXPECT_TRUE(obj("showA").activeSelf());
    EXPECT_FALSE(obj("showB").activeSelf());
    EXPECT_EQ(obj("arrow").getComponent<LookAt>()->currentTargetNumber, 1);

    // Switched off again so that a second run of the reveal block would show up as the object
    // coming back. The arrow staying at 1 checks the same for its step.
    obj("revealA").setActive(false);
    captive().GetHit(100);   // dead already: the death steps again, the first-death block not
    EXPECT_FALSE(obj("revealA").activeSelf());
    EXPECT_EQ(obj("arrow").getComponent<LookAt>()->currentTargetNumber, 1);
    EXPECT_FALSE(exists("blood#2"));
    EXPECT_EQ(anim("captive").triggerCount("GetHit"), 2);
}

// A car body tagged "PlayerCar" touching the captive at a given speed going into the step; the
// car's velocity read afterwards (stopped by the captive) does not count.
TEST_F(CrowdFixture, TheCarRunsACaptiveOverOnlyAboveSpeedTwo)
{
    // The contacts are handed to onCollisionEnter() directly and no frame runs, so the speeds are
    // exact and the physics step cannot alter them.
    GameObject* car = app.createObject("Car");
    auto* body = car->addComponent<Body>();
    body->useGravity = false;
    GameObject* bumper = app.createObject("Bumper", car);
    auto* box = bumper->addComponent<BoxCollider>();
    struct Case {
        const char* carTag;
        const char* bumperTag;
        Vec3 into;
        bool kills;
    };
    // Speed is the length of the whole vector and must exceed 2: (1.2, 0, 1.6) gives the root of
    // 1.44 + 2.56, which is 2, and does not kill. Either the car's tag or that of the struck
    // collider is enough.
    const Case cases[] = {
        {"PlayerCar", "Untagged", {0, 0, 2.0f}, false},
        {"PlayerCar", "Untagged", {1.2f, 0, 1.6f}, false},   // also exactly 2
        {"Car", "Untagged", {0, 0, 5.0f}, false},
        {"PlayerCar", "Untagged", {0, 0, 2.001f}, true},
        {"Untagged", "PlayerCar", {0, 0, 3.0f}, true},       // the struck collider's own tag counts too
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.carTag << "/" << k.bumperTag << " at " << glm::length(k.into));
        car->setTag(k.carTag);
        bumper->setTag(k.bumperTag);
        // Restored for each row, as all rows share one captive and a kill leaves 100 - 1000 =
        // -900. The last row strikes one that is already dead and must still take the damage.
        health("captive").health = 100;
        // Zero here and a real speed in otherVelocity: a handler that read the body instead would
        // see a standing car and never kill.
        body->velocity = Vec3(0.0f);   // what it reads after the step
        Collision c;
        c.collider = box;
        c.gameObject = car;
        c.body = body;
        c.otherVelocity = k.into;
        captive().onCollisionEnter(c);
        EXPECT_EQ(health("captive").health, k.kills ? 100 - 1000 : 100);
    }
    // Tag and speed would both qualify, so the absence of a body is the one thing that decides
    // this case.
    Collision noBody;   // a static collider tagged "PlayerCar" is no car
    noBody.collider = box;
    noBody.gameObject = bumper;
    noBody.otherVelocity = Vec3(0, 0, 9.0f);
    health("captive").health = 100;
    captive().onCollisionEnter(noBody);
    EXPECT_EQ(health("captive").health, 100);
}

// The car slows as it strikes; the captive dies all the same, whatever body it has.
TEST(CrowdRunOver, ACarDrivenIntoTheCaptiveKillsItWithAnyBodyOrNone)
{
    // Unlike the hand-made contacts above, this goes through the physics step, where the kind of
    // body on the captive decides how the contact comes about. Dynamic is the scene's captive left
    // as loaded.
    enum class Captive { Dynamic, Kinematic, NoBody };
    for (Captive kind : {Captive::Dynamic, Captive::Kinematic, Captive::NoBody}) {
        SCOPED_TRACE(static_cast<int>(kind));
        App app{makeRegistry(), options()};
        ASSERT_TRUE(openFixtureScene(app, "tests/game/crowd/crowd.json"));
        app.runFrames(2);
        GameObject* captive = app.findById("captive");
        ASSERT_NE(captive, nullptr);
        if (kind == Captive::Kinematic) captive->getComponent<Body>()->kinematic = true;
        if (kind == Captive::NoBody) app.destroy(captive->getComponent<Body>());
        GameObject* car = app.createObject("Car");
        car->setTag("PlayerCar");
        // The box is 1.8 wide, so its leading face starts at x = -2.1. In 60 frames at 5 m/s it
        // would travel 5 m unhindered, enough to cross the origin. Without gravity or rotation it
        // stays level on its line.
        car->transform().setPosition(Vec3(-3, 0.8f, 0));
        auto* body = car->addComponent<Body>();
        body->mass = 1500;
        body->useGravity = false;
        body->freezeRotation = true;
        car->addComponent<BoxCollider>()->size = Vec3(1.8f, 1.4f, 4);
        body->velocity = Vec3(5, 0, 0);
        app.runFrames(60);
        EXPECT_TRUE(captive->getComponent<NPCScript>()->isDead);
        EXPECT_NE(app.findById("blood#1"), nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Ambient pedestrians.

TEST_F(CrowdFixture, APathWalkerWalksItsNodesInALoop)
{
    // currentNode is the node being walked to. 7 s at 1.5 m/s is 10.5 m, past the first node at 8
    // m; 12 s is 18 m, past the second at 16 m, so the index wraps to 0 with the walker about 2 m
    // into the way back.
    PathWalker& w = *obj("walker").getComponent<PathWalker>();
    EXPECT_EQ(w.currentNode, 0);
    runSeconds(7);   // 8 m to the first node at 1.5 m/s
    EXPECT_EQ(w.currentNode, 1);
    runSeconds(5);   // 8 m on to the second, then back towards the first
    EXPECT_EQ(w.currentNode, 0);
    const Vec3 p = obj("walker").transform().position();
    runSeconds(0.5);
    const Vec3 q = obj("walker").transform().position();
    EXPECT_NEAR(p.z, 4.0f, 0.2f);
    EXPECT_NEAR(q.x - p.x, -0.75f, 0.1f);   // on the way back at 1.5 m/s

    // Frozen out of its zone (or ducking), it stands.
    obj("walker").getComponent<Body>()->kinematic = true;
    // A walker that ignored the kinematic flag would cover 1.5 m in this second.
    runSeconds(1);
    EXPECT_LT(glm::length(obj("walker").transform().position() - q), 0.02f);
}

TEST_F(CrowdFixture, OnDeathStripsThePedestrianOnceAndFailsTheLevelOnce)
{
    runSeconds(1);
    GameObject& walker = obj("walker");
    const Vec3 at = walker.transform().position();
    NPCScript2& npc = *walker.getComponent<NPCScript2>();
    // Fetched before OnDeath() because the component is removed by the next frame. Within this
    // frame the pointer is still valid, which lets the test see that the body was frozen first.
    Body* body = walker.getComponent<Body>();   // lives until the end of the frame
    npc.OnDeath();
    EXPECT_TRUE(npc.isDead);
    EXPECT_TRUE(anim("walker").getBool("Dead"));
    EXPECT_TRUE(body->kinematic);
    EXPECT_TRUE(gm().ended);
    ASSERT_TRUE(exists("blood#1"));
    EXPECT_LT(glm::length(obj("blood#1").transform().position() - (at + Vec3(0.007f, 1.37f, -0.13f))), 1e-4f);
    EXPECT_EQ(sounds("walker"), 1u);

    // Removal takes effect with the frame. Walking and collision go first, while audio, animator
    // and script stay so that the death sound and pose can play out.
    app.frame();
    EXPECT_EQ(walker.getComponent<PathWalker>(), nullptr);
    EXPECT_EQ(walker.getComponent<Body>(), nullptr);
    EXPECT_EQ(walker.getComponent<CapsuleCollider>(), nullptr);
    EXPECT_NE(walker.getComponent<AudioSource>(), nullptr);
    EXPECT_NE(walker.getComponent<Animator>(), nullptr);
    ASSERT_NE(walker.getComponent<NPCScript2>(), nullptr);

    // A second death changes nothing: no blood, no sound, no new failure.
    gm().ended = false;
    // The flag was cleared so that a second failure would be visible. The isDead guard must stop
    // the whole method, not just the blood.
    walker.getComponent<NPCScript2>()->OnDeath();
    EXPECT_FALSE(exists("blood#2"));
    EXPECT_EQ(sounds("walker"), 1u);
    EXPECT_FALSE(gm().ended);

    // The remaining components go about 2 s after death: still there after 1.8 s, gone by 2.1 s.
    // The object itself stays, so its transform can still be read afterwards.
    runSeconds(1.8);
    EXPECT_NE(walker.getComponent<NPCScript2>(), nullptr);
    runSeconds(0.3);
    EXPECT_EQ(walker.getComponent<AudioSource>(), nullptr);
    EXPECT_EQ(walker.getComponent<Animator>(), nullptr);
    EXPECT_EQ(walker.getComponent<NPCScript2>(), nullptr);
    // The body stays where it fell.
    EXPECT_LT(glm::length(walker.transform().position() - at), 0.05f);
}

TEST_F(CrowdFixture, AStunGunDeathPosesDeadTeaseAndAPlainPedestrianFailsNothing)
{
    // Three independent switches: IsTaser_Dead picks the pose, failedcall decides whether the
    // death fails the level, and an empty getHitAudio list means no sound is played.
    NPCScript2& npc = *obj("walker").getComponent<NPCScript2>();
    npc.IsTaser_Dead = true;
    npc.failedcall = false;
    npc.getHitAudio.clear();
    npc.OnDeath();
    EXPECT_TRUE(anim("walker").getBool("DeadTease"));
    EXPECT_FALSE(anim("walker").getBool("Dead"));
    EXPECT_FALSE(gm().ended);
    EXPECT_EQ(sounds("walker"), 0u);
}

// ---------------------------------------------------------------------------------------------
// Pedestrian zones.

TEST_F(CrowdFixture, LeavingOneOfTwoOverlappingZonesSendsThePedestrianToSleep)
{
    GameObject& zoner = obj("zoner");
    auto awake = [&] {
        return zoner.getComponent<Animator>()->enabled() && !zoner.getComponent<Body>()->kinematic &&
               obj("zonerTops").activeSelf() && obj("zonerHair").activeSelf();
    };
    // Not simply the opposite of awake(): every part must be off. A half-switched pedestrian
    // satisfies neither check and fails the test both ways.
    auto asleep = [&] {
        return !zoner.getComponent<Animator>()->enabled() && zoner.getComponent<Body>()->kinematic &&
               !obj("zonerTops").activeSelf() && !obj("zonerHair").activeSelf();
    };
    // Stands it at x for a few frames. (A sleeping body moved by hand reads the jump as its velocity,
    // which it would keep once awake.)
    auto moveTo = [&](float x) {
        // Clearing the velocity after each frame removes what the jump left behind, and the last
        // placement and frame then settle the zone contacts at x. The body is looked up each time
        // and may be absent.
        for (int i = 0; i < 3; ++i) {
            zoner.transform().setPosition(Vec3(x, 0, 0));
            app.frame();
            if (Body* b = zoner.getComponent<Body>()) b->velocity = Vec3(0.0f);
        }
        zoner.transform().setPosition(Vec3(x, 0, 0));
        app.frame();
    };
    moveTo(28);   // inside A only
    EXPECT_TRUE(awake());
    moveTo(31.5f);   // inside both
    EXPECT_TRUE(awake());
    // Zones keep no count of how many hold the pedestrian: leaving A puts it to sleep although it
    // is still inside B, and nothing wakes it until it enters a zone again.
    moveTo(34.5f);   // left A, still inside B
    EXPECT_TRUE(asleep());
    EXPECT_TRUE(obj("zonerBag").activeSelf());   // only the listed parts switch
    moveTo(50);
    EXPECT_TRUE(asleep());

    // Other tags are ignored.
    GameObject& crate = obj("crate");
    // x = 30 lies between 28 and 31.5, both inside A, so the crate is in the zone and only its tag
    // keeps it from being woken.
    crate.transform().setPosition(Vec3(30, 0, 0));
    app.runFrames(3);
    EXPECT_FALSE(crate.getComponent<Animator>()->enabled());
    EXPECT_TRUE(crate.getComponent<Body>()->kinematic);
    EXPECT_FALSE(obj("crateTops").activeSelf());
}

} // namespace
} // namespace dt
