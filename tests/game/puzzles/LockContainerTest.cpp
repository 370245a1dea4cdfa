/*
 * Drives a lock-picking puzzle through a real App: the player comes near, a button opens the
 * panel, a moving pin is stopped, and the outcome reaches the HUD and the level's end. Safe loads
 * a scene from disk, runs one frame and offers helpers for clicks and positions, while the last
 * two tests load scene text of their own. Time advances by counted frames, 60 to a second, so pin
 * positions and panel delays follow from frame counts. Order matters: the player must be near
 * before the puzzle opens, and it must be open before a pick counts.
 */
#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "game/level/GameManager.h"
#include "game/puzzles/LockContainer.h"
#include "platform/PanelTween.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace dt {
namespace {

AppOptions options()
{
    AppOptions o;
    // Needed by the tests that read trace().logLines().
    o.keepTrace = true;
    return o;
}

// The safe of tests/game/puzzles/lock.json: its puzzle's window is [0.4, 0.6], the pin sweeps once a
// second, three misses fail; success completes the level, failure fails it. The player starts 10 m
// away.
struct Safe {
    App app{makeRegistry(), options()};

    Safe()
    {
        installEngineSystems(app);
        SceneLoadResult r = loadSceneFile(app, std::string(DT_SOURCE_DIR) + "/tests/game/puzzles/lock.json", 1);
        // The conditional keeps front() from being called on an empty problem list when the load
        // succeeds.
        EXPECT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
        if (r.scene) app.setScene(std::move(r.scene));
        app.runFrames(1);
    }
    GameObject& obj(const char* id)
    {
        GameObject* o = app.findById(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    bool active(const char* id) { return obj(id).activeSelf(); }
    LockContainer& lock() { return *obj("safe").getComponent<LockContainer>(); }
    GameManager& gm() { return *obj("gm").getComponent<GameManager>(); }
    bool click(const char* id) { return obj(id).getComponent<Button>()->click(); }
    void comeNear()
    {
        // At 1.5 the player is in reach; the first test moves it to 2.5, which is out of reach
        // again.
        obj("player").transform().setPosition(Vec3(0, 0, 1.5f));
        app.runFrames(1);
    }
    // Opens the puzzle; the pin then stands at k/60 after k frames.
    void open()
    {
        comeNear();
        // ASSERT_TRUE returns from the function it stands in, so open() must return void.
        ASSERT_TRUE(click("interactButton"));
    }
    void pickAfter(int frames)
    {
        app.runFrames(frames);
        // The click's result is dropped; a refused click shows up in the miss count or the outcome
        // that the caller checks.
        click("pickButton");
    }
    // True only with both parts visible. A false result doesn't prove that both are hidden, so the
    // opening test checks them one by one.
    bool hudShown() { return active("joystick") && active("fireButton"); }
};

TEST(LockContainer, TheInteractButtonShowsOnlyWhileTheActivatorIsNear)
{
    Safe s;
    EXPECT_FALSE(s.active("interactButton"));
    EXPECT_FALSE(s.active("lockPanel"));   // the puzzle hides until it is used
    s.lock().Interact();                   // from afar: nothing
    EXPECT_FALSE(s.lock().showing());
    s.comeNear();
    EXPECT_TRUE(s.active("interactButton"));
    s.obj("player").setTag("Untagged");   // only the activator tag counts
    // The button is checked after a frame has run on the changed tag or position, not straight
    // after the change.
    s.app.runFrames(1);
    EXPECT_FALSE(s.active("interactButton"));
    s.obj("player").setTag("Player");
    s.app.runFrames(1);
    EXPECT_TRUE(s.active("interactButton"));
    s.obj("player").transform().setPosition(Vec3(0, 0, 2.5f));
    s.app.runFrames(1);
    EXPECT_FALSE(s.active("interactButton"));
}

TEST(LockContainer, OpeningHidesTheHudAndAStopInsideTheWindowSolvesTheLock)
{
    Safe s;
    s.open();
    EXPECT_TRUE(s.lock().showing());
    EXPECT_TRUE(s.active("lockPanel"));
    EXPECT_FALSE(s.active("interactButton"));
    EXPECT_FALSE(s.active("joystick"));
    EXPECT_FALSE(s.active("fireButton"));
    s.pickAfter(12);   // pin 0.2: a miss
    EXPECT_EQ(s.lock().misses(), 1);
    EXPECT_TRUE(s.lock().showing());
    // The frames add up since opening: 12 + 18 = 30, so the pin is at 30/60 = 0.5, inside [0.4,
    // 0.6].
    s.pickAfter(18);   // pin 0.5
    EXPECT_NEAR(s.obj("pinBar").getComponent<Image>()->fillAmount(), 0.5f, 1e-4);
    EXPECT_TRUE(s.lock().unlocked());
    EXPECT_FALSE(s.lock().showing());
    EXPECT_FALSE(s.active("lockPanel"));
    EXPECT_TRUE(s.hudShown());
    EXPECT_TRUE(s.gm().ended);
    // Comparing the whole list also rules out a second completion line or any other log output.
    EXPECT_EQ(s.app.trace().logLines(), std::vector<std::string>{"LevelCompleeeeete"});
    // 55 frames are about 0.92 s and 65 are about 1.08 s, so the two checks bracket the one-second
    // delay without depending on the exact frame.
    s.app.runFrames(55);
    EXPECT_FALSE(s.active("completePanel"));
    s.app.runFrames(10);   // 1 s after the pick
    EXPECT_TRUE(s.active("completePanel"));
    // An open lock stays open: no button, no puzzle.
    s.app.time().setTimeScale(1);
    s.app.runFrames(5);
    EXPECT_FALSE(s.active("interactButton"));
    // Calls the method directly, because a hidden button alone wouldn't prove that the lock itself
    // refuses.
    s.lock().Interact();
    EXPECT_FALSE(s.lock().showing());
}

TEST(LockContainer, ThreeMissesFailTheLock)
{
    Safe s;
    s.open();
    s.pickAfter(6);    // 0.1
    s.pickAfter(60);   // 1.1: 0.9 on the way down
    EXPECT_EQ(s.lock().misses(), 2);
    EXPECT_FALSE(s.gm().ended);
    // 6 + 60 + 12 = 78 frames give 1.3 of travel, which folds back to 2 - 1.3 = 0.7, above the
    // window's end at 0.6. This is the third miss, and only now does the level end.
    s.pickAfter(12);   // 0.7
    EXPECT_FALSE(s.lock().showing());
    EXPECT_FALSE(s.lock().unlocked());
    EXPECT_TRUE(s.hudShown());
    EXPECT_TRUE(s.gm().ended);
    s.app.runFrames(55);
    EXPECT_FALSE(s.active("failPanel"));
    s.app.runFrames(10);
    EXPECT_TRUE(s.active("failPanel"));
    EXPECT_FALSE(s.active("completePanel"));
    // The completion line seen in the solving test must not appear here, and failing by the lock
    // logs nothing of its own.
    EXPECT_TRUE(s.app.trace().logLines().empty());
}

TEST(LockContainer, ThePinBouncesBetweenTheEndsOfItsTrack)
{
    Safe s;
    s.open();
    struct Step {
        int frames;   // since the last step
        float pin;
    };
    // The travel adds up to 0.5, 1.0, 1.25, 2.0 and 2.1. Past 1 the pin comes back down (2 - 1.25
    // = 0.75), and at 2 a new sweep starts from 0.
    const Step steps[] = {{30, 0.5f}, {30, 1.0f}, {15, 0.75f}, {45, 0.0f}, {6, 0.1f}};
    for (const Step& st : steps) {
        s.app.runFrames(st.frames);
        EXPECT_NEAR(s.lock().pin(), st.pin, 1e-3);
    }
    // A stopped clock holds the pin.
    s.app.time().setTimeScale(0);
    s.app.runFrames(30);
    EXPECT_NEAR(s.lock().pin(), 0.1f, 1e-3);
}

TEST(LockContainer, ClosingWithoutAnOutcomeBringsTheHudBackAndANewAttemptStartsAfresh)
{
    Safe s;
    s.open();
    s.pickAfter(6);
    s.pickAfter(6);
    // Two misses leave one in hand, so closing now happens with no outcome; a third would have
    // failed the level.
    ASSERT_EQ(s.lock().misses(), 2);
    ASSERT_TRUE(s.click("closeButton"));
    EXPECT_FALSE(s.lock().showing());
    EXPECT_TRUE(s.hudShown());
    EXPECT_TRUE(s.active("interactButton"));
    EXPECT_FALSE(s.gm().ended);
    s.click("pickButton");   // the panel is hidden: the button takes no click
    s.lock().Pick();         // and a call by name does nothing either
    EXPECT_EQ(s.lock().misses(), 2);
    ASSERT_TRUE(s.click("interactButton"));
    // Opening resets the misses and the pin at once, before another frame runs.
    EXPECT_EQ(s.lock().misses(), 0);
    EXPECT_NEAR(s.lock().pin(), 0.0f, 1e-6);
    s.pickAfter(6);
    EXPECT_EQ(s.lock().misses(), 1);
}

TEST(LockContainer, OutcomesAfterTheLevelEndedOnlyBringTheHudBack)
{
    struct Case {
        const char* earlierEnding;
        bool solve;
        const char* panel;   // the panel the earlier ending shows
        const char* other;
    };
    // Each case pairs an earlier ending with the opposite puzzle outcome, so a lock that overrode
    // the ending would show the other panel.
    const Case cases[] = {{"LevelFailed", true, "failPanel", "completePanel"},
                          {"LevelComplete", false, "completePanel", "failPanel"}};
    for (const Case& c : cases) {
        Safe s;
        s.open();
        // With an argument of 0 the panel is expected within the next two frames, instead of about
        // a second later as after a pick.
        s.gm().startRoutine(c.earlierEnding, Arg(0.0f));
        s.app.runFrames(2);
        ASSERT_TRUE(s.active(c.panel)) << c.earlierEnding;
        s.app.time().setTimeScale(1);   // the pin moves again, as if the puzzle went on
        if (c.solve) {
            // Even if the pin moved during the two frames above, 32/60 is about 0.53 and still
            // inside the window. The misses below stay outside it too: 18 + 2 frames give about
            // 0.33, under 0.4.
            s.pickAfter(30);
        } else {
            for (int i = 0; i < 3; ++i) s.pickAfter(6);
        }
        EXPECT_EQ(s.lock().unlocked(), c.solve) << c.earlierEnding;
        EXPECT_TRUE(s.hudShown()) << c.earlierEnding;
        // 90 frames are 1.5 s, longer than the one second after which a late outcome would show
        // its panel.
        s.app.runFrames(90);
        EXPECT_TRUE(s.active(c.panel)) << c.earlierEnding;
        EXPECT_FALSE(s.active(c.other)) << c.earlierEnding;
        const auto lines = s.app.trace().logLines();
        // An upper bound rather than an exact count, because the same check serves both the failed
        // and the completed level.
        EXPECT_LE(std::count(lines.begin(), lines.end(), "LevelCompleeeeete"), 1);
    }
}

TEST(LockContainer, TheHooksShowTheHudAndALateOneChangesNothingElse)
{
    Safe s;
    s.gm().startRoutine("LevelComplete", Arg(0.0f));
    s.app.runFrames(2);
    // The HUD is hidden by hand, so that only the hook can be what shows it again.
    s.obj("joystick").setActive(false);
    s.obj("fireButton").setActive(false);
    s.lock().LevelFail();   // after completion: only the HUD comes back
    EXPECT_TRUE(s.hudShown());
    s.app.runFrames(90);
    EXPECT_TRUE(s.active("completePanel"));
    EXPECT_FALSE(s.active("failPanel"));

    // An empty list: only the level-end request.
    Safe t;
    // A fresh safe is used because the level in the first one has already ended.
    t.lock().GUIToEnable.clear();
    t.obj("joystick").setActive(false);
    t.lock().LevelFail();
    EXPECT_FALSE(t.active("joystick"));
    EXPECT_TRUE(t.gm().ended);
    t.app.runFrames(55);
    EXPECT_FALSE(t.active("failPanel"));
    t.app.runFrames(10);
    EXPECT_TRUE(t.active("failPanel"));
}

TEST(LockContainer, TheOutcomeListsAreMessagesToItsOwnObjectAndUnknownNamesAreSkipped)
{
    App app(makeRegistry(), options());
    installEngineSystems(app);
    // The three known entries share one name with an unknown one among them, so the count shows
    // that repeats are delivered separately and that the unknown name doesn't stop those after it.
    SceneLoadResult r = loadSceneText(app, R"({ "scene": "Door", "objects": [
        { "id": "player", "tag": "Player" },
        { "id": "door", "components": [
            { "type": "LockContainer", "windowStart": 0, "windowEnd": 1,
              "onSuccess": ["Toggle", "NoSuchOperation", "Toggle", "Toggle"], "onFailure": ["LevelFail"] },
            { "type": "PanelTween" } ] } ] })", "door.json", 1);
    ASSERT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
    app.setScene(std::move(r.scene));
    app.runFrames(2);
    auto* lock = app.findById("door")->getComponent<LockContainer>();
    // No frame runs between opening and picking, so the pin is still at 0. That equals
    // windowStart, which makes the lower bound inclusive.
    lock->Interact();
    lock->Pick();   // any stop opens a lock whose window is the whole track
    EXPECT_TRUE(lock->unlocked());
    EXPECT_EQ(app.findById("door")->getComponent<PanelTween>()->toggles, 3);
    EXPECT_FALSE(app.failure().has_value());
}

TEST(LockContainer, BadSettingsInASceneAreRefusedWithTheirField)
{
    struct Case {
        const char* settings;
        const char* field;
    };
    // The window is judged as a pair and reported under windowStart, even when windowEnd alone is
    // out of range, as with 1.5.
    const Case cases[] = {{R"("windowStart": 0.7, "windowEnd": 0.6)", "windowStart"},
                          {R"("windowEnd": 1.5)", "windowStart"},
                          {R"("maxMisses": 0)", "maxMisses"},
                          {R"("pinSpeed": -1)", "pinSpeed"},
                          {R"("activatorTag": "")", "activatorTag"},
                          {R"("onFailure": ["LevelFail", ""])", "onFailure"}};
    for (const Case& c : cases) {
        App app(makeRegistry(), options());
        installSceneLoader(app);
        SceneLoadResult r = loadSceneText(app, std::string(R"({ "scene": "Bad", "objects": [ { "id": "lock",
            "components": [ { "type": "LockContainer", )") + c.settings + " } ] } ] }", "bad.json", 1);
        EXPECT_FALSE(r.scene) << c.settings;
        // Stops the test here, because the next line reads the first problem and an empty list has
        // none.
        ASSERT_FALSE(r.problems.empty()) << c.settings;
        EXPECT_NE(r.problems.front().text().find(c.field), std::string::npos) << r.problems.front().text();
    }
}

} // namespace
} // namespace dt
