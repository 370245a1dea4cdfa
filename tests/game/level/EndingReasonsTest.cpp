/*
 * Runs small levels from scene text and checks what is kept of a level's end: who asked for it,
 * when, and what the result panel shows. Requests go through requestLevelEnd or straight to a
 * GameManager routine; EndingReasons, on the same object as the GameManager, holds the requester,
 * reason and time. The first ending to start wins, so the order of calls in a test matters. The
 * last test only loads scene text and checks the problems reported for a bad reasons list.
 */
#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "game/core/Routines.h"
#include "game/level/EndingReasons.h"
#include "game/level/GameManager.h"
#include "game/level/LevelHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace dt {
namespace {

using levelend::Requester;

// A level whose two result panels are the one design, the complete one with a next button.
const char* kLevel = R"({"objects": [
    {"id": "gm", "name": "GameManager", "components": [
        {"type": "EndingReasons", "reasons": [{"requester": "PlayerTouchedLaser", "text": "The alarm went off."},
                                              {"requester": "CarParked", "text": "Parked."}]},
        {"type": "GameManager", "UIController": "ui"}]},
    {"id": "ui", "name": "UIController", "components": [
        {"type": "UIController", "gameManager": "gm", "LevelCompleteP": "done", "LevelFailedP": "lost"}]},
    {"id": "done", "active": false, "components": [
        {"type": "ResultPanel", "complete": true, "title": "doneTitle", "reason": "doneReason", "time": "doneTime", "nextButton": "doneNext"}],
     "children": [{"id": "doneTitle", "components": [{"type": "Text"}]}, {"id": "doneReason", "components": [{"type": "Text"}]},
                  {"id": "doneTime", "components": [{"type": "Text"}]}, {"id": "doneNext"}]},
    {"id": "lost", "active": false, "components": [
        {"type": "ResultPanel", "title": "lostTitle", "reason": "lostReason", "time": "lostTime", "nextButton": "lostNext"}],
     "children": [{"id": "lostTitle", "components": [{"type": "Text"}]}, {"id": "lostReason", "components": [{"type": "Text"}]},
                  {"id": "lostTime", "components": [{"type": "Text"}]}, {"id": "lostNext"}]}]})";

// An app of its own with kLevel loaded and one frame already run. The accessors dereference what
// they find, so an id passed in has to exist in kLevel and carry the component asked for.
struct Level {
    App app{makeRegistry(), AppOptions{}};

    Level()
    {
        installEngineSystems(app);
        SceneLoadResult r = loadSceneText(app, kLevel, "level.json", 1);
        // gtest's ASSERT macros cannot be used in a constructor, so a failed load is reported with
        // its first problem and the constructor runs on.
        EXPECT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
        app.setScene(std::move(r.scene));
        app.runFrames(1);
    }
    GameManager* gm() { return app.findById("gm")->getComponent<GameManager>(); }
    EndingReasons& ending() { return *app.findById("gm")->getComponent<EndingReasons>(); }
    std::string text(const char* id) { return app.findById(id)->getComponent<Text>()->text; }
};

TEST(EndingReasons, TheFirstRequesterKeepsItsReasonAndTimeAndThePanelShowsThem)
{
    Level level;
    level.app.runFrames(90);   // 1.5 s into the level
    // Two failures in one frame, then a completion: only the first one is the ending.
    requestLevelEnd(level.gm(), routines::kLevelFailed, 1.0f, Requester::PlayerTouchedLaser);
    // Neither later request has a delay, so if one of them counted, its panel would be up before
    // the laser's one-second wait is over.
    requestLevelEnd(level.gm(), routines::kLevelFailed, 0.0f, Requester::PlayerLeftBoundary);
    requestLevelEnd(level.gm(), routines::kLevelComplete, 0.0f, Requester::CarParked);
    EXPECT_EQ(level.ending().requester(), Requester::PlayerTouchedLaser);
    EXPECT_EQ(level.ending().reason(), "The alarm went off.");
    level.app.runFrames(150);   // the delay, and more: the time is the request's
    // The panel opens near 2.5 s, so a time taken then would miss; the one-frame tolerance covers
    // the frame run by Level.
    EXPECT_NEAR(level.ending().timeTaken(), 1.5f, 1.0f / 60);

    ASSERT_TRUE(level.app.findById("lost")->activeSelf());
    EXPECT_FALSE(level.app.findById("done")->activeSelf());
    EXPECT_EQ(level.text("lostTitle"), "Mission failed");
    EXPECT_EQ(level.text("lostReason"), "The alarm went off.");
    // 1.5 s is cut to whole seconds, not rounded up to 00:02.
    EXPECT_EQ(level.text("lostTime"), "Time taken 00:01");
    EXPECT_FALSE(level.app.findById("lostNext")->activeSelf());   // no next level after a failure
}

