/*
 * Runs small level scenes frame by frame and checks the components that end, time or reload a
 * level: arrival and objective volumes, timed switches, the closing cutscene, fades and reload
 * keys. A test builds its own LevelApp, loads a scene from a file or from text, moves objects or
 * calls a component, runs frames and then reads active flags, counters, the time scale and the
 * trace. Time is counted in frames of 1/60 s, so the tests pin the exact frame where a wait ends,
 * often by checking the frame before it as well. Waits follow scaled time, while runUntil counts
 * real time, so a changed time scale shifts the expected frame.
 */
#include "app/ComponentList.h"
#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/level/EndCutscene.h"
#include "game/level/Fading.h"
#include "game/level/GameManager.h"
#include "game/level/LevelTriggers.h"
#include "game/level/TimedSwitches.h"
#include "game/player/ThirdPersonUserControl.h"
#include "platform/PanelTween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dt {
namespace {

// The trace has to be kept because logCount and sceneLoads read the log lines and the scene
// records back from it.
AppOptions options()
{
    AppOptions o;
    o.keepTrace = true;
    return o;
}

// Takes paths from DT_SOURCE_DIR, so the fixtures are found whatever the working directory of the
// test run is.
std::string fixture(const std::string& name) { return std::string(DT_SOURCE_DIR) + "/tests/game/level/" + name; }

// A level app with physics, started from a scene file of this folder or from scene text.
struct LevelApp {
    // The app owns the scene and its objects; pointers a test takes from obj hold only until that
    // object or its scene goes away.
    App app{makeRegistry(), options()};

