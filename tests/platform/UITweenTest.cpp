/*
 * Steps tweens and panels frame by frame at a fixed rate and checks their values at exact frame
 * counts. Each test builds a Stage, loads its objects from JSON, runs frames and reads the
 * transform, image or counters. At the default 60 frames a second, durations turn into whole
 * frames, so the tests can look just before and just at an end. Time scale is changed after
 * loading to separate real time from scaled time.
 */
#include "engine/App.h"
#include "engine/EngineComponents.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "game/GameComponents.h"
#include "platform/PanelTween.h"
#include "platform/UITween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dt {
namespace {

// Registers the engine's and the game's components only, which is enough for the types the scenes
// below name.
std::shared_ptr<const Registry> tweenRegistry()
{
    auto r = std::make_shared<Registry>();
    registerEngineComponents(*r);
    registerGameComponents(*r);
    return r;
}

// An app with a fixed frame rate and a scene loader, made anew by each test so that time and scene
// start fresh.
struct Stage {
    App app;
    explicit Stage(double fps = 60) : app(tweenRegistry(), options(fps)) { installSceneLoader(app); }
    // Static because the constructor calls it while app is still being initialised.
    static AppOptions options(double fps)
    {
        AppOptions o;
        o.fps = fps;
        return o;
    }
    // Wraps the objects in a scene and installs it only if loading gave one. On failure the app
    // keeps no scene and the problems tell why, so callers expect an empty list before they look
    // up objects.
    std::vector<LoadProblem> load(const std::string& objects)
    {
        auto r = loadSceneText(app, R"({ "objects": [ )" + objects + " ] }", "tween.json", 0);
        if (r.scene) app.setScene(std::move(r.scene));
        return r.problems;
    }
    GameObject* obj(std::string_view id) { return app.findById(id); }
};

TEST(PositionTween, MovesFromStartToEndOverItsDurationAndLandsExactly)
{
    Stage s;
    ASSERT_TRUE(s.load(R"({ "id": "p", "name": "P", "components": [
        { "type": "PositionTween", "from": [0, -500, 0], "to": [0.3, 0, 0], "duration": 1 } ] })").empty());
    GameObject* p = s.obj("p");
    auto* tween = p->getComponent<PositionTween>();
    // Half of the 60 frames: -500 goes half-way to 0, which is -250.
    s.app.runFrames(30);
    EXPECT_NEAR(p->transform().localPosition.y, -250, 1e-3);
    EXPECT_TRUE(tween->enabled());
    // After 59 frames a sixtieth of the way is left, so y is still about -8.3. The end must not
    // come a frame early.
    s.app.runFrames(29);
    EXPECT_LT(p->transform().localPosition.y, 0);
    s.app.frame();   // the 60th update: exactly the end value
    EXPECT_EQ(p->transform().localPosition, Vec3(0.3f, 0, 0));
    EXPECT_TRUE(tween->finished());
    EXPECT_FALSE(tween->enabled());
}

TEST(PositionTween, WaitsOutItsDelayAndFollowsItsCurve)
{
    Stage s;
    ASSERT_TRUE(s.load(R"({ "id": "p", "name": "P", "position": [7, 7, 7], "components": [
        { "type": "PositionTween", "from": [0, 0, 0], "to": [100, 0, 0], "duration": 1, "delay": 0.5,
          "animationCurve": [[0, 0], [0.5, 0.8], [1, 1]] } ] })").empty());
    GameObject* p = s.obj("p");
    // 29 frames are just under the 0.5 s delay. The position stays the scene's own and does not
    // jump to the tween's start value.
    s.app.runFrames(29);
    EXPECT_EQ(p->transform().localPosition, Vec3(7, 7, 7));   // untouched during the delay
    s.app.runFrames(31);
    EXPECT_NEAR(p->transform().localPosition.x, 80, 1e-3);   // half-way in time, 0.8 on the curve
    // Now 0.75 s into the tween, half-way between the keys at 0.5 and 1, so the curve gives 0.9
    // and x is 90.
    s.app.runFrames(15);
    EXPECT_NEAR(p->transform().localPosition.x, 90, 1e-3);
}

