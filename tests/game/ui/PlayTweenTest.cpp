/*
 * Checks that switching a panel off and on restarts its position and scale tweens from the
 * beginning, and that a tooltip hides its object at the first frame. Panels wraps a list of
 * objects into scene text, loads it and steps the App by frames, 60 to a second. The restart puts
 * new tween components in place of the old ones, so tests fetch a tween after the panel is shown
 * again and let a frame pass before counting components.
 */
#include "engine/App.h"
#include "engine/EngineComponents.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "game/GameComponents.h"
#include "game/ui/PlayTween.h"
#include "game/ui/ToolTip.h"
#include "platform/PanelTween.h"
#include "platform/UITween.h"

#include <gtest/gtest.h>

#include <string>

namespace dt {
namespace {

struct Panels {
    // The registry is filled inside the initialiser because the App takes it at construction,
    // before the constructor body loads a scene that names these component types.
    App app{[] {
        auto r = std::make_shared<Registry>();
        registerEngineComponents(*r);
        registerGameComponents(*r);
        return r;
    }()};

    explicit Panels(const std::string& objects)
    {
        installSceneLoader(app);
        auto r = loadSceneText(app, R"({ "objects": [ )" + objects + " ] }", "panels.json", 0);
        // Each problem fails the test, even if a scene was still produced.
        for (const auto& p : r.problems) ADD_FAILURE() << p.text();
        if (r.scene) app.setScene(std::move(r.scene));
    }
    GameObject* obj(std::string_view id) { return app.findById(id); }
    void showAgain(std::string_view id)
    {
        // Off and on follow each other with no frame between, so checks right after this call see
        // what the restart did by itself.
        obj(id)->setActive(false);
        obj(id)->setActive(true);
    }
};

// Slides in from below after a quarter second; its end toggles the counter's panel tween.
const char* kSlidingPanel = R"(
    { "id": "panel", "name": "Panel", "position": [0, -500, 0], "components": [
        { "type": "PositionTween", "from": [0, -500, 0], "to": [0, 0, 0], "duration": 1, "delay": 0.25,
          "onFinished": [ { "target": "counter", "call": "PanelTween.Toggle" } ] },
        { "type": "Image" }, { "type": "PlayTween" } ] },
    { "id": "counter", "name": "Counter", "components": [ { "type": "PanelTween" } ] })";

TEST(PlayTween, APanelShownAgainHalfwayJumpsBackAndSlidesTheFullDuration)
{
    Panels p(kSlidingPanel);
    GameObject* panel = p.obj("panel");
    // 45 frames are 0.75 s; less the 0.25 s delay, that is 0.5 s of a 1 s slide from -500 to 0,
    // hence -250.
    p.app.runFrames(45);   // half-way through the slide
    ASSERT_NEAR(panel->transform().localPosition.y, -250, 1e-3);

    p.showAgain("panel");
    EXPECT_EQ(panel->transform().localPosition, Vec3(0, -500, 0));
    // The image is visible at once, although the slide is still waiting out its delay.
    EXPECT_TRUE(panel->getComponent<Image>()->enabled());
    p.app.runFrames(15);   // its delay
    EXPECT_EQ(panel->transform().localPosition, Vec3(0, -500, 0));
    // One frame short of the 60 that the slide takes, so the panel must not have arrived and the
    // finish handler must not have run.
    p.app.runFrames(59);
    EXPECT_LT(panel->transform().localPosition.y, 0);
    EXPECT_EQ(p.obj("counter")->getComponent<PanelTween>()->toggles, 0);
    p.app.frame();   // delay and duration, from the moment it was shown again
    EXPECT_EQ(panel->transform().localPosition, Vec3(0, 0, 0));
    // The finish handlers came over to the new tween, and ran once.
    EXPECT_EQ(p.obj("counter")->getComponent<PanelTween>()->toggles, 1);
    // Another full second would reveal a second finish, for example from the replaced tween still
    // running.
    p.app.runFrames(60);
    EXPECT_EQ(p.obj("counter")->getComponent<PanelTween>()->toggles, 1);
    EXPECT_EQ(panel->getComponents<PositionTween>().size(), 1u);   // the old one is gone
}

TEST(PlayTween, APanelShownAtTimeScaleZeroStillSlidesIn)
{
    // scaledTime and PingPong differ from what is expected after the restart, so carrying them
    // over by mistake would be noticed.
    Panels p(R"({ "id": "panel", "name": "Panel", "components": [
        { "type": "PositionTween", "from": [0, -500, 0], "to": [0, 0, 0], "duration": 0.5, "scaledTime": true,
          "style": "PingPong" },
        { "type": "Image" }, { "type": "PlayTween" } ] })");
    p.app.time().setTimeScale(0);   // a result panel appears as time stops
    p.showAgain("panel");
    auto* tween = p.obj("panel")->getComponent<PositionTween>();
    // Only the six settings are carried over: the new tween runs once, on real time.
    EXPECT_FALSE(tween->scaledTime);
    EXPECT_EQ(tween->style, TweenStyle::Once);
    EXPECT_FLOAT_EQ(tween->duration, 0.5f);
    // 30 frames are 0.5 s of real time, the whole duration; on scaled time the panel would not
    // have moved at all.
    p.app.runFrames(30);
    EXPECT_EQ(p.obj("panel")->transform().localPosition, Vec3(0, 0, 0));
}