    // Installs the engine systems and the build list before a test loads its scene. The build list
    // is what scene changes by index, such as the menu at index 0, are resolved against.
    LevelApp()
    {
        installEngineSystems(app);
        std::vector<LoadProblem> problems;
        app.buildList() = loadBuildList(fixture("endings_build.json"), problems);
        EXPECT_TRUE(problems.empty());
    }
    // A scene that does not load is reported with the text of its first problem. ASSERT_TRUE
    // leaves this method only, so the calling test goes on after such a failure.
    void loadFile(const std::string& name)
    {
        SceneLoadResult r = loadSceneFile(app, fixture(name), 1);
        ASSERT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
        app.setScene(std::move(r.scene));
        // Counted after setScene, so a record written while installing the test's own scene is not
        // taken for a load that the scene caused.
        loadsBefore_ = app.trace().recordsOfKind("scene").size();
    }
    // Does the same for scene text. The name test.json only labels the source, and the scene takes
    // build index 1 as in loadFile.
    void loadText(const std::string& text)
    {
        SceneLoadResult r = loadSceneText(app, text, "test.json", 1);
        ASSERT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
        app.setScene(std::move(r.scene));
        loadsBefore_ = app.trace().recordsOfKind("scene").size();
    }
    // For objects that must exist, since it returns a reference. Tests that expect an object to be
    // destroyed ask app.findById instead and compare with null.
    GameObject& obj(const char* id)
    {
        GameObject* o = app.findById(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    bool active(const char* id) { return obj(id).activeSelf(); }
    GameManager& gm() { return *obj("gm").getComponent<GameManager>(); }
    // Runs the frames up to (not including) the one that starts at real time t.
    void runUntil(double t)
    {
        // Rounds to the nearest whole frame at 60 frames a second, as t * 60 may fall just below a
        // whole number. The target counts from the start of the app, so frames already run are
        // subtracted: runUntil(1.0) and then runUntil(1.1) runs 60 frames and then 6.
        const int frame = static_cast<int>(t * 60 + 0.5);
        app.runFrames(frame - static_cast<int>(app.time().frame()));
    }
    // Places the object at once with y set to 0, with no movement in between. Volumes notice it at
    // a later physics step, so a test must run at least one frame before it looks at the result.
    void moveTo(const char* id, float x, float z = 0)
    {
        obj(id).transform().setPosition(Vec3(x, 0, z));
    }
    // Scene loads since the test's own scene was installed.
    std::size_t sceneLoads() { return app.trace().recordsOfKind("scene").size() - loadsBefore_; }
    // Counts lines equal to the whole text, not lines that contain it; each comparison adds 0 or
    // 1.
    int logCount(const std::string& line)
    {
        int n = 0;
        for (const auto& l : app.trace().logLines()) n += l == line;
        return n;
    }

private:
    // Number of scene records at the moment the test's scene was installed; sceneLoads subtracts
    // it.
    std::size_t loadsBefore_ = 0;
};

TEST(nexttoplayer, EachEntryStopsThePlayerAndShowsTheTextAndTheSecondCompletesTwoSecondsLater)
{
    LevelApp level;
    level.loadFile("level_end.json");
    level.app.runFrames(3);
    auto* control = level.obj("player").getComponent<ThirdPersonUserControl>();
    // Non-zero input, so that the zeros expected below can only come from the entry.
    control->h = 1;
    control->v = -0.5f;
    level.moveTo("player", 30);
    level.app.runFrames(3);
    EXPECT_FALSE(control->ismove);
    EXPECT_EQ(control->h, 0);
    EXPECT_EQ(control->v, 0);
    EXPECT_TRUE(level.active("arrivalText"));
    EXPECT_EQ(level.obj("arrival").getComponent<nexttoplayer>()->enter, 1);
    EXPECT_FALSE(level.gm().ended);

    // The player has to leave the volume first, because only a new entry raises the count. The
    // text and the movement flag are then set back by hand, so that the second entry must do its
    // work again to pass.
    level.moveTo("player", 0);
    level.app.runFrames(3);
    level.obj("arrivalText").setActive(false);
    control->ismove = true;
    level.moveTo("player", 30);
    level.app.runFrames(1);   // the physics step of this frame reports the entry
    EXPECT_FALSE(control->ismove);
    EXPECT_TRUE(level.active("arrivalText"));
    EXPECT_EQ(level.obj("arrival").getComponent<nexttoplayer>()->enter, 2);
    EXPECT_TRUE(level.gm().ended);
    // The wait is 2 s, or 120 frames after the entry frame. After 119 the panel is still hidden,
    // and the next frame shows it.
    level.app.runFrames(119);
    EXPECT_FALSE(level.active("completePanel"));
    level.app.runFrames(1);
    EXPECT_TRUE(level.active("completePanel"));

    // One line in the log shows that the two entries led to a single completion.
    EXPECT_EQ(level.logCount("LevelCompleeeeete"), 1);
}

TEST(nexttoplayer, ASceneThatStartsTheCountAtOneCompletesOnTheFirstEntryAndOtherTagsAreIgnored)
{
    LevelApp level;
    level.loadFile("level_end.json");
    // The count is a plain field that a scene may preset. With 1 already in it, the player's first
    // entry makes 2 and completes the level.
    level.obj("arrival").getComponent<nexttoplayer>()->enter = 1;
    level.app.runFrames(3);
    level.moveTo("car", 30);   // "PlayerCar" is not "Player"
    level.app.runFrames(3);
    EXPECT_EQ(level.obj("arrival").getComponent<nexttoplayer>()->enter, 1);
    EXPECT_FALSE(level.active("arrivalText"));
    level.moveTo("player", 30, 1);
    // Takes the car out of the volume while the player enters, so the completion can only be the
    // player's.
    level.moveTo("car", 0, 10);
    level.app.runFrames(3);
    EXPECT_TRUE(level.gm().ended);
}

TEST(objchange, TwoCollidersEnteringInOneStepAdvanceTheObjectiveOnce)
{
    LevelApp level;
    level.loadFile("level_end.json");
    level.app.runFrames(3);
    // The tween counts its toggles, which shows how often the objective text was changed even
    // where the final text would look the same.
    auto* tween = level.obj("objText").getComponent<PanelTween>();
    // The player and the driven car arrive in the same physics step.
    level.moveTo("player", 20, -1);
    level.moveTo("car", 20, 1);
    // One frame is enough for both entries. Had each of them counted, objnumber and toggles would
    // be 2; the volume is gone after the first.
    level.app.runFrames(1);
    EXPECT_EQ(level.gm().objnumber, 1);
    EXPECT_EQ(tween->toggles, 1);
    EXPECT_EQ(level.obj("objText").getComponent<Text>()->text, "Find the van");
    EXPECT_EQ(level.app.findById("objVolume"), nullptr);

    // An enemy does not take the second volume; the car does.
    level.moveTo("enemy1", -20);
    level.app.runFrames(3);
    EXPECT_EQ(level.gm().objnumber, 1);
    EXPECT_NE(level.app.findById("objVolume2"), nullptr);
    // The enemy is still at x = -20, so the car enters beside it at z = 1, and the objective
    // advances although the volume is already occupied.
    level.moveTo("car", -20, 1);
    level.app.runFrames(3);
    EXPECT_EQ(level.gm().objnumber, 2);
    EXPECT_EQ(level.obj("objText").getComponent<Text>()->text, "Escape");
    EXPECT_EQ(level.app.findById("objVolume2"), nullptr);
}

// The first entry decides the result and later ones cannot change it, but the vanishing of the
// enemies is a separate effect that the player's entry brings about even after the level has
// ended.
TEST(endgame, AnEnemyFirstFailsAndThePlayerAfterwardsStillMakesTheEnemiesVanish)
{
    LevelApp level;
    level.loadFile("level_end.json");
    level.app.runFrames(3);
    level.moveTo("enemy1", 40);
    level.app.runFrames(1);
    EXPECT_TRUE(level.gm().ended);
    level.moveTo("player", 40, 1);
    level.app.runFrames(1);
    EXPECT_FALSE(level.active("enemy1"));
    EXPECT_FALSE(level.active("enemy2"));
    // One frame has gone by since the enemy's entry, so these 58 make 59, one short of the 60
    // frames in 1 s.
    level.app.runFrames(58);
    EXPECT_FALSE(level.active("failPanel"));
    level.app.runFrames(1);   // 1 s after the enemy's entry
    EXPECT_TRUE(level.active("failPanel"));
    // Half a second would have been enough for a completion, so a hidden panel here shows that the
    // player's late entry did not start one.
    EXPECT_FALSE(level.active("completePanel"));
    EXPECT_EQ(level.logCount("LevelCompleeeeete"), 0);
}

TEST(endgame, ThePlayerFirstCompletesAfterHalfASecondAndTheEnemiesVanishAtOnce)
{
    LevelApp level;
    level.loadFile("level_end.json");
    level.app.runFrames(3);
    level.moveTo("player", 40);
    level.app.runFrames(1);
    EXPECT_TRUE(level.gm().ended);
    EXPECT_FALSE(level.active("enemy1"));
    EXPECT_FALSE(level.active("enemy2"));
    // Half a second is 30 frames: after 29 the panel is hidden, and the 30th shows it.
    level.app.runFrames(29);
    EXPECT_FALSE(level.active("completePanel"));
    level.app.runFrames(1);
    EXPECT_TRUE(level.active("completePanel"));
}

// The player starts inside the closing volume; each exit starts the fade (2.5 s) and the menu
// (10 s) again, all in scaled time. Exits are seen at the first physics step after the move.
TEST(win, ARestartedSequenceFadesTwiceAndTheFirstMenuWaitLoadsTheMenu)
{
    LevelApp level;
    level.loadFile("win.json");
    // Each fade flips this tween, so two overlapping sequences show up as two toggles, and isOpen
    // ends where it started.
    auto* fade = level.obj("fader").getComponent<PanelTween>();
    level.runUntil(1.0);
    level.moveTo("player", 10);   // first exit
    level.runUntil(1.1);
    EXPECT_TRUE(level.active("continueText"));
    EXPECT_FALSE(level.active("hud"));
    level.moveTo("player", 0);    // back in: the sequence goes on
    level.runUntil(2.0);
    level.moveTo("player", 10);   // second exit
    level.runUntil(3.0);
    level.app.time().setTimeScale(0);   // a pause of 1 s holds every wait
    level.runUntil(4.0);
    level.app.time().setTimeScale(1);
    // The first exit at 1.0 s plus the 2.5 s wait plus the 1 s pause puts the first fade at about
    // 4.5 s, so nothing may have toggled yet.
    level.runUntil(4.45);
    EXPECT_EQ(fade->toggles, 0);
    EXPECT_TRUE(level.active("continueText"));
    level.runUntil(4.6);           // the first fade: 2.5 s of scaled time after the first exit
    EXPECT_EQ(fade->toggles, 1);
    EXPECT_TRUE(fade->isOpen);
    EXPECT_FALSE(level.active("continueText"));
    // By the same sum the second exit at 2.0 s fades at about 5.5 s; the checks at 5.45 and 5.6 s
    // enclose it.
    level.runUntil(5.45);
    EXPECT_EQ(fade->toggles, 1);
    level.runUntil(5.6);           // the second exit's fade toggles it back
    EXPECT_EQ(fade->toggles, 2);
    EXPECT_FALSE(fade->isOpen);
    level.runUntil(11.95);         // 10 s of scaled time after the first exit, plus the pause
    EXPECT_EQ(level.sceneLoads(), 0u);
    // The first menu wait ends at 1 + 10 + 1 = 12 s. The second would end at 13 s, which the run
    // to 13.5 s below covers.
    level.runUntil(12.1);
    ASSERT_EQ(level.sceneLoads(), 1u);
    EXPECT_EQ(level.app.sceneIndex(), 0);
    // The fresh scene holds no wait of the old one: no second load when the second wait would end.
    level.runUntil(13.5);
    EXPECT_EQ(level.sceneLoads(), 1u);
    // The menu is reached without a level completion, so the line that a completion logs stays
    // absent.
    EXPECT_EQ(level.logCount("LevelCompleeeeete"), 0);
}

TEST(win, OnlyThePlayerLeavingStartsIt)
{
    LevelApp level;
    // The enemy and the volume are given no position, so they start in the same place, and the
    // move to x = 10 takes the enemy clear of a box that is 4 wide. The kinematic body keeps it
    // where the test puts it.
    level.loadText(R"({ "scene": "Closing", "objects": [
        { "id": "continueText", "active": false },
        { "id": "enemy", "tag": "Enemy", "components": [ { "type": "Body", "kinematic": true },
                                                          { "type": "SphereCollider" } ] },
        { "id": "exit", "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4] },
                                        { "type": "win", "showcontinue": "continueText" } ] } ] })");
    level.app.runFrames(3);
    level.moveTo("enemy", 10);
    level.app.runFrames(3);
    EXPECT_FALSE(level.active("continueText"));
    // The hidden text alone could mean a late start, so the menu routine is checked as well.
    EXPECT_FALSE(level.obj("exit").getComponent<win>()->isRunning("mainmenu"));
}