TEST(PositionTween, RunsOnRealTimeAtTimeScaleZeroUnlessSetToScaledTime)
{
    Stage s;
    ASSERT_TRUE(s.load(R"({ "id": "real", "name": "R", "components": [
          { "type": "PositionTween", "from": [0, 0, 0], "to": [10, 0, 0], "duration": 0.5 } ] },
        { "id": "scaled", "name": "S", "components": [
          { "type": "PositionTween", "from": [0, 0, 0], "to": [10, 0, 0], "duration": 0.5, "scaledTime": true } ] })")
                    .empty());
    s.app.time().setTimeScale(0);   // a pause panel is up
    // 40 frames are more than the 30 that the tween needs, so the real-time one is done while the
    // scaled one has not moved at all.
    s.app.runFrames(40);
    EXPECT_EQ(s.obj("real")->transform().localPosition, Vec3(10, 0, 0));
    EXPECT_EQ(s.obj("scaled")->transform().localPosition, Vec3(0, 0, 0));
    // At double speed 15 frames count as 0.5 s, the whole duration. The scaled tween starts from
    // its beginning, as the pause used up none of it.
    s.app.time().setTimeScale(2);
    s.app.runFrames(15);
    EXPECT_EQ(s.obj("scaled")->transform().localPosition, Vec3(10, 0, 0));
}

TEST(PositionTween, RunsItsFinishHandlersOnceAndPlaysAgainForward)
{
    Stage s;
    ASSERT_TRUE(s.load(R"({ "id": "p", "name": "P", "components": [
          { "type": "PositionTween", "from": [0, 0, 0], "to": [1, 0, 0], "duration": 0.25,
            "onFinished": [ { "target": "panel", "call": "PanelTween.Toggle" } ] } ] },
        { "id": "panel", "name": "Panel", "components": [ { "type": "PanelTween" } ] })")
                    .empty());
    // A reference, so later checks read the panel's live count without looking it up again.
    auto& toggles = s.obj("panel")->getComponent<PanelTween>()->toggles;
    // 0.25 s is 15 frames: nothing is called after 14, the handler runs on the 15th, and the 30
    // frames after that must not call it again.
    s.app.runFrames(14);
    EXPECT_EQ(toggles, 0);
    s.app.frame();
    EXPECT_EQ(toggles, 1);
    s.app.runFrames(30);
    EXPECT_EQ(toggles, 1);
    auto* tween = s.obj("p")->getComponent<PositionTween>();
    // The tween disabled itself when it finished, so playing again has to enable it and start over
    // from 0. One frame later x is 1/15, and the handler runs a second time at the end of the
    // replay.
    tween->PlayForward();
    EXPECT_TRUE(tween->enabled());
    s.app.frame();
    EXPECT_NEAR(s.obj("p")->transform().localPosition.x, 1.0f / 15, 1e-4);
    s.app.runFrames(14);
    EXPECT_EQ(toggles, 2);
}

TEST(ScaleTween, LoopsAndPingPongsUntilDisabled)
{
    Stage s;
    ASSERT_TRUE(s.load(R"({ "id": "loop", "name": "L", "components": [
          { "type": "ScaleTween", "from": [1, 1, 1], "to": [2, 2, 2], "duration": 1, "style": "Loop" } ] },
        { "id": "pong", "name": "P", "components": [
          { "type": "ScaleTween", "from": [1, 1, 1], "to": [2, 2, 2], "duration": 1, "style": "PingPong" } ] })")
                    .empty());
    // Both read 1.5 here, the loop on its second way up and the ping-pong on its way down, so only
    // the next step tells the two styles apart.
    s.app.runFrames(90);   // 1.5 s
    EXPECT_NEAR(s.obj("loop")->transform().localScale.x, 1.5f, 1e-3);
    EXPECT_NEAR(s.obj("pong")->transform().localScale.x, 1.5f, 1e-3);
    s.app.runFrames(15);   // 1.75 s: the loop is three quarters through again, the ping-pong on its way back
    EXPECT_NEAR(s.obj("loop")->transform().localScale.x, 1.75f, 1e-3);
    EXPECT_NEAR(s.obj("pong")->transform().localScale.x, 1.25f, 1e-3);
    auto* pong = s.obj("pong")->getComponent<ScaleTween>();
    // Disabling freezes the scale where it is and does not count as finishing, as a repeating
    // tween has no end of its own.
    pong->setEnabled(false);
    s.app.runFrames(30);
    EXPECT_NEAR(s.obj("pong")->transform().localScale.x, 1.25f, 1e-3);
    EXPECT_FALSE(pong->finished());
    EXPECT_EQ(ScaleTween().from, Vec3(1));   // a fresh scale tween leaves the scale as it is
}

