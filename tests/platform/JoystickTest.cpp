/*
 * Drives an on-screen stick and its neighbouring buttons on a loaded level scene and checks the
 * input they produce. The first two tests call hold() on the stick directly, while the touch tests
 * send finger positions in pixels through Touches, using widget centres that the UI layout gives
 * for the same target size. Both routes end in the app's input, where the tests read the named
 * axes. Settings are written to the preferences, and a frame is run before their effect is read.
 */
#include "../game/FixtureScene.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/UI.h"
#include "engine/UiLayout.h"
#include "platform/Joystick.h"
#include "engine/SettingsStore.h"
#include "platform/Touches.h"

#include <gtest/gtest.h>

namespace dt {
namespace {

// Level 1's HUD as the player sees it once the level has started: the stick (range 100, dead zone
// 0.15) bottom left, the punch button bottom right.
class StickFixture : public ::testing::Test {
protected:
    App app{makeRegistry(), AppOptions{}};

    // A failed load stops here, and gtest then skips the test body, so the tests can use the
    // scene's objects unchecked. The frame at the end lets the switched panels take effect before
    // a test touches them.
    void SetUp() override
    {
        ASSERT_TRUE(openFixtureScene(app, "scenes/level1.json"));
        app.findById("startPanel")->setActive(false);
        app.findById("hud")->setActive(true);
        app.runFrames(1);
    }
    Joystick& stick() { return *app.findById("stick")->getComponent<Joystick>(); }
    float axis(const char* name) { return app.input().joystickAxis(name); }
    // A widget's centre on a target of that size.
    Vec2 centreOf(const char* id, int w, int h)
    {
        // The layout is worked out anew on each call, so the centre follows the target size and
        // the current handedness. A missing id records a failure without stopping the test, which
        // goes on with a default point.
        for (const UiItem& it : layoutUi(app, w, h))
            if (it.object && it.object->id() == id) return {it.rect.x + it.rect.w / 2, it.rect.y + it.rect.h / 2};
        ADD_FAILURE() << id << " is not on the screen";
        return {};
    }
};

// One knob offset from the stick's centre, with the two axis values expected for it.
struct Hold {
    Vec2 offset;
    float h, v;
};

TEST_F(StickFixture, AxesFollowTheKnobOverTheRangeBeyondTheDeadZone)
{
    // An axis is the offset divided by the range, with no rescaling past the dead zone: 50 / 100
    // gives 0.5. The dead zone goes by the same fraction, so 14 / 100 = 0.14 reads as 0. Beyond
    // the range the direction is kept: (-300, 400) has length 500 and gives (-0.6, 0.8).
    const Hold cases[] = {
        {{10, 0}, 0, 0},          // within the dead zone
        {{0, -14}, 0, 0},
        {{50, 0}, 0.5f, 0},
        {{0, -100}, 0, -1},
        {{60, 80}, 0.6f, 0.8f},
        {{300, 0}, 1, 0},         // beyond the range the knob stops at its edge
        {{-300, 400}, -0.6f, 0.8f},
    };
    for (const Hold& c : cases) {
        stick().hold(c.offset);
        EXPECT_NEAR(axis("Horizontal"), c.h, 1e-5) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(axis("Vertical"), c.v, 1e-5) << c.offset.x << "," << c.offset.y;
    }
    // Letting go must zero both axes and put the knob back exactly in the middle, or the player
    // would keep moving.
    stick().release();
    EXPECT_EQ(axis("Horizontal"), 0);
    EXPECT_EQ(axis("Vertical"), 0);
    EXPECT_EQ(app.findById("stickKnob")->transform().localPosition, Vec3(0.0f));
}

TEST_F(StickFixture, StickSizeFromTheSettingsStretchesTheRange)
{
    // The size is a percentage: 150 stretches the range from 100 to 150, so an offset of 75 is
    // half of it, and the widget is drawn at scale 1.5.
    app.prefs().setInt(kStickSizeKey, 150);
    app.runFrames(1);
    stick().hold({75, 0});
    EXPECT_NEAR(axis("Horizontal"), 0.5f, 1e-5);
    EXPECT_NEAR(app.findById("stick")->transform().localScale.x, 1.5f, 1e-5);
    app.prefs().setInt(kStickSizeKey, 9999);   // kept within what the panel offers
    app.runFrames(1);
    EXPECT_NEAR(app.findById("stick")->transform().localScale.x, kStickSizeMax / 100.0f, 1e-5);
}

TEST_F(StickFixture, OneThumbOnTheStickWhileTheOtherPunches)
{
    // Landscape and portrait give different canvas scales and widget places, and the touch
    // handling has to agree with the layout in both.
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
        // Touches takes pixels while the stick's range is in canvas units, so an offset of 80
        // units is 80 * scale pixels and reads as 0.8 on either target.
        const float scale = CanvasScaler::of(app).scale(w, h);
        const Vec2 s = centreOf("stick", w, h), p = centreOf("punchButton", w, h);
        Animator* animator = app.findById("player")->getComponent<Animator>();
        // Both passes share one app, so the flag is cleared here; otherwise the first pass's punch
        // would satisfy the second pass's check.
        animator->setBool("Attack1", false);
        Touches touches;
        touches.down(app, 1, s.x, s.y, w, h);
        touches.down(app, 2, p.x, p.y, w, h);
        touches.move(app, 1, s.x, s.y + 80 * scale, w, h);
        EXPECT_NEAR(axis("Vertical"), 0.8f, 1e-4) << w << "x" << h;
        touches.up(app, 2, p.x, p.y, w, h, {});
        EXPECT_TRUE(animator->getBool("Attack1")) << w << "x" << h;
        // The stick's finger is still down and still drives it.
        touches.move(app, 1, s.x - 50 * scale, s.y, w, h);
        // The offset is measured from the stick's centre, not from the last position: the finger
        // is now 50 units left and level with it, so the earlier 0.8 on the vertical axis is gone.
        EXPECT_NEAR(axis("Horizontal"), -0.5f, 1e-4);
        EXPECT_NEAR(axis("Vertical"), 0, 1e-4);
        touches.up(app, 1, s.x, s.y, w, h, {});
        EXPECT_EQ(axis("Horizontal"), 0);
        EXPECT_EQ(touches.fingers(), 0u);
    }
}

TEST_F(StickFixture, AFingerOffTheWidgetsStillSwipesOrTaps)
{
    const int w = 1280, h = 720;
    std::vector<std::string> heard;
    Touches::Handlers handlers;
    handlers.swipe = [&](const std::string& d) { heard.push_back("swipe " + d); };
    handlers.tap = [&](float, float) { heard.push_back("tap"); };
    Touches touches;
    const Vec2 s = centreOf("stick", w, h);
    touches.down(app, 1, s.x, s.y, w, h);   // held through both gestures
    touches.down(app, 2, 640, 360, w, h);
    // Finger 2 travels 140 pixels to the left, which counts as a swipe; finger 3 below moves only
    // 10 by 5 and stays a tap. The gesture is reported through the handlers passed when the finger
    // goes up.
    touches.move(app, 2, 500, 360, w, h);
    touches.up(app, 2, 500, 360, w, h, handlers);
    touches.down(app, 3, 640, 300, w, h);
    touches.up(app, 3, 650, 305, w, h, handlers);
    EXPECT_EQ(heard, (std::vector<std::string>{"swipe Left", "tap"}));
    EXPECT_TRUE(stick().held());
    // A second finger on a stick already held is no finger of the stick.
    touches.down(app, 4, s.x + 30, s.y, w, h);
    // Finger 4 lands 30 pixels right of the centre, yet the axis stays at 0 because finger 1,
    // still resting on the centre, owns the stick.
    EXPECT_EQ(axis("Horizontal"), 0);
}

TEST_F(StickFixture, JumpButtonHoldsJumpOnTheStickChannel)
{
    auto* jump = app.findById("jumpButton")->getComponent<Button>();
    ASSERT_TRUE(jump->press());
    EXPECT_TRUE(app.input().joystickButtonDown("Jump"));
    // Ends the input frame by hand: the press itself belongs to the frame it happened in, while
    // the held state must last until release().
    app.input().endFrame();
    EXPECT_TRUE(app.input().joystickButton("Jump"));
    jump->release();
    EXPECT_FALSE(app.input().joystickButton("Jump"));
}

TEST_F(StickFixture, LeftHandedPutsTheStickOnTheRight)
{
    const int w = 1280, h = 720;
    EXPECT_LT(centreOf("stick", w, h).x, w / 2);
    app.prefs().setInt(kStickLeftHandedKey, 1);
    app.runFrames(1);
    const Vec2 s = centreOf("stick", w, h), p = centreOf("punchButton", w, h);
    EXPECT_GT(s.x, w / 2);
    EXPECT_LT(p.x, w / 2);
    // Switching back must restore the first layout, so the mirroring has to start from the
    // original places and not from the mirrored ones.
    app.prefs().setInt(kStickLeftHandedKey, 0);
    app.runFrames(1);
    EXPECT_LT(centreOf("stick", w, h).x, w / 2);
}

} // namespace
} // namespace dt