// A switch that waits 3 s, with the manager and UI controller that a completion passes through to
// show its panel. The next but one test edits this text, so the spelling and spacing of the
// completecall entry matter.
const char* kSwitchScene = R"({ "scene": "Switch", "objects": [
    { "id": "gm", "name": "GameManager", "components": [ { "type": "GameManager", "UIController": "ui" } ] },
    { "id": "ui", "name": "UIController",
      "components": [ { "type": "UIController", "gameManager": "gm", "LevelCompleteP": "completePanel" } ] },
    { "id": "completePanel", "active": false },
    { "id": "hero", "components": [ { "type": "Animator", "states": [ { "name": "idle" }, { "name": "wakeup" } ] } ] },
    { "id": "door", "active": false },
    { "id": "wall" },
    { "id": "switch", "components": [ { "type": "Disablenew", "EnableAfter": ["door"], "DisableAfter": ["wall"],
                                        "time": 3, "completecall": true, "characteranim": "hero" } ] } ] })";

TEST(Disablenew, WithCompletecallEverythingSwitchesInTheSameStepAtThreeSeconds)
{
    LevelApp level;
    level.loadText(kSwitchScene);
    level.app.runFrames(1);
    // The character's animation starts in the first frame, well before the 3 s are over.
    EXPECT_EQ(level.obj("hero").getComponent<Animator>()->currentState(), "wakeup");
    level.runUntil(3.0);   // frames up to 2.983 s
    EXPECT_FALSE(level.gm().ended);
    EXPECT_FALSE(level.active("door"));
    EXPECT_TRUE(level.active("wall"));
    EXPECT_TRUE(level.active("switch"));
    level.app.runFrames(1);   // the frame at 3.0 s
    EXPECT_TRUE(level.gm().ended);
    EXPECT_TRUE(level.active("door"));
    EXPECT_FALSE(level.active("wall"));
    EXPECT_FALSE(level.active("switch"));
    level.app.runFrames(1);   // a delay of 0 ends at the next routine pass
    EXPECT_TRUE(level.active("completePanel"));
    // Compares the whole log, so a second completion or any other line would fail the test.
    EXPECT_EQ(level.app.trace().logLines(), std::vector<std::string>{"LevelCompleeeeete"});
}