TEST(UITween, BadSettingsAreRefusedWithTheirPlace)
{
    Stage s;
    // Bad values sit in several components of one object, and a single load must report them
    // together and not stop at the first.
    const auto problems = s.load(R"({ "id": "p", "name": "P", "components": [
        { "type": "PositionTween", "duration": -1, "animationCurve": [[0.5, 0], [0.2, 1]] },
        { "type": "PanelTween", "duration": -0.5 }, { "type": "DelayedOpen", "delay": -2 } ] })");
    std::string all;
    for (const auto& p : problems) all += p.text() + "\n";
    EXPECT_NE(all.find("duration: must be 0 or more seconds"), std::string::npos) << all;
    EXPECT_NE(all.find("keys must be in time order"), std::string::npos) << all;
    EXPECT_NE(all.find("delay: must be 0 or more seconds"), std::string::npos) << all;
    // Settings that are refused leave no scene behind, so a bad tween can't run.
    EXPECT_EQ(s.app.scene(), nullptr);
}

TEST(PanelTween, OpensAndClosesOverItsDurationKeepingItsOwnScale)
{
    Stage s;
    ASSERT_TRUE(s.load(R"({ "id": "panel", "name": "Panel", "scale": [2, 2, 1], "components": [
        { "type": "PanelTween", "duration": 0.5, "isOpen": false } ] })").empty());
    GameObject* panel = s.obj("panel");
    auto* tween = panel->getComponent<PanelTween>();
    EXPECT_EQ(panel->transform().localScale, Vec3(0));   // starts closed, unseen
    // Toggle() only sets the direction; the scale changes over the frames that follow.
    tween->Toggle();
    // 15 of 30 frames, so the panel is half open.
    s.app.runFrames(15);
    EXPECT_NEAR(tween->openness(), 0.5f, 1e-4);
    EXPECT_TRUE(tween->animating());
    s.app.runFrames(15);   // 0.5 s: open, exactly at its scene scale
    EXPECT_EQ(panel->transform().localScale, Vec3(2, 2, 1));
    EXPECT_FALSE(tween->animating());
    tween->Toggle();
    // 6 of 30 frames closes a fifth, leaving openness at 0.8. Turning back starts from there, so
    // it takes 6 frames and not a full 30: still moving after 5, done on the next.
    s.app.runFrames(6);
    tween->Toggle();   // turned back after a fifth of the way: as long again to be open
    s.app.runFrames(5);
    EXPECT_TRUE(tween->animating());
    s.app.frame();
    EXPECT_EQ(panel->transform().localScale, Vec3(2, 2, 1));
    EXPECT_EQ(tween->toggles, 3);
}

TEST(PanelTween, APanelSavedAtScaleZeroOpensToOne)
{
    Stage s;
    ASSERT_TRUE(s.load(R"({ "id": "panel", "name": "Panel", "scale": [0, 0, 0], "components": [
        { "type": "PanelTween", "duration": 0.25, "isOpen": false } ] })").empty());
    // The open scale is normally the scene's own, but zero would leave an open panel unseen, so 1
    // is used instead. 15 frames cover the 0.25 s.
    s.obj("panel")->getComponent<PanelTween>()->Toggle();
    s.app.runFrames(15);
    EXPECT_EQ(s.obj("panel")->transform().localScale, Vec3(1));
}