TEST(EndingReasons, AnEndingNamedByNoRequesterHasItsTimeButNoText)
{
    Level level;
    // 3900 frames at 60 a second make 65 s, shown below as 01:05.
    level.app.runFrames(60 * 65);
    // Ended by the routine's name alone (a binding, a script): no requester, and none later.
    level.gm()->startRoutine(routines::kLevelComplete, Arg(0.0f));
    level.app.runFrames(3);
    // The level has already ended, so this request must leave neither its requester nor the laser
    // text behind.
    requestLevelEnd(level.gm(), routines::kLevelFailed, 0.0f, Requester::PlayerTouchedLaser);
    level.app.runFrames(1);
    EXPECT_EQ(level.ending().requester(), Requester::None);
    EXPECT_NEAR(level.ending().timeTaken(), 65.0f, 0.05f);   // noted at the next frame
    EXPECT_EQ(level.text("doneTitle"), "Mission complete");
    EXPECT_EQ(level.text("doneReason"), "");
    EXPECT_EQ(level.text("doneTime"), "Time taken 01:05");
    EXPECT_TRUE(level.app.findById("doneNext")->activeSelf());

    // A requester the scene gives no text shows none either.
    Level landed;
    // kLevel has texts for the laser and the parked car only; this requester is still recorded,
    // just without a reason.
    requestLevelEnd(landed.gm(), routines::kLevelComplete, 0.0f, Requester::PlaneLanded);
    landed.app.runFrames(2);
    EXPECT_EQ(landed.ending().requester(), Requester::PlaneLanded);
    EXPECT_TRUE(landed.app.findById("done")->activeSelf());
    EXPECT_EQ(landed.text("doneReason"), "");
}

TEST(EndingReasons, ASceneGivesEachRequesterOneText)
{
    struct Case {
        const char* reasons;
        const char* problem;   // "" for none
    };
    // Paths count from zero. A repeated or absent requester is reported against the whole list,
    // with the entry's index in the message; an unknown name is reported against that entry's own
    // requester field.
    const Case cases[] = {
        {R"([{"requester": "ClockRanOut", "text": "Too slow."}, {"requester": "PlayerDied", "text": "Down."}])", ""},
        {R"([{"requester": "ClockRanOut", "text": "a"}, {"requester": "ClockRanOut", "text": "b"}])",
         "level.json: /objects/0/components/0/reasons: entry 1 gives a second text to its requester"},
        {R"([{"text": "Who?"}])", "level.json: /objects/0/components/0/reasons: entry 0 names no requester"},
        {R"([{"requester": "Lazer", "text": "x"}])", "level.json: /objects/0/components/0/reasons/0/requester: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reasons);
        App app(makeRegistry(), AppOptions{});
        const std::string scene = std::string(R"({"objects": [{"id": "gm", "components": [{"type": "EndingReasons", "reasons": )") + c.reasons + "}]}]}";
        SceneLoadResult r = loadSceneText(app, scene, "level.json", 1);
        if (!*c.problem) {
            EXPECT_TRUE(r.scene);
            continue;
        }
        ASSERT_EQ(r.problems.size(), 1u);
        // rfind from position 0 can match only at the start, so this is a prefix test: the Lazer
        // case pins the path and leaves the rest of the message open.
        EXPECT_EQ(r.problems[0].text().rfind(c.problem, 0), 0u) << r.problems[0].text();
    }
}

} // namespace
} // namespace dt