TEST(Disablenew, WithoutCompletecallOnlySwitches)
{
    std::string text = kSwitchScene;
    // The searched text is exactly 20 characters long, the count passed to replace. If the scene
    // text changes so that it is not found, replace throws std::out_of_range instead of testing
    // the wrong scene.
    text.replace(text.find("\"completecall\": true"), 20, "\"completecall\": false");
    LevelApp level;
    level.loadText(text);
    level.runUntil(3.1);
    EXPECT_FALSE(level.gm().ended);
    EXPECT_TRUE(level.active("door"));
    EXPECT_FALSE(level.active("switch"));
}

TEST(DisableMe, EachEnablingStartsANewWaitAndDestroyRemovesTheObject)
{
    LevelApp level;
    // Three timers side by side: one that hides its object, one that destroys it, and one whose
    // camera stays off for the first 3 s.
    level.loadText(R"({ "scene": "Timed", "objects": [
        { "id": "hint", "components": [ { "type": "DisableMe", "time": 1 } ] },
        { "id": "smoke", "components": [ { "type": "DisableMe", "time": 2.5, "destroy": true } ] },
        { "id": "cut", "components": [ { "type": "Camera" }, { "type": "DisableMe", "time": 5, "startdelay": true } ] } ] })");
    level.app.runFrames(1);
    EXPECT_FALSE(level.obj("cut").getComponent<Camera>()->enabled());
    level.runUntil(1.0);
    EXPECT_TRUE(level.active("hint"));
    // This is the frame that starts at 1.0 s, where the first wait ends; runUntil(1.0) stopped
    // just before it.
    level.app.runFrames(1);
    EXPECT_FALSE(level.active("hint"));
    level.runUntil(1.5);
    level.obj("hint").setActive(true);   // a new wait of 1 s from 1.5
    level.runUntil(2.5);
    EXPECT_TRUE(level.active("hint"));
    EXPECT_NE(level.app.findById("smoke"), nullptr);
    // The frame at 2.5 s ends both waits. The hint is only inactive and can still be found by id,
    // while smoke is gone.
    level.app.runFrames(1);
    EXPECT_FALSE(level.active("hint"));
    EXPECT_EQ(level.app.findById("smoke"), nullptr);
    level.runUntil(3.0);
    EXPECT_FALSE(level.obj("cut").getComponent<Camera>()->enabled());
    level.app.runFrames(1);
    EXPECT_TRUE(level.obj("cut").getComponent<Camera>()->enabled());
    // 5.02 s rounds to 301 frames, so the one that starts at 5.0 s has run and the object is
    // hidden.
    level.runUntil(5.02);
    EXPECT_FALSE(level.active("cut"));
}