TEST(PanelTween, RunsAtTimeScaleZeroUnlessSetToScaledTime)
{
    Stage s;
    ASSERT_TRUE(s.load(R"({ "id": "real", "name": "R", "components": [ { "type": "PanelTween" } ] },
        { "id": "scaled", "name": "S", "components": [ { "type": "PanelTween", "scaledTime": true } ] })")
                    .empty());
    s.app.time().setTimeScale(0);
    // Neither panel sets isOpen, and both start open, so a toggle closes them. At time scale zero
    // the real-time one shrinks to 0 within the 18 frames and the scaled one stays at 1.
    for (const char* id : {"real", "scaled"}) s.obj(id)->getComponent<PanelTween>()->Toggle();
    s.app.runFrames(18);   // 0.3 s
    EXPECT_EQ(s.obj("real")->transform().localScale, Vec3(0));
    EXPECT_EQ(s.obj("scaled")->transform().localScale, Vec3(1));
}

TEST(DelayedOpen, TogglesItsPanelAfterItsDelayAtStartAndOnEveryPlayTween)
{
    Stage s;
    // The first DelayedOpen names no tween and drives the panel on its own object. The second
    // points at that panel by id and does not play at start, so it adds nothing to the count until
    // it is told to.
    ASSERT_TRUE(s.load(R"({ "id": "a", "name": "A", "components": [
          { "type": "PanelTween", "isOpen": false }, { "type": "DelayedOpen", "delay": 0.25 } ] },
        { "id": "b", "name": "B", "components": [ { "type": "DelayedOpen", "tween": "a", "playOnStart": false } ] })")
                    .empty());
    auto* panel = s.obj("a")->getComponent<PanelTween>();
    s.app.time().setTimeScale(0);   // real time by default
    // 15 frames make up the 0.25 s, yet the toggle comes only on the frame after them.
    s.app.runFrames(15);
    EXPECT_EQ(panel->toggles, 0);
    s.app.frame();
    EXPECT_EQ(panel->toggles, 1);
    EXPECT_TRUE(panel->isOpen);
    // Starts the routine by its name, as a scene event could; true means that the component knows
    // it.
    EXPECT_TRUE(s.obj("b")->getComponent<DelayedOpen>()->startRoutine("PlayTween"));
    s.app.frame();   // no delay: the next due routines
    EXPECT_EQ(panel->toggles, 2);
}

} // namespace
} // namespace dt

namespace dt {
namespace {

TEST(PanelTween, AFadeDrivesTheImagesAlphaOverRealTimeAndLeavesTheScale)
{
    Stage s;
    ASSERT_TRUE(s.load(R"({ "id": "fade", "name": "Fade", "components": [
          { "type": "Image", "color": [0, 0, 0, 0.8] },
          { "type": "PanelTween", "duration": 1.5, "fade": true } ] })")
                    .empty());
    GameObject& fade = *s.obj("fade");
    auto& tween = *fade.getComponent<PanelTween>();
    const Image& image = *fade.getComponent<Image>();
    // The panel is open by default, so this frame must leave the alpha at the scene's 0.8 and not
    // raise it to 1.
    s.app.frame();
    EXPECT_FLOAT_EQ(image.color.a, 0.8f);   // open: the scene's own alpha
    s.app.time().setTimeScale(0);           // a paused start panel does not hold a fade up
    tween.Toggle();
    // Seconds after the toggle, and the alpha then: 0.8 fading to 0 over 1.5 s, then held.
    const struct { int frames; float alpha; } closing[] = {{0, 0.8f}, {45, 0.4f}, {45, 0.0f}, {30, 0.0f}};
    // The step of 0 frames shows that Toggle() alone changes nothing. Then 45 frames are 0.75 s,
    // half of the fade, so 0.8 drops to 0.4 and then to 0, where the last 30 frames must hold it.
    // The scale stays at 1 throughout, as a fade replaces the scaling.
    for (const auto& step : closing) {
        s.app.runFrames(step.frames);
        EXPECT_NEAR(image.color.a, step.alpha, 1e-4f) << step.frames;
        EXPECT_EQ(fade.transform().localScale, Vec3(1.0f));
    }
    tween.Toggle();   // and back up to black
    // 30 frames are 0.5 s, a third of 1.5 s, so the alpha is a third of 0.8. The next 60 finish
    // the way back to exactly 0.8.
    s.app.runFrames(30);
    EXPECT_NEAR(image.color.a, 0.8f / 3, 1e-4f);
    s.app.runFrames(60);
    EXPECT_FLOAT_EQ(image.color.a, 0.8f);
}

} // namespace
} // namespace dt
