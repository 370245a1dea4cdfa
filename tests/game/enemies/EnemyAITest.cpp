#include "tests/game/FixtureScene.h"
#include "app/ComponentList.h"
#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/enemies/EnemyAI.h"
#include "game/hud/LookAt.h"
#include "game/level/GameManager.h"
#include "game/player/HealthManager.h"
#include "game/player/HitCheck.h"
#include "game/player/WeaponManagerScript.h"
#include "platform/Ragdoll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace dt {
namespace {

AppOptions options()
{
    AppOptions o;
    o.keepTrace = true;
    o.seed = 5;
    o.fps = 50;   // one physics step a frame
    return o;
}

// tests/game/enemies/enemies.json: the player at the origin; e1 detected 4 m away and chasing,
// with one entry of every death reaction; e2, e3, e4 waiting far off (animplay "", "Sitting",
// absent); an armed gunner always in range. The level completes on 3 defeated enemies.
class EnemyFixture : public ::testing::Test {
protected:
    App app{makeRegistry(), options()};

    void SetUp() override
    {
        ASSERT_TRUE(openFixtureScene(app, "tests/game/enemies/enemies.json"));
        app.runFrames(1);
    }

    GameObject& obj(const char* id)
    {
        GameObject* o = app.findById(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    EnemyAI& ai(const char* id) { return *obj(id).getComponent<EnemyAI>(); }
    Animator& animator(const char* id) { return *obj(id).getComponent<Animator>(); }
    HealthManager& health(const char* id) { return *obj(id).getComponent<HealthManager>(); }
    GameManager& gm() { return *obj("gm").getComponent<GameManager>(); }
    std::size_t sounds(const char* id) { return obj(id).getComponent<AudioSource>()->played().size(); }
    bool exists(const char* id) { return app.findById(id) != nullptr; }
    long logCount(const std::string& line)
    {
        const auto lines = app.trace().logLines();
        return std::count(lines.begin(), lines.end(), line);
    }
    void runSeconds(double s) { app.runFrames(static_cast<int>(s * 50 + 0.5)); }
    // Steps until e1 stands within reach of the player; false if it never gets there.
    bool untilStance(bool on, int maxSteps = 500)
    {
        for (int i = 0; i < maxSteps; ++i) {
            if (animator("e1").getBool("FightStance") == on) return true;
            app.frame();
        }
        return false;
    }
};

TEST_F(EnemyFixture, TwoHitsKillAndTheDeathSequenceRunsOnce)
{
    EnemyAI& e = ai("e1");
    e.hitting = true;
    e.GetHit(50);
    EXPECT_EQ(health("e1").health, 50);
    EXPECT_TRUE(exists("blood#1"));
    EXPECT_EQ(sounds("e1"), 1u);
    EXPECT_FALSE(e.hitting);
    EXPECT_EQ(animator("e1").triggerCount("GetHit"), 1);
    EXPECT_FALSE(e.isDead);
    EXPECT_EQ(obj("e1").tag(), "Enemy");

    e.GetHit(50);
    EXPECT_EQ(health("e1").health, 0);
    EXPECT_TRUE(exists("blood#2"));   // the killing blow still bleeds and sounds
    EXPECT_EQ(sounds("e1"), 2u);
    EXPECT_TRUE(e.isDead);
    EXPECT_EQ(obj("e1").tag(), "Untagged");
    EXPECT_EQ(gm().enemiesDefeated, 1);
    EXPECT_TRUE(animator("e1").getBool("Dead"));
    EXPECT_FALSE(animator("e1").getBool("DeadTease"));
    EXPECT_FALSE(obj("e1Arm").getComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(obj("e1Arm").getComponent<HitCheck>()->enabled());
    EXPECT_FALSE(obj("e1").getComponent<NavFollower>()->enabled());
    EXPECT_EQ(obj("e1").getComponent<NavAgent>()->speed, 0.0f);
    EXPECT_FALSE(obj("e1").getComponent<CapsuleCollider>()->enabled());
    EXPECT_FALSE(e.enabled());
    EXPECT_FALSE(obj("e1").getComponent<Ragdoll>()->ragdolled());

    // The reactions of this first death.
    EXPECT_TRUE(obj("shown").activeSelf());
    const Vec3 shownAt = obj("shown").transform().localPosition;
    const Vec3 expectedAt = obj("e1").transform().localPosition + Vec3(0, 1, 0);
    EXPECT_NEAR(glm::length(shownAt - expectedAt), 0.0f, 1e-5f);
    EXPECT_FALSE(obj("e1At2").activeSelf());   // one defeated, not two
    EXPECT_FALSE(obj("never").activeSelf());
    EXPECT_TRUE(obj("hideAtAll").activeSelf());   // not all three yet
    EXPECT_EQ(obj("arrow3d").getComponent<LookAt>()->currentTargetNumber, 1);
    EXPECT_EQ(obj("arrowFlat").getComponent<LookAt2D>()->currentTargetNumber, 1);
    EXPECT_EQ(obj("e3").getComponent<NavFollower>()->target.get(), &obj("player"));
    EXPECT_FALSE(animator("e3").getBool("StartingAction"));
    EXPECT_TRUE(ai("e4").playerDetected);   // "AlertEnemies" sent to the game manager

    // A bullet into the body: no damage, no blood, no second count or reactions.
    e.GetHit(50);
    EXPECT_EQ(health("e1").health, 0);
    EXPECT_FALSE(exists("blood#3"));
    EXPECT_EQ(sounds("e1"), 2u);
    EXPECT_EQ(gm().enemiesDefeated, 1);
    EXPECT_TRUE(obj("arrow3d").activeSelf());   // a second increment at the last target would hide it
    EXPECT_EQ(obj("arrow3d").getComponent<LookAt>()->currentTargetNumber, 1);

    // Inactive 6 s after the lethal hit.
    runSeconds(5.9);
    EXPECT_TRUE(obj("e1").activeSelf());
    runSeconds(0.2);
    EXPECT_FALSE(obj("e1").activeSelf());
}

TEST_F(EnemyFixture, AStunGunKillShowsDeadTease)
{
    EnemyAI& e = ai("e1");
    e.IsTaser_Dead = true;
    e.GetHit(100);
    EXPECT_TRUE(animator("e1").getBool("DeadTease"));
    EXPECT_FALSE(animator("e1").getBool("Dead"));
}

TEST_F(EnemyFixture, ACarKillRagdollsAndStripsThePartsUnderTheHipsAfterThreeSeconds)
{
    EnemyAI& e = ai("e1");
    const float hipsY = obj("e1Hips").transform().position().y;
    e.hitbycar = true;
    e.GetHit(1000);
    EXPECT_TRUE(e.isDead);
    EXPECT_FALSE(animator("e1").getBool("Dead"));
    EXPECT_FALSE(animator("e1").getBool("DeadTease"));
    EXPECT_TRUE(obj("e1").getComponent<Ragdoll>()->ragdolled());
    EXPECT_FALSE(animator("e1").enabled());
    EXPECT_FALSE(obj("e1Hips").getComponent<Body>()->kinematic);
    EXPECT_FALSE(obj("e1Spine").getComponent<Body>()->kinematic);
    EXPECT_TRUE(obj("e1").getComponent<Body>()->kinematic);   // the capsule's body is no part

    runSeconds(2.9);
    EXPECT_LT(obj("e1Hips").transform().position().y, hipsY);   // falling under physics
    EXPECT_NE(obj("e1Hips").getComponent<Body>(), nullptr);
    EXPECT_NE(obj("e1Spine").getComponent<Joint>(), nullptr);

    runSeconds(0.2);
    for (const char* part : {"e1Hips", "e1Spine"}) {
        SCOPED_TRACE(part);
        EXPECT_EQ(obj(part).getComponent<Body>(), nullptr);
        EXPECT_EQ(obj(part).getComponent<Joint>(), nullptr);
        ASSERT_NE(obj(part).getComponent<BoxCollider>(), nullptr);
        EXPECT_FALSE(obj(part).getComponent<BoxCollider>()->enabled());
    }
    EXPECT_TRUE(obj("e1Arm").getComponent<BoxCollider>() != nullptr);   // outside the hips: left alone
    // The frozen body stays put until the enemy goes.
    const Vec3 frozen = obj("e1Hips").transform().position();
    runSeconds(2.8);
    EXPECT_TRUE(obj("e1").activeSelf());
    EXPECT_NEAR(glm::length(obj("e1Hips").transform().position() - frozen), 0.0f, 1e-5f);
    runSeconds(0.2);
    EXPECT_FALSE(obj("e1").activeSelf());
}

TEST_F(EnemyFixture, TheThirdCountedDeathCompletesTheLevelAndTheFourthDoesNot)
{
    ai("e2").GetHit(1000);
    ai("e3").GetHit(1000);
    EXPECT_EQ(logCount("LevelCompleeeeete"), 0);
    EXPECT_TRUE(obj("hideAtAll").activeSelf());
    ai("e1").GetHit(1000);
    EXPECT_EQ(gm().enemiesDefeated, 3);
    EXPECT_EQ(logCount("LevelCompleeeeete"), 1);
    EXPECT_FALSE(obj("hideAtAll").activeSelf());   // e1's all-killed entry
    EXPECT_FALSE(obj("never").activeSelf());       // mode 5, even at the last death
    runSeconds(1.9);
    EXPECT_FALSE(obj("completePanel").activeSelf());
    runSeconds(0.2);
    EXPECT_TRUE(obj("completePanel").activeSelf());

    // Were the fourth death to ask again, a level still running would end now.
    gm().ended = false;
    ai("e4").GetHit(1000);
    EXPECT_EQ(gm().enemiesDefeated, 4);
    EXPECT_EQ(logCount("LevelCompleeeeete"), 1);
    EXPECT_FALSE(gm().ended);
}

TEST_F(EnemyFixture, WithoutAGameManagerOnlyTheTallyAndTheEntriesThatReadItAreSkipped)
{
    // With the game manager's counts at 1 of 2, this death would fire every entry but mode 5.
    gm().enemiesDefeated = 1;
    gm().levelEnemies = 2;
    ai("e1").gameManager = nullptr;
    ai("e1").GetHit(1000);
    struct Row {
        const char* object;
        bool active;
    };
    const Row rows[] = {
        {"shown", true},       // shown at this death (mode 0)
        {"e1At2", false},      // count 2 (mode 1): no count to compare
        {"never", false},      // mode 5
        {"hideAtAll", true},   // all killed (mode -1): no total to compare
    };
    for (const Row& r : rows) EXPECT_EQ(obj(r.object).activeSelf(), r.active) << r.object;
    EXPECT_EQ(obj("e3").getComponent<NavFollower>()->target.get(), &obj("player"));   // run-or-attack, mode 0
    EXPECT_FALSE(animator("e3").getBool("StartingAction"));
    // The tally, the completion, the arrows and the messages are the game manager's.
    EXPECT_EQ(gm().enemiesDefeated, 1);
    EXPECT_FALSE(gm().ended);
    EXPECT_EQ(obj("arrow3d").getComponent<LookAt>()->currentTargetNumber, 0);
    EXPECT_FALSE(ai("e4").playerDetected);
    // The rest of the death goes on as ever.
    EXPECT_TRUE(ai("e1").isDead);
    EXPECT_TRUE(animator("e1").getBool("Dead"));
}

struct CountCase {
    const char* first;
    const char* second;
    const char* fires;   // the entry of the enemy that dies second
    const char* stays;
};

class CountOfTwo : public EnemyFixture, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountOfTwo, FiresOnTheSecondDeathWhicheverEnemyDies)
{
    const CountCase c = GetParam();
    ai(c.first).GetHit(1000);
    EXPECT_FALSE(obj(c.fires).activeSelf());
    EXPECT_FALSE(obj(c.stays).activeSelf());
    ai(c.second).GetHit(1000);
    EXPECT_TRUE(obj(c.fires).activeSelf());
    EXPECT_FALSE(obj(c.stays).activeSelf());
    EXPECT_FALSE(obj("never").activeSelf());
}

INSTANTIATE_TEST_SUITE_P(EnemyAI, CountOfTwo,
                         ::testing::Values(CountCase{"e1", "e2", "e2At2", "e1At2"}, CountCase{"e2", "e1", "e1At2", "e2At2"}),
                         [](const ::testing::TestParamInfo<CountCase>& info) {
                             return std::string(info.param.first) + "Then" + info.param.second;
                         });

TEST_F(EnemyFixture, AnArmedEnemyFiresBurstsOfThreeThenTwoEveryFiveSeconds)
{
    Animator& a = animator("gunner");
    ASSERT_EQ(a.triggerCount("Fire"), 0);
    ai("gunner").playerDetected = true;
    std::vector<int> shots;   // the step of each "Fire"
    for (int step = 0, seen = 0; step < 50 * 16; ++step) {
        app.frame();
        for (; seen < a.triggerCount("Fire"); ++seen) shots.push_back(step);
    }
    ASSERT_EQ(shots.size(), 9u);   // 3, 2, 2, 2 in 16 s
    EXPECT_EQ(shots[0], 0);          // at the first step in range
    EXPECT_EQ(shots[1] - shots[0], 1);
    EXPECT_EQ(shots[2] - shots[1], 1);
    // Silence until 5 s (250 steps) after the second shot: the count comes back after that frame's
    // physics step, so the next step fires. Then two more.
    EXPECT_EQ(shots[3] - shots[1], 251);
    EXPECT_EQ(shots[4] - shots[3], 1);
    EXPECT_EQ(shots[5] - shots[3], 251);
    EXPECT_EQ(shots[6] - shots[5], 1);
    EXPECT_EQ(ai("gunner").bulletsPerBurst, shots.size() % 2 == 1 ? 0 : 1);
    // It faces the player while it fights.
    const Vec3 toPlayer = glm::normalize(obj("player").transform().position() - obj("gunner").transform().position());
    EXPECT_GT(glm::dot(obj("gunner").transform().forward(), toPlayer), 0.99f);
    EXPECT_FALSE(a.getBool("FightStance"));   // no punching stance for a gun
}

TEST_F(EnemyFixture, AnArmedEnemyHoldsFireWhileItsWeaponDoesNotSeeTheTarget)
{
    WeaponManagerScript* weapon = obj("gunner").getComponent<WeaponManagerScript>();
    weapon->lookingAtEnemy = false;
    ai("gunner").playerDetected = true;
    const int before = animator("gunner").triggerCount("Fire");
    const int burst = ai("gunner").bulletsPerBurst;
    runSeconds(2);
    EXPECT_EQ(animator("gunner").triggerCount("Fire"), before);
    EXPECT_EQ(ai("gunner").bulletsPerBurst, burst);
    weapon->lookingAtEnemy = true;
    app.frame();
    EXPECT_EQ(animator("gunner").triggerCount("Fire"), before + 1);
}

TEST_F(EnemyFixture, LosingAndRegainingReachNeverStartsASecondPunchCycle)
{
    Animator& a = animator("e1");
    ASSERT_TRUE(untilStance(true));
    EXPECT_TRUE(ai("e1").inFightingStance);
    EXPECT_TRUE(ai("e1").isRunning("StartPunching"));
    const double stanceAt = app.time().time();

    // The player steps away and back twice within the first punch's wait.
    for (int i = 0; i < 2; ++i) {
        obj("player").transform().setPosition(Vec3(0, 0, -10));
        ASSERT_TRUE(untilStance(false, 20));
        obj("player").transform().setPosition(Vec3(0, 0, 0));
        ASSERT_TRUE(untilStance(true, 20));
    }
    EXPECT_EQ(a.triggerCount("Punch"), 0);
    // One cycle: "Punch" 3 s after the stance was first taken, "HitStick" 3 s later, "Punch" again at 9 s.
    runSeconds(stanceAt + 3.1 - app.time().time());
    EXPECT_EQ(a.triggerCount("Punch"), 1);
    EXPECT_EQ(a.triggerCount("HitStick"), 0);
    runSeconds(3.0);
    EXPECT_EQ(a.triggerCount("HitStick"), 1);
    runSeconds(3.0);
    EXPECT_EQ(a.triggerCount("Punch"), 2);
    EXPECT_EQ(a.triggerCount("HitStick"), 1);
}

TEST_F(EnemyFixture, ThePunchCycleStopsOnceThePlayerHasNoHealthLeft)
{
    Animator& a = animator("e1");
    ASSERT_TRUE(untilStance(true));
    runSeconds(4);
    EXPECT_EQ(a.triggerCount("Punch"), 1);
    health("player").health = 0;
    runSeconds(2.2);   // the "HitStick" of this cycle still comes
    EXPECT_EQ(a.triggerCount("HitStick"), 1);
    EXPECT_FALSE(ai("e1").isRunning("StartPunching"));
    runSeconds(7);
    EXPECT_EQ(a.triggerCount("Punch"), 1);
    EXPECT_EQ(a.triggerCount("HitStick"), 1);
}

TEST_F(EnemyFixture, TheStartingActionIsSetForAnyGivenNameEvenAnEmptyOne)
{
    // e2: "" plays nothing but sets the bool; e3: a state; e4: absent, neither.
    EXPECT_TRUE(animator("e2").getBool("StartingAction"));
    EXPECT_EQ(animator("e2").currentState(), "Idle");
    EXPECT_TRUE(animator("e3").getBool("StartingAction"));
    EXPECT_EQ(animator("e3").currentState(), "Sitting");
    EXPECT_FALSE(animator("e4").getBool("StartingAction"));
    EXPECT_EQ(animator("e4").currentState(), "Idle");
    EXPECT_FALSE(ai("e4").hasAnimplay());

    // Waiting enemies whose agents stand at their (absent) destination do nothing per step.
    runSeconds(4);
    for (const char* id : {"e2", "e3", "e4"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(ai(id).inFightingStance);
        EXPECT_FALSE(animator(id).getBool("FightStance"));
        EXPECT_EQ(animator(id).triggerCount("Punch"), 0);
    }
}

TEST_F(EnemyFixture, AnyHitAlertsAWaitingEnemyAndSendsItAfterThePlayer)
{
    animator("e3").setBool("Talking", true);
    ai("e3").GetHit(10);
    EXPECT_TRUE(ai("e3").playerDetected);
    EXPECT_EQ(obj("e3").getComponent<NavFollower>()->target.get(), &obj("player"));
    EXPECT_FALSE(animator("e3").getBool("StartingAction"));
    EXPECT_FALSE(animator("e3").getBool("Talking"));
    EXPECT_EQ(health("e3").health, 90);
}

TEST_F(EnemyFixture, TheHitGateAndThePunchWindowCloseOnTime)
{
    EnemyAI& e = ai("e1");
    e.SetCanBeHit();
    EXPECT_FALSE(e.canBeHit);
    runSeconds(0.36);
    EXPECT_FALSE(e.canBeHit);
    runSeconds(0.06);
    EXPECT_TRUE(e.canBeHit);

    e.SetHittingTrue();
    EXPECT_TRUE(e.hitting);
    EXPECT_EQ(logCount("SetHitting"), 1);
    runSeconds(1.46);
    EXPECT_TRUE(e.hitting);
    runSeconds(0.06);
    EXPECT_FALSE(e.hitting);
}

TEST_F(EnemyFixture, TheSelfRepeatingHitTakesFiftyEveryFourSecondsUntilDead)
{
    ASSERT_TRUE(ai("e2").startRoutine("StartGettingHit"));
    runSeconds(3.9);
    EXPECT_EQ(animator("e2").triggerCount("GetHit"), 0);
    runSeconds(0.2);
    EXPECT_EQ(animator("e2").triggerCount("GetHit"), 1);
    EXPECT_EQ(health("e2").health, 50);
    EXPECT_FALSE(animator("e2").getBool("Dead"));
    runSeconds(8);
    EXPECT_EQ(animator("e2").triggerCount("GetHit"), 3);
    EXPECT_EQ(health("e2").health, 0);   // never below: only taken while above 0
    EXPECT_TRUE(animator("e2").getBool("Dead"));
    EXPECT_FALSE(ai("e2").isDead);       // it is no death sequence
}

TEST_F(EnemyFixture, TappingAnEnemyTurnsThePlayerToFaceIt)
{
    ASSERT_TRUE(physics::tap(obj("e2")));
    const Vec3 toEnemy = glm::normalize(obj("e2").transform().position() - obj("player").transform().position());
    EXPECT_GT(glm::dot(obj("player").transform().forward(), toEnemy), 0.999f);
}

TEST(EnemyAIScene, DeathReactionListsShorterThanTheirObjectsAreRefused)
{
    App app(makeRegistry(), options());
    installEngineSystems(app);
    const char* text = R"({ "scene": "Short", "objects": [
        { "id": "a" }, { "id": "b" },
        { "id": "e", "components": [ { "type": "EnemyAI", "enableObject": ["a", "b"], "enableAfter": ["ThisEnemyKilled"],
                                        "disableobject": ["a"], "disableAfter": ["NumberOfEnemiesDisableAfter"] } ] } ] })";
    SceneLoadResult r = loadSceneText(app, text, "short.json", 1);
    EXPECT_FALSE(r.scene);
    std::string all;
    for (const auto& p : r.problems) all += p.text() + "\n";
    EXPECT_NE(all.find("enableAfter"), std::string::npos) << all;
    EXPECT_NE(all.find("numberOfEnemies4"), std::string::npos) << all;
    EXPECT_NE(all.find("short.json"), std::string::npos) << all;
}

} // namespace
} // namespace dt