// The start scale of 0.5 differs from the end scale of 1, and each list holds one object in the
// opposite state, so the start and the closing each leave a visible mark.
const char* kCutsceneScene = R"({ "scene": "Cutscene", "objects": [
    { "id": "hud" },
    { "id": "skipButton", "active": false },
    { "id": "after" },
    { "id": "cutscene", "components": [ { "type": "EndCutscene", "timeScaleAtStart": 0.5, "cutsceneTime": 4,
                                          "setTimeScale": 1, "DisableBeforeCutscene": ["hud"],
                                          "EnableAfterCutscene": ["skipButton"], "DisableAfterCutscene": ["after"] } ] } ] })";

TEST(EndCutscene, RunsItsTimeInItsOwnTimeScaleAndClosesOnce)
{
    LevelApp level;
    level.loadText(kCutsceneScene);
    level.app.runFrames(1);
    EXPECT_EQ(level.app.time().timeScale(), 0.5);
    EXPECT_FALSE(level.active("hud"));
    // 4 s of scaled time take 8 s (the first frame still ran at the scale before it).
    level.runUntil(7.9);
    EXPECT_TRUE(level.active("after"));
    EXPECT_FALSE(level.active("skipButton"));
    level.runUntil(8.05);
    EXPECT_TRUE(level.active("skipButton"));
    EXPECT_FALSE(level.active("after"));
    EXPECT_EQ(level.app.time().timeScale(), 1);
    EXPECT_FALSE(level.active("hud"));   // the HUD is the scene's to bring back
}

