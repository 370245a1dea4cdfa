/*
 * Runs the slider_dec count-down against a Slider and a GameManager, and checks the frame at which
 * each step, the failure and the failure panel arrive. CountdownLevel loads the scene and sets the
 * starting value before any frame has run; runTo then advances to just before or exactly onto a
 * step. The steps go on lowering the bar until it is empty, and the step after that ends the
 * level. Other tests remove the component part-way, or check that loading refuses a slider with an
 * unsuitable range or none at all.
 */
#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "game/core/Names.h"
#include "game/level/GameManager.h"
#include "game/puzzles/slider_dec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace dt {
namespace {

std::string fixtureText(const char* name)
{
    std::ifstream in(std::string(DT_SOURCE_DIR) + "/tests/game/puzzles/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// tests/game/puzzles/countdown.json: the bar "ChildSlider" (0 to 1, full) with its count-down, and
// a game manager whose failure panel shows when the level fails.
struct CountdownLevel {
    App app{makeRegistry(), [] {
                AppOptions o;
                o.keepTrace = true;
                return o;
            }()};

    explicit CountdownLevel(float start)
    {
        installEngineSystems(app);
        SceneLoadResult r = loadSceneText(app, fixtureText("countdown.json"), "countdown.json", 1);
        EXPECT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
        // A fatal ASSERT cannot be used in a constructor, because it returns a value-less
        // expression, so the check above is an EXPECT and this return stops the set-up by hand.
        if (!r.scene) return;
        app.setScene(std::move(r.scene));
        bar().setValue(start);   // before the first frame, where the count-down begins
    }

    Slider& bar() { return *app.findById("bar")->getComponent<Slider>(); }
    GameManager& gm() { return *app.findById("gm")->getComponent<GameManager>(); }
    bool failShown() { return app.findById("failPanel")->activeSelf(); }
    // Runs every frame that starts at or before t (seconds since the first frame).
    void runTo(double t)
    {
        const auto last = static_cast<std::uint64_t>(std::floor(t * 60 + 1e-6));
        while (app.time().frame() <= last) app.frame();
    }
};

// Steps count from 1: step 1 falls at 0.1 s, step 2 at 4.1 s and step 21 at 80.1 s.
double stepTime(int k) { return 0.1 + 4.0 * (k - 1); }
// Taking this off a step's time stops runTo one frame short of it. For step 1, 0.1 s is frame 6;
// half a frame earlier gives 5.5, rounded down to 5, so the step's own frame has not run yet.
constexpr double kHalfFrame = 0.5 / 60;

TEST(Countdown, StepsEveryFourSecondsAndFailsAtTheStepThatFindsTheBarEmpty)
{
    struct Case {
        float start;
        int emptyAt;   // the step that brings the bar to 0
    };
    // Each step takes 0.05, so a full bar needs 20 steps and a half-full one 10.
    for (const Case c : {Case{1.0f, 20}, Case{0.5f, 10}}) {
        SCOPED_TRACE(c.start);
        CountdownLevel level(c.start);
        for (int k = 1; k <= c.emptyAt; ++k) {
            level.runTo(stepTime(k) - kHalfFrame);
            // Read one frame before the step, so the drop seen below belongs to that single frame
            // and not to the four seconds before it.
            const float before = level.bar().value();
            level.runTo(stepTime(k));
            EXPECT_NEAR(level.bar().value(), before - 0.05f, 1e-5) << "step " << k;
            EXPECT_NEAR(level.bar().value(), c.start - 0.05f * k, 1e-5) << "step " << k;
        }
        // Compared exactly, unlike the steps above: rounding left over from repeated subtraction
        // must not keep the bar just above 0. Reaching 0 does not end the level by itself.
        EXPECT_EQ(level.bar().value(), 0.0f);
        EXPECT_FALSE(level.gm().ended);

        const int failAt = c.emptyAt + 1;   // 80.1 s from a full bar, 40.1 s from half of it
        level.runTo(stepTime(failAt) - kHalfFrame);
        EXPECT_FALSE(level.gm().ended);
        level.runTo(stepTime(failAt));
        EXPECT_TRUE(level.gm().ended);
        EXPECT_FALSE(level.app.findById("bar")->getComponent<slider_dec>()->isInvoking("sliderminus"));
        // The panel follows the failure by 2.5 s: at 82.6 s when the bar started full, at 42.6 s
        // when it started half full.
        level.runTo(stepTime(failAt) + 2.5 - kHalfFrame);
        EXPECT_FALSE(level.failShown());
        level.runTo(stepTime(failAt) + 2.5);
        EXPECT_TRUE(level.failShown());
    }
}

TEST(Countdown, DestroyingTheCountdownBeforeTheBarIsEmptyEndsIt)
{
    struct Case {
        const char* what;
        double destroyAt;   // between frames, before the frame starting then
    };
    // Mid-way, and just before the frame of the step that would fail the level.
    for (const Case c : {Case{"mid-way", 50.0}, Case{"before the failing step", stepTime(21)}}) {
        SCOPED_TRACE(c.what);
        CountdownLevel level(1.0f);
        // One frame less, so that the frame starting at destroyAt is still to come. At 50 s, 13
        // steps have run and the bar is near 0.35; just before step 21 it is already empty, but
        // the level has not failed.
        level.runTo(c.destroyAt - 1.0 / 60);
        const float left = level.bar().value();
        // What detection does: the count-down on the object named "ChildSlider" is removed.
        GameObject* childSlider = level.app.find(names::kChildSlider);
        ASSERT_NE(childSlider, nullptr);
        level.app.destroy(childSlider->getComponent<slider_dec>());
        // Well past 82.6 s, when an undisturbed count-down from a full bar would have shown the
        // failure panel.
        level.runTo(120);
        EXPECT_EQ(childSlider->getComponent<slider_dec>(), nullptr);
        EXPECT_EQ(level.bar().value(), left);
        EXPECT_FALSE(level.gm().ended);
        EXPECT_FALSE(level.failShown());
    }
}

TEST(CountdownScene, ASliderTheCountdownCannotRunDownIsRefused)
{
    struct Case {
        const char* what;
        Json components;
        const char* where;
        const char* reason;
    };
    const Json countdown = {{"type", "slider_dec"}};
    // The expected path names the slider_dec, not the Slider, wherever it stands in the list:
    // index 1 after a Slider, index 0 when it comes first or alone.
    const Case cases[] = {
        {"no slider", Json::array({countdown}), "/objects/0/components/0", "has none"},
        {"range from 0.2", Json::array({{{"type", "Slider"}, {"minValue", 0.2}}, countdown}), "/objects/0/components/1",
         "0.2 to 1"},
        {"range below 0", Json::array({{{"type", "Slider"}, {"minValue", 0}, {"maxValue", -1}}, countdown}),
         "/objects/0/components/1", "0 to -1"},
        {"whole numbers", Json::array({countdown, {{"type", "Slider"}, {"wholeNumbers", true}}}),
         "/objects/0/children/0/components/0", "wholeNumbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json bar = {{"id", "bar"}, {"components", c.components}};
        Json scene = {{"scene", "Bars"}, {"objects", Json::array({bar})}};
        // Wrapped in std::string to compare the text; == on two char pointers would compare
        // addresses.
        if (std::string(c.what) == "whole numbers")   // nested, to show the place of a child
            scene["objects"] = Json::array({{{"id", "hud"}, {"children", Json::array({bar})}}});
        App app{makeRegistry(), {}};
        installEngineSystems(app);
        SceneLoadResult r = loadSceneText(app, scene.dump(), "bars.json", 1);
        EXPECT_FALSE(r.scene);
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_EQ(r.problems[0].where, c.where);
        EXPECT_NE(r.problems[0].reason.find(c.reason), std::string::npos) << r.problems[0].reason;
    }
}

} // namespace
} // namespace dt
