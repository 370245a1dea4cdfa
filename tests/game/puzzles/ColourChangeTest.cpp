/*
 * Runs the colourchange component in an App at 60 frames per second and checks the Image colour it
 * leaves behind. The fixture loads pulse.json into a new App for each test, runTo advances the
 * clock to a chosen frame, and expectColour compares what that frame left. The clock only moves
 * forward, so the times a test passes to runTo must rise. The last test runs no frames: it builds
 * small scenes in memory and checks that loading refuses them.
 */
#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "game/puzzles/colourchange.h"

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

void expectColour(const Color& got, const Color& want, const std::string& what)
{
    // The tolerance absorbs float rounding but not a wrong frame: with a pulse of 1 s, one frame
    // moves red and green by 1/60, about 0.017.
    EXPECT_NEAR(got.r, want.r, 1e-4) << what;
    EXPECT_NEAR(got.g, want.g, 1e-4) << what;
    EXPECT_NEAR(got.b, want.b, 1e-4) << what;
    EXPECT_NEAR(got.a, want.a, 1e-4) << what;
}

// tests/game/puzzles/pulse.json: "pulse" with the defaults (red to green in 1 s); "warning" pulses
// in 0.5 s and switches itself off after 3 s.
class PulseFixture : public ::testing::Test {
protected:
    App app{makeRegistry(), {}};

    void SetUp() override
    {
        installEngineSystems(app);
        SceneLoadResult r = loadSceneText(app, fixtureText("pulse.json"), "pulse.json", 1);
        ASSERT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
        app.setScene(std::move(r.scene));
    }
    // Runs every frame that starts before t, then the one that starts at t.
    void runTo(double t)
    {
        // Frame n starts at n/60 s, so runTo(0.5) gives last = 30 and runs frames 0 to 30, 31 in
        // all. The 1e-6 keeps a product that lands just under a whole number, as 179 for 3 - 1/60
        // might, from losing a frame.
        const auto last = static_cast<std::uint64_t>(std::floor(t * 60 + 1e-6));
        while (app.time().frame() <= last) app.frame();
    }
    Color colour(const char* id) { return app.findById(id)->getComponent<Image>()->color; }
};

TEST_F(PulseFixture, RedAtZeroGreenAtOneSecondRedAgainAtTwo)
{
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, half{0.5f, 0.5f, 0, 1};
    const struct {
        double t;
        Color want;
    } cases[] = {{0, red}, {0.5, half}, {1, green}, {1.5, half}, {2, red}, {3, green}, {4, red}};
    for (const auto& c : cases) {
        runTo(c.t);
        expectColour(colour("pulse"), c.want, "at " + std::to_string(c.t));
    }
}

TEST_F(PulseFixture, ThePulseFollowsScaledTime)
{
    runTo(0.5);   // 31 frames of 1/60 s
    app.time().setTimeScale(0);
    runTo(2);
    const float held = 31.0f / 60;
    expectColour(colour("pulse"), {1 - held, held, 0, 1}, "held at the scaled time of the pause");
    app.time().setTimeScale(1);
    // Frames 121 to 150 run here. The first still starts at the held 31/60 s, so 29 steps follow
    // it: 31/60 + 29/60 = 1.
    runTo(2.5);   // 29 frames more: 1 s of scaled time
    expectColour(colour("pulse"), {0, 1, 0, 1}, "green at 1 s of scaled time");
}

TEST_F(PulseFixture, DisableSwitchesTheObjectOffAfterItsDelay)
{
    runTo(0.5);
    expectColour(colour("warning"), {0, 1, 0, 1}, "half-pulse of 0.5 s");
    runTo(3 - 1.0 / 60);
    EXPECT_TRUE(app.findById("warning")->activeSelf());
    runTo(3);
    EXPECT_FALSE(app.findById("warning")->activeSelf());
    const Color last = colour("warning");
    // A pulse still running would show at 3.25 s: that is 6.5 half-pulses of 0.5 s, an even mix of
    // red and green, while the colour at 3 s is at or near red.
    runTo(3.25);
    expectColour(colour("warning"), last, "no pulse while off");
    EXPECT_TRUE(app.findById("pulse")->activeSelf());
}

TEST(ColourChangeScene, DurationsItCannotUseAreRefused)
{
    const struct {
        Json fields;
        const char* where;
    } cases[] = {
        {{{"duration", 0}}, "/objects/0/components/1/duration"},
        {{{"duration", -1}}, "/objects/0/components/1/duration"},
        {{{"disable", true}, {"disableDelay", -2}}, "/objects/0/components/1/disableDelay"},
    };
    for (const auto& c : cases) {
        Json pulse = c.fields;
        pulse["type"] = "colourchange";
        Json scene = {{"scene", "Pulse"},
                      {"objects", Json::array({{{"id", "pulse"}, {"components", Json::array({{{"type", "Image"}}, pulse})}}})}};
        App app{makeRegistry(), {}};
        installEngineSystems(app);
        SceneLoadResult r = loadSceneText(app, scene.dump(), "pulse.json", 1);
        EXPECT_FALSE(r.scene) << c.where;
        // One problem exactly: the bad field must not set off further reports. Index 1 in the
        // expected path is the colourchange, listed after the Image.
        ASSERT_EQ(r.problems.size(), 1u) << c.where;
        EXPECT_EQ(r.problems[0].where, c.where);
    }
}

} // namespace
} // namespace dt