TEST(EndCutscene, SkippedHalfwayClosesAtTheSkipAndNothingHappensWhenTheTimeRunsOut)
{
    LevelApp level;
    level.loadText(kCutsceneScene);
    level.runUntil(4.0);   // halfway: 2 s of the 4
    auto* cutscene = level.obj("cutscene").getComponent<EndCutscene>();
    EXPECT_TRUE(cutscene->isRunning(EndCutscene::kTimerRoutine));
    // No frame runs between the click and the checks: Clicked closes at once and stops the timer
    // itself.
    cutscene->Clicked();
    EXPECT_TRUE(level.active("skipButton"));
    EXPECT_FALSE(level.active("after"));
    EXPECT_EQ(level.app.time().timeScale(), 1);
    EXPECT_FALSE(cutscene->isRunning(EndCutscene::kTimerRoutine));

    // Undo by hand what the closing did: a second closing would show up.
    level.obj("skipButton").setActive(false);
    level.obj("after").setActive(true);
    // Neither the 0.5 of the start nor the 1 of the closing, so if either were applied again the
    // last check would fail.
    level.app.time().setTimeScale(0.25);
    // The 8 s from 4.0 to 12.0 at a scale of 0.25 add 2 s of scaled time, about the half that the
    // timer had left when it was skipped.
    level.runUntil(12.0);
    EXPECT_FALSE(level.active("skipButton"));
    EXPECT_TRUE(level.active("after"));
    EXPECT_EQ(level.app.time().timeScale(), 0.25);
}

// Takes a skip at three moments and follows each with a later one. Clicked closes every time,
// unlike the timer, which closes once.
TEST(EndCutscene, EverySkipClosesAndTheFirstFrameStartsTheCutsceneWhateverCameBefore)
{
    struct Case {
        const char* when;
        double skipAt;   // real seconds; below 0: before the first frame
    };
    const Case cases[] = {{"before the first frame", -1}, {"halfway", 4.0}, {"after the time ran out", 9.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        LevelApp level;
        level.loadText(kCutsceneScene);
        auto* cutscene = level.obj("cutscene").getComponent<EndCutscene>();
        // True only when all three marks of a closing are there: the button shown, the other
        // object hidden and the time scale at 1.
        auto closed = [&] {
            return level.active("skipButton") && !level.active("after") && level.app.time().timeScale() == 1;
        };
        // Takes back what a closing did, so that the next one shows.
        auto undo = [&](double scale) {
            level.obj("skipButton").setActive(false);
            level.obj("after").setActive(true);
            level.app.time().setTimeScale(scale);
        };
        if (c.skipAt < 0) {
            cutscene->Clicked();
            EXPECT_TRUE(closed());
            // Sets the scale to 1, so that the 0.5 expected after the next frame must come from
            // the start of the cutscene.
            undo(1);
        }
        // A skip made before this frame does not cancel the start: the scale, the HUD and the
        // timer are set up as usual.
        level.app.runFrames(1);
        EXPECT_EQ(level.app.time().timeScale(), 0.5);
        EXPECT_FALSE(level.active("hud"));
        EXPECT_TRUE(cutscene->isRunning(EndCutscene::kTimerRoutine));
        if (c.skipAt < 0) {
            level.runUntil(8.05);   // the timer of the first frame runs its 4 s at half speed
        } else {
            level.runUntil(c.skipAt);
            // In the late case the timer has already closed the cutscene; taking that back first
            // means that closed() can only report the click.
            undo(0.25);
            cutscene->Clicked();
        }
        EXPECT_TRUE(closed());
        EXPECT_FALSE(cutscene->isRunning(EndCutscene::kTimerRoutine));
        // A later skip closes again, even over a time scale held at 0 elsewhere.
        undo(0);
        cutscene->Clicked();
        EXPECT_TRUE(closed());
        EXPECT_TRUE(cutscene->finished());
    }
}

// Both components set the time scale as the scene starts, in the order of the scene's objects, so
// the later one's value stays: 0.5 with the cutscene last, 0.3 with the UI controller last.
TEST(EndCutscene, SceneOrderDecidesWhetherItOrTheUIControllerSetsTheStartingTimeScale)
{
    const std::string ui = R"({ "id": "ui", "components": [ { "type": "UIController", "setTimeScale": 0.3 } ] })";
    const std::string cut =
        R"({ "id": "cut", "components": [ { "type": "EndCutscene", "timeScaleAtStart": 0.5, "cutsceneTime": 9 } ] })";
    struct Case {
        std::string first, second;
        double scale;
    };
    for (const Case& c : {Case{ui, cut, 0.5}, Case{cut, ui, 0.3}}) {
        LevelApp level;
        level.loadText(R"({ "scene": "Order", "objects": [ )" + c.first + ", " + c.second + " ] }");
        level.app.runFrames(1);
        // Compared with a tolerance because 0.3 has no exact binary form, and its float and double
        // values differ by about 1e-8.
        EXPECT_NEAR(level.app.time().timeScale(), c.scale, 1e-6) << c.first;
    }
}

TEST(EndCutscene, ASceneWithANegativeTimeIsRefused)
{
    LevelApp level;
    // Calls the loader directly, since loadText treats a missing scene as a failure. The refusal
    // has to name the field, so that the scene's author can find it.
    SceneLoadResult r = loadSceneText(level.app, R"({ "scene": "Bad", "objects": [
        { "id": "cut", "components": [ { "type": "EndCutscene", "cutsceneTime": -1 } ] } ] })", "bad.json", 1);
    EXPECT_FALSE(r.scene);
    ASSERT_FALSE(r.problems.empty());
    EXPECT_NE(r.problems.front().text().find("cutsceneTime"), std::string::npos) << r.problems.front().text();
}

