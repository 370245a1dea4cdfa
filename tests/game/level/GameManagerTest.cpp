/*
 * Checks the level manager through small inline scenes: its clock text, the freezing and panic of
 * pedestrians, changes to listed enemies, and the way a level ends. Two more tests cover the count
 * conditions on their own. A scene test builds an App from levelRegistry and options, installs its
 * scene, runs at least one frame, then acts on the manager with the id gm and reads the effect off
 * the other objects. Waits are counted in frames, sixty to the second, so the frame counts stand
 * for exact delays.
 */
#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/EngineComponents.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/GameComponents.h"
#include "game/core/CountConditions.h"
#include "game/enemies/EnemyAI.h"
#include "game/level/GameManager.h"
#include "game/level/UIController.h"
#include "game/player/ThirdPersonUserControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dt {
namespace {

// Scene text names components by type, so the types have to be registered before a scene loads.
// Engine, physics, navigation and game components each have their own call, all filling the one
// registry.
std::shared_ptr<const Registry> levelRegistry()
{
    auto r = std::make_shared<Registry>();
    registerEngineComponents(*r);
    registerPhysicsComponents(*r);
    registerNavigationComponents(*r);
    registerGameComponents(*r);
    return r;
}

// keepTrace is on for the endings test, which reads the logged lines back. The seed makes random
// choices repeatable, so the crowd test gets the same split on each run.
AppOptions options(std::uint64_t seed = 0)
{
    AppOptions o;
    o.keepTrace = true;
    o.seed = seed;
    return o;
}

// Loads a scene from text into the app and installs it.
void install(App& app, const std::string& text)
{
    installSceneLoader(app);
    SceneLoadResult r = loadSceneText(app, text, "test.json", 1);
    // ASSERT returns from this helper alone: after a failed load the calling test goes on, with no
    // scene installed.
    ASSERT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
    app.setScene(std::move(r.scene));
}

GameManager& gmOf(App& app) { return *app.findById("gm")->getComponent<GameManager>(); }

TEST(GameManager, ClockTextShowsWholeMinutesAndSecondsWithTwoDigits)
{
    struct Case {
        float seconds;
        const char* text;
    };
    // Seconds are cut towards zero, then split by 60: 65.9 becomes 65 and 01:05, while -0.5
    // becomes 0 and loses its sign. Minutes may outgrow two digits, as 6000 / 60 = 100 does. The
    // last value is beyond the int range and is held at -2147483648, which is -35791394 minutes
    // and -8 seconds.
    const Case cases[] = {{90.5f, "01:30"}, {65.9f, "01:05"}, {22.99f, "00:22"}, {0.99f, "00:00"},
                          {0.0f, "00:00"},  {-0.5f, "00:00"}, {600.0f, "10:00"}, {5999.0f, "99:59"},
                          {6000.0f, "100:00"},
                          // A negative clock (set so in a scene) keeps the sign before both parts.
                          {-65.5f, "-01:-05"}, {-5.0f, "00:-05"}, {-60.0f, "-01:00"}, {-659.0f, "-10:-59"},
                          {-1e12f, "-35791394:-08"}};
    for (const Case& c : cases) EXPECT_EQ(GameManager::clockText(c.seconds), c.text) << c.seconds;
}

TEST(CountConditions, TheThreeModesAndAnyOtherValue)
{
    struct Case {
        int mode;
        int count;
        int current;
        int total;
        bool holds;
    };
    const Case cases[] = {
        {0, 0, 1, 5, true},    // this one: always
        {0, 9, 0, 0, true},
        {-1, 0, 4, 5, false},  // the level's total, not yet
        {-1, 0, 5, 5, true},   // reached
        {-1, 5, 6, 5, false},  // the count plays no part in mode -1
        {1, 2, 1, 5, false},   // its own count, not yet
        {1, 2, 2, 5, true},    // reached
        {1, 2, 3, 5, false},   // only when equal
        {5, 2, 2, 2, false},   // any other mode never holds
        {-2, 0, 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(countConditionHolds(c.mode, c.count, c.current, c.total), c.holds)
            << "mode " << c.mode << " count " << c.count << " at " << c.current << " of " << c.total;
}

TEST(CountConditions, WalkTheParallelListsInOrderAndSkipEntriesWithoutAMode)
{
    App app(levelRegistry(), options());
    std::vector<Ref<GameObject>> objects;
    for (const char* n : {"a", "b", "c", "d", "e"}) objects.emplace_back(app.createObject(n));
    objects.insert(objects.begin() + 2, Ref<GameObject>());   // an empty entry is passed over
    enum class Mode { All = -1, This = 0, Number = 1 };
    // The lists pair up by index and the empty entry uses one up: it takes modes[2], so c gets
    // modes[3], All, and 3 of 3 holds. Were the gap closed first, d would get All and fire too.
    const std::vector<Mode> modes{Mode::This, Mode::Number, Mode::This, Mode::All, Mode::Number};
    const std::vector<int> counts{0, 3, 0, 0};   // one short: the last entry has no count
    std::vector<std::string> fired;
    forEachCountCondition(objects, modes, counts, 3, 3, [&](GameObject& o) { fired.push_back(o.name()); });
    // a (this), b (count 3 reached), the empty entry skipped, c (all 3 reached); d has a count mode
    // and no count, e has no mode.
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(GameManager, PedestriansAreFrozenAndHiddenAndTheCrowdPanicMovesOnlyTheLivingOnes)
{
    std::string objects;
    // Twelve living pedestrians, each with an Animator and two children. The dead one below has
    // neither, which is why the loops test for a null animator or skip it.
    for (int i = 0; i < 12; ++i)
        objects += R"(, { "id": "p)" + std::to_string(i) + R"(", "tag": "NPC",
            "components": [ { "type": "Animator" }, { "type": "Body" }, { "type": "NPCScript2" } ],
            "children": [ { "name": "Body" }, { "name": "Hats" } ] })";
    App app(levelRegistry(), options(5));
    install(app, R"({ "scene": "Crowd", "objects": [
        { "id": "gm", "name": "GameManager", "components": [ { "type": "GameManager" } ] },
        { "id": "dead", "tag": "NPC", "components": [ { "type": "Body" }, { "type": "NPCScript2", "isDead": true } ] })" +
                         objects + "] }");
    // 120 frames stop just short of the first frame at 2 s, so the list is still empty here and
    // holds all 13 one frame later.
    app.runFrames(120);
    GameManager& gm = gmOf(app);
    EXPECT_TRUE(gm.pedestrians.empty());
    app.frame();   // the first frame at 2 s
    ASSERT_EQ(gm.pedestrians.size(), 13u);
    for (const auto& p : gm.pedestrians) {
        EXPECT_TRUE(p->getComponent<Body>()->kinematic);
        for (GameObject* child : p->transform().children()) EXPECT_FALSE(child->activeSelf());
    }
    // Freezing left the bodies kinematic. With that cleared, a body found kinematic after the
    // panic can only have been made so by ducking.
    for (const auto& p : gm.pedestrians) p->getComponent<Body>()->kinematic = false;

    gm.CrowdPanic();
    int panicking = 0, ducking = 0;
    for (const auto& p : gm.pedestrians) {
        auto* anim = p->getComponent<Animator>();
        const bool panic = anim && anim->getBool("panic"), duck = anim && anim->getBool("duck");
        if (p->id() == "dead") {
            EXPECT_FALSE(p->getComponent<Body>()->kinematic);
            continue;
        }
        EXPECT_NE(panic, duck) << p->id();   // one of the two
        EXPECT_EQ(p->getComponent<Body>()->kinematic, duck) << p->id();
        panicking += panic;
        ducking += duck;
    }
    // Both reactions have to turn up among the twelve, or the loop above would have checked only
    // one of them.
    EXPECT_GT(panicking, 0);
    EXPECT_GT(ducking, 0);

    // Ten seconds and one frame later the panic must be over, with both flags cleared and the
    // ducking ones released.
    app.runFrames(10 * 60 + 1);
    EXPECT_FALSE(gm.crowdPanicking);
    for (const auto& p : gm.pedestrians) {
        if (p->id() == "dead") continue;
        EXPECT_FALSE(p->getComponent<Body>()->kinematic);
        EXPECT_FALSE(p->getComponent<Animator>()->getBool("panic"));
        EXPECT_FALSE(p->getComponent<Animator>()->getBool("duck"));
    }
}

TEST(GameManager, CapsuleChangeResizesEveryListedEnemyAndMakesItATrigger)
{
    App app(levelRegistry(), options());
    // The object bare is listed but has no collider, so it must be passed over. e1 and e2 start
    // with different trigger flags and must both end up as triggers.
    install(app, R"({ "scene": "Capsules", "objects": [
        { "id": "gm", "name": "GameManager", "components": [ { "type": "GameManager", "totalEnemies": ["e1", "e2", "bare"] } ] },
        { "id": "e1", "components": [ { "type": "CapsuleCollider", "radius": 0.3 } ] },
        { "id": "e2", "components": [ { "type": "CapsuleCollider", "radius": 0.3, "isTrigger": true } ] },
        { "id": "bare" },
        { "id": "other", "components": [ { "type": "CapsuleCollider", "radius": 0.3 } ] } ] })");
    app.frame();
    // The second pass returns to the starting radius of 0.3: the size goes back, but the trigger
    // flag must stay set.
    for (float radius : {1.23f, 0.3f}) {
        gmOf(app).CapsuleCchange(radius);
        for (const char* id : {"e1", "e2"}) {
            auto* c = app.findById(id)->getComponent<CapsuleCollider>();
            EXPECT_FLOAT_EQ(c->radius, radius) << id;
            EXPECT_TRUE(c->isTrigger) << id;
        }
    }
    EXPECT_FALSE(app.findById("other")->getComponent<CapsuleCollider>()->isTrigger);
}