TEST(PlayTween, RestartsBothTweensPositionFirst)
{
    // ScaleTween is listed first on purpose: the position-first order checked below can then only
    // come from the restart.
    Panels p(R"({ "id": "panel", "name": "Panel", "components": [
        { "type": "ScaleTween", "from": [0, 0, 0], "to": [1, 1, 1], "duration": 1,
          "animationCurve": [[0, 0], [0.5, 1.2], [1, 1]] },
        { "type": "PositionTween", "from": [-300, 0, 0], "to": [0, 0, 0], "duration": 1 },
        { "type": "Image" }, { "type": "PlayTween" } ] })");
    GameObject* panel = p.obj("panel");
    // Moves both tweens away from their start values, so that the checks after showing the panel
    // again prove a jump back.
    p.app.runFrames(30);
    p.showAgain("panel");
    EXPECT_EQ(panel->transform().localPosition, Vec3(-300, 0, 0));
    EXPECT_EQ(panel->transform().localScale, Vec3(0, 0, 0));
    p.app.frame();   // the sweep frees the old ones
    std::vector<std::string_view> order;
    for (const auto& c : panel->components()) order.push_back(c->typeName());
    EXPECT_EQ(order, (std::vector<std::string_view>{"Image", "PlayTween", "PositionTween", "ScaleTween"}));
    EXPECT_EQ(panel->getComponent<ScaleTween>()->animationCurve.size(), 3u);
    // With the frame above this makes 30, half of the duration. The curve gives 1.2 there, so the
    // scale overshoots to 1.2, while the position, which has no curve, is at -300 + 150 = -150.
    p.app.runFrames(29);
    EXPECT_NEAR(panel->transform().localScale.x, 1.2f, 1e-4);   // the curve came along
    EXPECT_NEAR(panel->transform().localPosition.x, -150, 1e-3);
}

TEST(PlayTween, APanelWithoutTweensIsNotChanged)
{
    // Values other than the usual 0 and 1 make an unwanted reset of position or scale visible.
    Panels p(R"({ "id": "panel", "name": "Panel", "position": [5, 6, 7], "scale": [2, 2, 2], "components": [
        { "type": "Image" }, { "type": "PlayTween" } ] })");
    p.showAgain("panel");
    p.app.runFrames(5);
    EXPECT_EQ(p.obj("panel")->transform().localPosition, Vec3(5, 6, 7));
    EXPECT_EQ(p.obj("panel")->transform().localScale, Vec3(2, 2, 2));
    // Still just the two components from the scene: no tween was added.
    EXPECT_EQ(p.obj("panel")->components().size(), 2u);
}

TEST(PlayTween, ATweenWithoutAnImageStillRestarts)
{
    // The same restart as above, but with no Image on the object, which must not be required.
    Panels p(R"({ "id": "panel", "name": "Panel", "components": [
        { "type": "PositionTween", "from": [0, 10, 0], "to": [0, 0, 0], "duration": 1 }, { "type": "PlayTween" } ] })");
    p.app.runFrames(30);
    p.showAgain("panel");
    EXPECT_EQ(p.obj("panel")->transform().localPosition, Vec3(0, 10, 0));
}

TEST(ToolTip, HidesItsObjectAtTheFirstFrameUnlessToldNot)
{
    Panels p(R"({ "id": "hint", "name": "Hint", "components": [ { "type": "ToolTip" } ] },
        { "id": "kept", "name": "Kept", "components": [ { "type": "ToolTip", "m_disableOnStart": false } ] })");
    // Loading alone doesn't hide the object; that happens in the first frame.
    EXPECT_TRUE(p.obj("hint")->activeSelf());
    p.app.frame();
    EXPECT_FALSE(p.obj("hint")->activeSelf());
    EXPECT_TRUE(p.obj("kept")->activeSelf());
}

} // namespace
} // namespace dt