TEST(Fading, TogglesItsTweenAtTheFirstFrameAndOnEachCall)
{
    LevelApp level;
    level.loadText(R"({ "scene": "Fade", "objects": [
        { "id": "overlay", "components": [ { "type": "PanelTween", "isOpen": true } ] },
        { "id": "fader", "components": [ { "type": "Fading", "fade": "overlay" } ] },
        { "id": "bare", "components": [ { "type": "Fading" } ] } ] })");
    auto* tween = level.obj("overlay").getComponent<PanelTween>();
    // Loading the scene does not toggle yet; that happens in the first frame.
    EXPECT_EQ(tween->toggles, 0);
    level.app.runFrames(1);
    EXPECT_EQ(tween->toggles, 1);
    EXPECT_FALSE(tween->isOpen);
    // A further second without a toggle shows that the start toggles once and not in each frame.
    level.app.runFrames(60);
    EXPECT_EQ(tween->toggles, 1);
    level.obj("fader").getComponent<Fading>()->FadeInOut();
    EXPECT_TRUE(tween->isOpen);
    level.obj("bare").getComponent<Fading>()->FadeInOut();   // no tween: nothing
    EXPECT_EQ(tween->toggles, 2);
}

// The keys 9 down to 5 load scenes 1 to 5, and 0 loads scene 0. With two keys down, the
// component's own order decides, not the order of pressing: 9 wins over 5 both ways round, and 0
// wins over 6.
TEST(ReloadLvl, LoadsTheSceneOfTheFirstKeyInItsOrder)
{
    struct Case {
        std::vector<std::string> keys;
        int scene;   // -1: no load
    };
    const Case cases[] = {{{"0"}, 0}, {{"9"}, 1}, {{"8"}, 2}, {{"7"}, 3}, {{"6"}, 4}, {{"5"}, 5},
                          {{"5", "9"}, 1}, {{"9", "5"}, 1}, {{"6", "0"}, 0}, {{"4"}, -1}, {{"1", "R"}, -1}};
    for (const Case& c : cases) {
        // A fresh app for each case, because a load replaces the scene that holds the component.
        LevelApp level;
        level.loadText(R"({ "scene": "Keys", "objects": [ { "id": "keys", "components": [ { "type": "ReloadLvl" } ] } ] })");
        level.app.runFrames(2);
        // All keys of a case go down before the next frame, so the component sees them together.
        for (const std::string& k : c.keys) level.app.input().keyPress(k);
        level.app.runFrames(2);
        // Checked before the counts, so that a load that failed is reported as such and not as a
        // wrong scene index.
        ASSERT_FALSE(level.app.failure().has_value()) << c.keys.front();
        if (c.scene < 0) {
            EXPECT_EQ(level.sceneLoads(), 0u) << c.keys.front();
        } else {
            EXPECT_EQ(level.sceneLoads(), 1u) << c.keys.front();
            EXPECT_EQ(level.app.sceneIndex(), c.scene) << c.keys.front();
        }
    }
}

} // namespace
} // namespace dt