TEST(GameManager, AlertEnemiesSendsThemAtThePlayerOnce)
{
    App app(levelRegistry(), options());
    install(app, R"({ "scene": "Alert", "objects": [
        { "id": "gm", "name": "GameManager", "components": [ { "type": "GameManager", "player": "player", "enemiesToAlert": ["e1"] } ] },
        { "id": "player", "tag": "Player" },
        { "id": "e1", "components": [ { "type": "NavAgent", "speed": 0.5 }, { "type": "NavFollower" },
                                      { "type": "EnemyAI", "playerDetected": false } ] },
        { "id": "e2", "components": [ { "type": "NavAgent", "speed": 0.5 }, { "type": "NavFollower" },
                                      { "type": "EnemyAI", "playerDetected": false } ] } ] })");
    app.frame();
    GameManager& gm = gmOf(app);
    gm.AlertEnemies();
    GameObject* e1 = app.findById("e1");
    EXPECT_EQ(e1->getComponent<NavFollower>()->target.get(), app.findById("player"));
    EXPECT_FLOAT_EQ(e1->getComponent<NavAgent>()->speed, 2.0f);
    EXPECT_TRUE(e1->getComponent<EnemyAI>()->playerDetected);
    // e2 has not been alerted before, so its staying idle shows that the second call does nothing
    // at all, rather than just skipping enemies already sent.
    gm.enemiesToAlert.emplace_back(app.findById("e2"));
    gm.AlertEnemies();
    GameObject* e2 = app.findById("e2");
    EXPECT_EQ(e2->getComponent<NavFollower>()->target.get(), nullptr);
    EXPECT_FLOAT_EQ(e2->getComponent<NavAgent>()->speed, 0.5f);
    EXPECT_FALSE(e2->getComponent<EnemyAI>()->playerDetected);
}

