#include "app/ComponentList.h"
#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/EngineComponents.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/GameComponents.h"
#include "game/enemies/AwarenessTriggers.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/EnemyHealthBarScript.h"
#include "game/enemies/RunCirclesNavMesh.h"
#include "game/enemies/jokerlaugh.h"
#include "game/enemies/stop_police.h"
#include "game/player/HealthManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace dt {
namespace {

// Stand-ins for the level countdown and the warning's scale tween, which live elsewhere; the game
// reaches both by type name only. Where the real ones are registered, the tests use those.
class CountdownStandIn : public Component {
public:
    static constexpr std::string_view kTypeName = PlayerDetected::kCountdownSlider;
    static void describe(TypeBuilder<CountdownStandIn>&) {}
};
class TweenStandIn : public Component {
public:
    static constexpr std::string_view kTypeName = stop_police::kWarningTween;
    static void describe(TypeBuilder<TweenStandIn>&) {}
};

std::shared_ptr<const Registry> registry()
{
    auto r = std::make_shared<Registry>();
    registerEngineComponents(*r);
    registerPhysicsComponents(*r);
    registerNavigationComponents(*r);
    registerGameComponents(*r);
    if (!r->find(CountdownStandIn::kTypeName)) r->add<CountdownStandIn>();
    if (!r->find(TweenStandIn::kTypeName)) r->add<TweenStandIn>();
    return r;
}

AppOptions options()
{
    AppOptions o;
    o.keepTrace = true;
    o.seed = 11;
    o.fps = 50;   // one physics step a frame
    return o;
}

// tests/game/enemies/awareness.json: playable characters ("player", companion "buddy", "disguise"
// named PoliceDisguise) and the player's car stand far off; a guard with its detection volume; an
// unaware enemy near a talk zone; two police officers (cop2 already alerted) governed by a police
// zone; a walker whose three waypoints lie where it stands; an enemy with a health bar; an
// activation volume, a one-shot activation volume and a laughing character.
class Awareness : public ::testing::Test {
protected:
    std::unique_ptr<App> world;

    void SetUp() override { reload(); }
    void reload()
    {
        world = std::make_unique<App>(registry(), options());
        App& app = *world;
        installEngineSystems(app);
        SceneLoadResult r = loadSceneFile(app, std::string(DT_SOURCE_DIR) + "/tests/game/enemies/awareness.json", 1);
        ASSERT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
        app.setScene(std::move(r.scene));
        addByName("childSlider", CountdownStandIn::kTypeName);
        addByName("warningImage", TweenStandIn::kTypeName);
        tween()->setEnabled(false);
        app.runFrames(1);
    }
    void addByName(const char* id, std::string_view type)
    {
        obj(id).addComponent(world->registry().find(type)->create());
    }

