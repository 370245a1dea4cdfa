#include "app/ComponentList.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/SceneLoader.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/level/GameManager.h"
#include "game/puzzles/LaserEnableDisable.h"
#include "game/puzzles/Lightmanagescript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dt {
namespace {

struct PuzzleApp {
    App app{makeRegistry(), options()};

    static AppOptions options()
    {
        AppOptions o;
        o.keepTrace = true;
        return o;
    }
    explicit PuzzleApp(const std::string& file)
    {
        installEngineSystems(app);
        SceneLoadResult r = loadSceneFile(app, std::string(DT_SOURCE_DIR) + "/tests/game/puzzles/" + file, 1);
        EXPECT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
        if (r.scene) app.setScene(std::move(r.scene));
    }
    GameObject& obj(const char* id)
    {
        GameObject* o = app.findById(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    bool active(const char* id) { return obj(id).activeSelf(); }
    // Runs the frames before the one that starts at real time t.
    void runUntil(double t) { app.runFrames(static_cast<int>(t * 60 + 0.5) - static_cast<int>(app.time().frame())); }
    int logCount(const std::string& line)
    {
        int n = 0;
        for (const auto& l : app.trace().logLines()) n += l == line;
        return n;
    }
};

bool beamOn(PuzzleApp& p)
{
    const bool collider = p.obj("beam").getComponent<BoxCollider>()->enabled();
    EXPECT_EQ(p.obj("beam").getComponent<Renderer>()->enabled(), collider);
    return collider;
}

TEST(LaserEnableDisable, OnForThreeSecondsOffForTwoAndStandingStillWhileTimeIsStopped)
{
    PuzzleApp p("laser.json");
    // The state after the frame that starts at each time.
    struct Step {
        double t;
        bool on;
    };
    const Step steps[] = {{0.0, true},  {2.98, true}, {3.0, false}, {4.98, false}, {5.0, true},
                          {7.98, true}, {8.0, false}, {9.98, false}, {10.0, true}};
    for (const Step& s : steps) {
        p.runUntil(s.t + 0.017);   // the frame at s.t included
        EXPECT_EQ(beamOn(p), s.on) << "at " << s.t;
    }
    p.app.time().setTimeScale(0);
    p.runUntil(20.0);
    EXPECT_TRUE(beamOn(p));
    p.app.time().setTimeScale(1);
    p.runUntil(22.98);
    EXPECT_TRUE(beamOn(p));
    p.runUntil(23.01);   // 3 s of scaled time after 10, plus the 10 s stop
    EXPECT_FALSE(beamOn(p));
}

TEST(LaserEnableDisable, APlayerCrossingInTheOffPhaseTriggersNothingAndInTheOnPhaseFails)
{
    struct Case {
        double enterAt, leaveAt;
        double failsAt;   // < 0: no failure
    };
    const Case cases[] = {
        {3.5, 4.5, -1},    // through the beam while it is off
        {5.5, 6.0, 5.5},   // the same spot while it is on
        {4.0, 7.0, 5.0},   // standing in the dark beam: it comes on around the player
        {1.0, 2.0, 1.0},   // on from the start
    };
    for (const Case& c : cases) {
        PuzzleApp p("laser.json");
        p.runUntil(c.enterAt);
        p.obj("player").transform().setPosition(Vec3(10, 0, 0));
        p.runUntil(c.leaveAt);
        p.obj("player").transform().setPosition(Vec3(0, 0, 0));
        p.runUntil(c.leaveAt + 0.5);
        GameManager& gm = *p.obj("gm").getComponent<GameManager>();
        if (c.failsAt < 0) {
            EXPECT_FALSE(gm.ended) << c.enterAt;
            EXPECT_FALSE(p.active("alarm")) << c.enterAt;
            EXPECT_EQ(p.logCount("Level Failed"), 0) << c.enterAt;
        } else {
            EXPECT_TRUE(gm.ended) << c.enterAt;
            EXPECT_TRUE(p.active("alarm")) << c.enterAt;
            EXPECT_TRUE(p.active("alarmLights")) << c.enterAt;
            EXPECT_EQ(p.logCount("Level Failed"), 1) << c.enterAt;
            // The laser's failure shows its panel 3 s after the touch.
            p.runUntil(c.failsAt + 2.9);
            EXPECT_FALSE(p.active("failPanel")) << c.enterAt;
            p.runUntil(c.failsAt + 3.1);
            EXPECT_TRUE(p.active("failPanel")) << c.enterAt;
        }
    }
}

struct Lights {
    bool l1, l2;
};

TEST(Lightmanagescript, TheLightsTakeTurnsEveryThreeTenthsWithTheSirenPlaying)
{
    PuzzleApp p("lights.json");
    p.app.runFrames(1);
    EXPECT_TRUE(p.active("red"));
    EXPECT_FALSE(p.active("blue"));   // light2 goes off at the start
    EXPECT_FALSE(p.obj("rig").getComponent<AudioSource>()->isPlaying());
    // Steps at 0.3, 0.6, 0.9 …: each turns one light off and the other on.
    const Lights expected[] = {{false, true}, {true, false}, {false, true}, {true, false}};
    for (int i = 0; i < 4; ++i) {
        p.runUntil(0.3 * (i + 1) - 0.05);
        const bool before[2] = {p.active("red"), p.active("blue")};
        p.runUntil(0.3 * (i + 1) + 0.05);
        EXPECT_EQ(p.active("red"), expected[i].l1) << "step " << i + 1;
        EXPECT_EQ(p.active("blue"), expected[i].l2) << "step " << i + 1;
        EXPECT_NE(before[0], p.active("red")) << "step " << i + 1;
        EXPECT_TRUE(p.obj("rig").getComponent<AudioSource>()->isPlaying());
    }
    // The siren starts once and loops.
    EXPECT_EQ(p.obj("rig").getComponent<AudioSource>()->played().size(), 1u);
}

TEST(Lightmanagescript, SwitchedOffEveryStepKeepsBothLightsOffAndTheSirenStopped)
{
    PuzzleApp p("lights.json");
    p.app.runFrames(1);
    EXPECT_TRUE(p.obj("idleRig").getComponent<AudioSource>()->isPlaying());   // plays on awake
    p.runUntil(0.35);
    EXPECT_FALSE(p.active("idleRed"));
    EXPECT_FALSE(p.active("idleBlue"));
    EXPECT_FALSE(p.obj("idleRig").getComponent<AudioSource>()->isPlaying());
    p.obj("idleRed").setActive(true);   // whatever lights up meanwhile goes off at the next step
    p.runUntil(0.65);
    EXPECT_FALSE(p.active("idleRed"));
    EXPECT_FALSE(p.obj("idleRig").getComponent<AudioSource>()->isPlaying());
}

TEST(Lightmanagescript, SirenshowStopsAtTheNextStepAndASecondOneResumesFromTheCurrentLights)
{
    PuzzleApp p("lights.json");
    auto* rig = p.obj("rig").getComponent<Lightmanagescript>();
    auto* siren = p.obj("rig").getComponent<AudioSource>();
    p.runUntil(0.35);   // one step: red off, blue on
    ASSERT_FALSE(p.active("red"));
    ASSERT_TRUE(p.active("blue"));
    rig->Sirenshow();
    EXPECT_FALSE(rig->show);
    EXPECT_TRUE(p.active("blue"));   // nothing changes before the next step
    EXPECT_TRUE(siren->isPlaying());
    p.runUntil(0.65);
    EXPECT_FALSE(p.active("red"));
    EXPECT_FALSE(p.active("blue"));
    EXPECT_FALSE(siren->isPlaying());
    rig->Sirenshow();
    p.runUntil(0.95);   // both off: red is inactive, so blue stays off and red comes on
    EXPECT_TRUE(p.active("red"));
    EXPECT_FALSE(p.active("blue"));
    EXPECT_TRUE(siren->isPlaying());
    EXPECT_EQ(siren->played().size(), 2u);
}

TEST(Lightmanagescript, TheStepsRunWhileTheRigsObjectIsActiveAndStartOverWhenItComesBack)
{
    struct Case {
        const char* what;
        bool disable;      // the component, at 0.35 s
        bool deactivate;   // its object, at 0.35 s
        Lights at07;       // both come back at 0.7 s
        double nextStep;
    };
    const Case cases[] = {
        // No step while away; the first one comes 0.3 s after the return, from the lights as they are.
        {"object inactive", false, true, {false, true}, 1.0},
        // A disabled component keeps its steps (0.6 s) and their rhythm.
        {"component disabled", true, false, {true, false}, 0.9},
        {"both", true, true, {false, true}, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PuzzleApp p("lights.json");
        auto* rig = p.obj("rig").getComponent<Lightmanagescript>();
        p.runUntil(0.35);   // one step: red off, blue on
        if (c.disable) rig->setEnabled(false);
        if (c.deactivate) p.obj("rig").setActive(false);
        p.runUntil(0.7);
        EXPECT_EQ(p.active("red"), c.at07.l1);
        EXPECT_EQ(p.active("blue"), c.at07.l2);
        p.obj("rig").setActive(true);
        rig->setEnabled(true);
        p.runUntil(c.nextStep - 0.05);
        EXPECT_EQ(p.active("red"), c.at07.l1);
        p.runUntil(c.nextStep + 0.05);
        EXPECT_EQ(p.active("red"), !c.at07.l1);
        EXPECT_EQ(p.active("blue"), !c.at07.l2);
        EXPECT_TRUE(p.obj("rig").getComponent<AudioSource>()->isPlaying());
    }
}

TEST(Lightmanagescript, ARigWhoseFirstLightStartsOffTurnsItOnAtTheFirstStep)
{
    PuzzleApp p("lights.json");
    p.app.runFrames(1);
    EXPECT_FALSE(p.active("darkRed"));
    EXPECT_FALSE(p.active("darkBlue"));
    p.runUntil(0.35);
    EXPECT_TRUE(p.active("darkRed"));
    EXPECT_FALSE(p.active("darkBlue"));
    p.runUntil(0.65);
    EXPECT_FALSE(p.active("darkRed"));
    EXPECT_TRUE(p.active("darkBlue"));
}

TEST(Lightmanagescript, ARigWithoutLightsOrSirenRunsItsStepsQuietly)
{
    App app(makeRegistry(), PuzzleApp::options());
    GameObject* o = app.createObject("bare");
    auto* rig = o->addComponent<Lightmanagescript>();
    rig->show = true;
    app.runFrames(60);
    EXPECT_TRUE(rig->isInvoking("ToggleLight"));
    rig->Sirenshow();
    app.runFrames(30);
    EXPECT_FALSE(app.failure().has_value());
}

} // namespace
} // namespace dt