TEST(GameManager, EndingsInOneFrameAndWaitsThatAPauseLengthens)
{
    App app(levelRegistry(), options());
    install(app, R"({ "scene": "Endings", "objects": [
        { "id": "gm", "name": "GameManager", "components": [ { "type": "GameManager", "UIController": "ui" } ] },
        { "id": "ui", "components": [ { "type": "UIController", "LevelCompleteP": "done", "LevelFailedP": "failed" } ] },
        { "id": "done", "active": false },
        { "id": "failed", "active": false } ] })");
    app.frame();
    GameManager& gm = gmOf(app);
    // Two requests in the same frame: the first one started decides.
    gm.startRoutine("LevelComplete", Arg(1.0f));
    // The flag is up as soon as startRoutine returns, before another frame runs. The failure
    // started next must therefore lose, although its zero wait would be over first.
    EXPECT_TRUE(gm.ended);
    gm.startRoutine("LevelFailed", Arg(0.0f));
    app.runFrames(30);
    // At scale 0 frames still run but game time stands still. The 30 frames before the pause and
    // 29 after it make 59/60 s, just short of the one-second wait, and 2 more pass it. Counted in
    // real time, the panel would open during the pause.
    app.time().setTimeScale(0);   // paused for a second
    app.runFrames(60);
    EXPECT_FALSE(app.findById("done")->activeSelf());
    app.time().setTimeScale(1);
    app.runFrames(29);
    EXPECT_FALSE(app.findById("done")->activeSelf());
    app.runFrames(2);
    EXPECT_TRUE(app.findById("done")->activeSelf());
    EXPECT_FALSE(app.findById("failed")->activeSelf());
    // A single line means the refused LevelFailed logged nothing. The spelling has to match the
    // logged text exactly.
    EXPECT_EQ(app.trace().logLines(), std::vector<std::string>{"LevelCompleeeeete"});
}

TEST(GameManager, AnEndingWhoseUIControllerIsGoneFinishesQuietly)
{
    App app(levelRegistry(), options());
    install(app, R"({ "scene": "No UI", "objects": [
        { "id": "gm", "name": "GameManager", "components": [ { "type": "GameManager", "UIController": "ui", "player": "player" } ] },
        { "id": "ui", "components": [ { "type": "UIController" } ] },
        { "id": "player", "tag": "Player", "components": [ { "type": "ThirdPersonUserControl" } ] } ] })");
    auto* control = app.findById("player")->getComponent<ThirdPersonUserControl>();
    app.input().setJoystickAxis("Horizontal", 1);
    app.runFrames(3);
    // Proves the joystick does drive the player before the ending; without this, the zero at the
    // end would show nothing.
    EXPECT_FLOAT_EQ(control->h, 1.0f);
    gmOf(app).startRoutine("LevelFailed", Arg(0.5f));
    // The UI object goes while the routine is still in its half-second wait, so the routine finds
    // it gone on waking. The 40 frames that follow are about 0.67 s, enough to get past that
    // point.
    app.destroy(app.findById("ui"));
    app.runFrames(40);
    EXPECT_FALSE(app.failure().has_value());
    EXPECT_DOUBLE_EQ(app.time().timeScale(), 1.0);
    // The player is frozen all the same: the joystick no longer moves it.
    EXPECT_FALSE(control->ismove);
    EXPECT_FLOAT_EQ(control->h, 0.0f);
}

} // namespace
} // namespace dt