    GameObject& obj(const char* id)
    {
        GameObject* o = world->findById(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    EnemyAI& ai(const char* id) { return *obj(id).getComponent<EnemyAI>(); }
    Animator& animator(const char* id) { return *obj(id).getComponent<Animator>(); }
    HealthManager& health(const char* id) { return *obj(id).getComponent<HealthManager>(); }
    RunCirclesNavMesh& walker(const char* id) { return *obj(id).getComponent<RunCirclesNavMesh>(); }
    GameObject* followed(const char* id) { return obj(id).getComponent<NavFollower>()->target.get(); }
    float speed(const char* id) { return obj(id).getComponent<NavAgent>()->speed; }
    Component* countdown() { return obj("childSlider").getComponent(CountdownStandIn::kTypeName); }
    Component* tween() { return obj("warningImage").getComponent(TweenStandIn::kTypeName); }
    long logCount(const std::string& line)
    {
        const auto lines = world->trace().logLines();
        return std::count(lines.begin(), lines.end(), line);
    }
    // Puts a character somewhere and lets the physics step report what it now touches.
    void moveTo(const char* id, const Vec3& at)
    {
        obj(id).transform().setPosition(at);
        world->frame();
    }
    void runSeconds(double s) { world->runFrames(static_cast<int>(s * 50 + 0.5)); }

    static constexpr Vec3 kAway{0, 0, -40};
    static constexpr Vec3 kAtGuard{10, 0, 11.5f};
    static constexpr Vec3 kInTalkZone{-10, 0, 20};
    static constexpr Vec3 kInPoliceZone{0, 0, 40};
    static constexpr Vec3 kOutOfPoliceZone{0, 0, 30};
};

TEST_F(Awareness, ADetectionVolumeAlertsItsEnemyOnceUnlessTheCharacterIsDisguised)
{
    struct Case {
        const char* who;
        bool alerted;
    };
    for (const Case c : {Case{"player", true}, Case{"buddy", true}, Case{"disguise", false}}) {
        SCOPED_TRACE(c.who);
        reload();
        ASSERT_NE(countdown(), nullptr);
        moveTo(c.who, kAtGuard);
        // Whoever it was, the countdown is gone for good.
        EXPECT_EQ(countdown(), nullptr);
        EXPECT_EQ(ai("guard").playerDetected, c.alerted);
        EXPECT_EQ(walker("guard").enabled(), !c.alerted);
        EXPECT_EQ(animator("guard").getBool("Talking"), !c.alerted);
        EXPECT_EQ(animator("guard").getBool("StartingAction"), false);   // its walker clears it each step anyway
        EXPECT_EQ(followed("guard"), c.alerted ? &obj(c.who) : &obj("guardPost"));
        EXPECT_EQ(obj("guardEyes").activeSelf(), !c.alerted);
    }
}

TEST_F(Awareness, ATalkZoneMakesOnlyUnawareEnemiesTalk)
{
    moveTo("chatty", kInTalkZone);
    EXPECT_TRUE(animator("chatty").getBool("Talking"));
    EXPECT_EQ(logCount("detectedfalse"), 1);
    const Vec3 facing = obj("chatty").transform().forward();
    EXPECT_NEAR(facing.z, 1.0f, 1e-3f);   // it stood facing -z
    moveTo("chatty", Vec3(-10, 0, 10));
    EXPECT_FALSE(animator("chatty").getBool("Talking"));

    ai("chatty").playerDetected = true;
    moveTo("chatty", kInTalkZone);
    EXPECT_FALSE(animator("chatty").getBool("Talking"));
    EXPECT_EQ(logCount("detectedfalse"), 1);
    animator("chatty").setBool("Talking", true);
    moveTo("chatty", Vec3(-10, 0, 10));
    EXPECT_TRUE(animator("chatty").getBool("Talking"));   // left alone on the way out too
}

TEST_F(Awareness, InsideThePoliceZoneUnawareOfficersHaltAndWeaken)
{
    runSeconds(1);
    moveTo("player", kInPoliceZone);
    EXPECT_EQ(followed("cop1"), &obj("copA"));
    EXPECT_FLOAT_EQ(speed("cop1"), 1.0f);
    EXPECT_FALSE(walker("cop1").enabled());
    EXPECT_EQ(health("cop1").health, 10);
    // The alerted one is not the zone's business.
    EXPECT_EQ(health("cop2").health, 1000);
    EXPECT_TRUE(walker("cop2").enabled());
    EXPECT_FLOAT_EQ(speed("cop2"), 2.0f);
    EXPECT_TRUE(obj("warning").activeSelf());
    EXPECT_TRUE(tween()->enabled());

    // Anything leaving stops the pulse; only the player's leaving does more.
    moveTo("buddy", kInPoliceZone);
    moveTo("buddy", kAway);
    EXPECT_FALSE(tween()->enabled());
    EXPECT_TRUE(obj("warning").activeSelf());

    ai("cop1").GetHit(50);
    EXPECT_TRUE(ai("cop1").isDead);
}

TEST_F(Awareness, TwoSecondsAfterThePlayerLeavesOfficersPatrolNearlyInvulnerable)
{
    moveTo("player", kInPoliceZone);
    moveTo("player", kOutOfPoliceZone);
    EXPECT_FALSE(obj("warning").activeSelf());
    runSeconds(1.9);
    EXPECT_EQ(health("cop1").health, 10);
    EXPECT_FALSE(walker("cop1").enabled());
    runSeconds(0.2);
    EXPECT_EQ(health("cop1").health, 1000);
    EXPECT_TRUE(walker("cop1").enabled());
    EXPECT_FLOAT_EQ(speed("cop1"), 0.5f);
    EXPECT_FALSE(animator("cop1").getBool("Talking"));
    for (int i = 0; i < 19; ++i) ai("cop1").GetHit(50);
    EXPECT_FALSE(ai("cop1").isDead);
    EXPECT_EQ(health("cop1").health, 50);
}

TEST_F(Awareness, AQuickReentryStillLetsThePendingRoutineRestoreThePatrol)
{
    moveTo("player", kInPoliceZone);
    moveTo("player", kOutOfPoliceZone);
    runSeconds(1);
    moveTo("player", kInPoliceZone);
    EXPECT_EQ(health("cop1").health, 10);
    EXPECT_FALSE(walker("cop1").enabled());
    runSeconds(1.1);
    EXPECT_EQ(health("cop1").health, 1000);   // though the player is inside
    EXPECT_TRUE(walker("cop1").enabled());
}

TEST_F(Awareness, SendbackSendsOfficersToTheirSecondWaypointAndAlertedOnesKeepTheirHealth)
{
    obj("policeZone").getComponent<stop_police>()->sendback = true;
    moveTo("player", kInPoliceZone);
    ai("cop2").playerDetected = false;
    moveTo("player", kOutOfPoliceZone);
    ai("cop2").GetHit(5);   // a hit alerts it for good before the routine runs
    runSeconds(2.1);
    EXPECT_EQ(followed("cop1"), &obj("copB"));
    EXPECT_FALSE(walker("cop1").enabled());
    EXPECT_FLOAT_EQ(speed("cop1"), 0.5f);
    EXPECT_EQ(health("cop2").health, 995);
}

TEST_F(Awareness, TheWalkerCountsOneArrivalEveryTwoSecondsRoundTheLoop)
{
    RunCirclesNavMesh& w = walker("patrol");
    // Its first step already counted the arrival at waypoint 0, where it stands.
    EXPECT_EQ(w.currentWaypoint, 1);
    EXPECT_TRUE(w.triggerHit);
    std::vector<int> visits{w.currentWaypoint};
    std::vector<int> frames{0};
    for (int f = 1; f <= 450; ++f) {
        world->frame();
        if (w.currentWaypoint != visits.back()) {
            visits.push_back(w.currentWaypoint);
            frames.push_back(f);
        }
        EXPECT_FALSE(animator("patrol").getBool("StartingAction"));
    }
    ASSERT_GE(visits.size(), 5u);
    EXPECT_EQ(std::vector<int>(visits.begin(), visits.begin() + 5), (std::vector<int>{1, 2, 0, 1, 2}));
    // Standing on every waypoint, it counts one arrival per 2 s, never one per step: the block lifts
    // after the physics step of the 100th frame, so the next count falls one step later.
    for (std::size_t i = 2; i < frames.size(); ++i) EXPECT_EQ(frames[i] - frames[i - 1], 101) << i;
    EXPECT_EQ(frames[1], 101);
    EXPECT_EQ(w.previousWaypoint, visits[visits.size() - 2]);

    w.setEnabled(false);
    w.setEnabled(true);
    EXPECT_EQ(w.currentWaypoint, 0);
    EXPECT_EQ(w.previousWaypoint, 0);
    EXPECT_EQ(followed("patrol"), &obj("p0"));
}

TEST_F(Awareness, AWalkerDrivesOnlyTheAgentAndFollowerItsSceneNames)
{
    // Each stands where its follower's target is, so its own agent has arrived at the first step.
    struct Row {
        const char* walker;
        float speed;           // the agent's after the start
        const char* followed;  // the follower's target after the first step
        int currentWaypoint;
    };
    const Row rows[] = {
        {"patrol", 2.0f, "p1", 1},            // both named: the arrival at p0 counts
        {"agentOnly", 2.0f, "agentHome", 1},  // the agent counts the arrival; no follower to send on
        {"unwired", 3.5f, "home", 0},         // neither: its own agent and follower are left alone
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.walker);
        EXPECT_FLOAT_EQ(speed(r.walker), r.speed);
        EXPECT_EQ(followed(r.walker), &obj(r.followed));
        EXPECT_EQ(walker(r.walker).currentWaypoint, r.currentWaypoint);
    }
}

TEST_F(Awareness, ABarWithNoHealthManagerOnItsGrandparentGoesAtItsFirstStep)
{
    struct Row {
        const char* bar;
        bool kept;
    };
    const Row rows[] = {{"bar", true}, {"strayBar", false}, {"loneBar", false}};
    for (const Row& r : rows) EXPECT_EQ(world->findById(r.bar) != nullptr, r.kept) << r.bar;
}

TEST_F(Awareness, TheHealthBarShowsWhatIsLeftAndGoesTheStepAfterDeath)
{
    auto& bar = *obj("bar").getComponent<EnemyHealthBarScript>();
    EXPECT_EQ(bar.maxHealth, 100);
    EXPECT_EQ(bar.hm.get(), &health("brute"));
    health("brute").health = 25;
    world->frame();
    EXPECT_FLOAT_EQ(obj("bar").transform().localScale.x, 0.25f);
    EXPECT_FLOAT_EQ(obj("bar").transform().localScale.y, 1.0f);
    EXPECT_FLOAT_EQ(bar.guu.x, 0.25f);
    EXPECT_EQ(bar.mainCam.get(), &obj("cam"));
    const Vec3 toCam = glm::normalize(obj("cam").transform().position() - obj("bar").transform().position());
    EXPECT_NEAR(glm::dot(obj("bar").transform().forward(), toCam), 1.0f, 1e-3f);

    health("brute").health = -30;   // overkill
    world->frame();
    EXPECT_FLOAT_EQ(obj("bar").transform().localScale.x, 0.0f);
    EXPECT_NE(world->findById("bar"), nullptr);
    world->frame();
    EXPECT_EQ(world->findById("bar"), nullptr);
}

TEST_F(Awareness, ActivationVolumesShowAndHideTheirObjects)
{
    moveTo("player", Vec3(0, 0, 60));
    EXPECT_TRUE(obj("hidden1").activeSelf());
    moveTo("player", kAway);
    obj("hidden1").setActive(false);
    moveTo("player", Vec3(0, 0, 60));
    EXPECT_TRUE(obj("hidden1").activeSelf());   // every entry

    moveTo("buddy", Vec3(0, 0, 80));   // a companion is not the player
    EXPECT_FALSE(obj("showMe").activeSelf());
    moveTo("car", Vec3(0, 0, 80));
    EXPECT_TRUE(obj("showMe").activeSelf());
    EXPECT_FALSE(obj("hideMe").activeSelf());
    EXPECT_FALSE(obj("both").activeSelf());
    EXPECT_EQ(world->findById("oneShot"), nullptr);
}

TEST_F(Awareness, TheLaughNeverPlaysOverItself)
{
    auto& laugh = *obj("joker").getComponent<jokerlaugh>();
    const auto played = [&] { return obj("joker").getComponent<AudioSource>()->played().size(); };
    laugh.jokerlaughs();
    runSeconds(0.5);
    laugh.jokerlaughs();
    EXPECT_EQ(played(), 1u);
    runSeconds(0.6);
    laugh.jokerlaughs();
    EXPECT_EQ(played(), 2u);
}

} // namespace
} // namespace dt
