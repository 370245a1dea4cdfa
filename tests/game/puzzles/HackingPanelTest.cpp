/*
 * Plays through a hack in the hack.json scene and checks the panel, its button, progress image,
 * sound, waypoint arrow and the end of the level. Pressing the button sets startFilling; the
 * splash image then fills over 2 s while the player stays in the volume with its animator in
 * "Grounded", and a full image sets hacked and switches the scene over. The fixture first runs
 * half a second of frames, since the button appears only once the player has been detected. The
 * remaining tests use their own App, either to take away something the panel depends on or to load
 * a scene that must be refused.
 */
#include "app/ComponentList.h"
#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/EngineComponents.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/GameComponents.h"
#include "game/hud/LookAt.h"
#include "game/level/GameManager.h"
#include "game/puzzles/HackingPanelScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace dt {
namespace {

AppOptions options()
{
    AppOptions o;
    o.keepTrace = true;
    return o;
}

std::string fixtureText(const char* name)
{
    std::ifstream in(std::string(DT_SOURCE_DIR) + "/tests/game/puzzles/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Index of the object with that id among the scene file's top-level objects.
std::size_t indexOf(const Json& scene, const std::string& id)
{
    const Json& objects = scene["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i]["id"] == id) return i;
    // Marks the test as failed but lets it go on, so the 0 returned below is only a placeholder
    // index.
    ADD_FAILURE() << "no object " << id;
    return 0;
}

// The panel of tests/game/puzzles/hack.json: the player stands in the panel's volume; the button
// switches filling on and starts the hacking sound; completion switches door and camera1 on and the
// guard off, and ends the level.
class HackFixture : public ::testing::Test {
protected:
    App app{makeRegistry(), options()};

    void SetUp() override
    {
        installEngineSystems(app);
        SceneLoadResult r = loadSceneText(app, fixtureText("hack.json"), "hack.json", 1);
        ASSERT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
        app.setScene(std::move(r.scene));
        runSeconds(0.5);   // physics steps: the player is seen in the volume
    }

    GameObject& obj(const char* id)
    {
        GameObject* o = app.findById(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    // How far the waypoint arrow has moved along its route.
    int arrowAt() { return obj("arrow").getComponent<LookAt>()->currentTargetNumber; }
    HackingPanelScript& panel() { return *obj("panel").getComponent<HackingPanelScript>(); }
    Image& splash() { return *obj("splash").getComponent<Image>(); }
    AudioSource& sound() { return *obj("splash").getComponent<AudioSource>(); }
    Animator& animator() { return *obj("player").getComponent<Animator>(); }
    GameManager& gm() { return *obj("gm").getComponent<GameManager>(); }
    void press() { ASSERT_TRUE(obj("button").getComponent<Button>()->click()); }
    // Adding 0.5 rounds to the nearest frame; a plain cast would drop one whenever a product such
    // as 1.9 * 60 came out just under 114.
    void runSeconds(double s) { app.runFrames(static_cast<int>(s * 60 + 0.5)); }
    void moveTo(const char* id, float x)
    {
        obj(id).transform().setPosition(Vec3(x, 0, 0));
        // Gives physics some steps to notice that the object entered or left the volume. These
        // frames count towards a fill in progress.
        app.runFrames(3);
    }
    // Frames until the hack completes, at most `limit`; -1 if it does not.
    int framesToComplete(int limit)
    {
        // The flag is read after each frame, so n includes the completing frame, and the app is
        // left standing right after it.
        for (int n = 1; n <= limit; ++n) {
            app.frame();
            if (panel().hacked) return n;
        }
        return -1;
    }
};

TEST_F(HackFixture, StandingStillCompletesTwoSecondsAfterThePressAndEndsTheLevel)
{
    EXPECT_TRUE(obj("button").activeSelf());
    press();
    // Already set before another frame runs: the click calls its handler directly.
    EXPECT_TRUE(panel().startFilling);
    const int frames = framesToComplete(200);
    EXPECT_GE(frames, 120);   // 2 s at 60 frames per second, within one frame
    EXPECT_LE(frames, 121);

    EXPECT_FALSE(obj("panel").activeSelf());
    EXPECT_FALSE(obj("button").activeSelf());
    EXPECT_TRUE(obj("door").activeSelf());
    EXPECT_TRUE(obj("camera1").activeSelf());
    EXPECT_FALSE(obj("guard").activeSelf());
    EXPECT_TRUE(obj("arrow").activeSelf());
    EXPECT_EQ(arrowAt(), 1);
    EXPECT_EQ(splash().fillAmount(), 0.0f);
    EXPECT_FALSE(panel().startFilling);
    // Exactly two sounds: the loop started by the press and the one-shot of the completion. A hack
    // completing twice would add a third.
    ASSERT_EQ(sound().played().size(), 2u);
    EXPECT_EQ(sound().played()[0].clip, "hackLoop");
    EXPECT_EQ(sound().played()[1].clip, "hacked");
    EXPECT_TRUE(sound().played()[1].oneShot);

    // The level completes 2 s later; the hacking loop was stopped, only the 1.5 s one-shot sounds.
    EXPECT_TRUE(gm().ended);
    const auto lines = app.trace().logLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "LevelCompleeeeete"), 1);
    // 1.9 s lies between the end of the 1.5 s one-shot and the panel's appearance at 2 s, so a
    // loop left running would be heard alone here.
    runSeconds(1.9);
    EXPECT_FALSE(sound().isPlaying());
    EXPECT_FALSE(obj("completePanel").activeSelf());
    runSeconds(0.2);
    EXPECT_TRUE(obj("completePanel").activeSelf());
    EXPECT_TRUE(panel().hacked);
    // Still 1 after two more seconds: completion moves the arrow on once, not on each later frame.
    EXPECT_EQ(arrowAt(), 1);
    // The arrow was hidden until the hack; shown now, it points at its second target.
    EXPECT_EQ(obj("arrow").getComponent<LookAt>()->currentTarget.get(), &obj("camera1"));
}

TEST_F(HackFixture, WithoutEndLevelTheHackSwitchesTheSceneAndTheLevelGoesOn)
{
    panel().endLevel = false;
    press();
    ASSERT_GT(framesToComplete(200), 0);
    EXPECT_TRUE(obj("door").activeSelf());
    EXPECT_FALSE(obj("guard").activeSelf());
    EXPECT_EQ(arrowAt(), 1);
    EXPECT_FALSE(obj("panel").activeSelf());
    // Longer than the 2 s after which an ended level would show its completion panel.
    runSeconds(3);
    EXPECT_FALSE(gm().ended);
    EXPECT_FALSE(obj("completePanel").activeSelf());
}

TEST_F(HackFixture, AnyOtherStateEmptiesTheProgressAndGroundedRefillsItWithoutAPress)
{
    press();
    runSeconds(1.5);
    // 90 frames of the 120 needed: 1.5 / 2 = 0.75.
    EXPECT_NEAR(splash().fillAmount(), 0.75f, 1e-4);
    animator().play("Punch");   // 0.5 s, then back to "Grounded"
    app.frame();
    EXPECT_EQ(splash().fillAmount(), 0.0f);
    // The punch empties the image but leaves the press in force, which is why filling resumes
    // later by itself.
    EXPECT_TRUE(panel().startFilling);
    // With the frame above, 25 frames of the punch's 30 have passed, so the image must still be
    // empty.
    runSeconds(0.4);
    EXPECT_EQ(splash().fillAmount(), 0.0f);
    runSeconds(0.2);
    ASSERT_EQ(animator().currentState(), "Grounded");
    // 37 frames after the punch began, about 7 have filled the image: 7/120 is near 0.06, under
    // the 0.1 limit.
    EXPECT_GT(splash().fillAmount(), 0.0f);
    EXPECT_LT(splash().fillAmount(), 0.1f);
    // A full 2 s from the end of the punch.
    const int frames = framesToComplete(200);
    // About 7 of the 120 frames are already done, leaving some 113; the range allows a few frames
    // for the change of state.
    EXPECT_GE(frames, 110);
    EXPECT_LE(frames, 116);
}

TEST_F(HackFixture, AtTimeScaleZeroTheFillHolds)
{
    press();
    runSeconds(1);
    const float held = splash().fillAmount();
    EXPECT_NEAR(held, 0.5f, 1e-4);
    app.time().setTimeScale(0);
    runSeconds(3);
    // Exact equality: 180 frames with no scaled time must not add even a rounding error.
    EXPECT_EQ(splash().fillAmount(), held);
    EXPECT_FALSE(panel().hacked);
    app.time().setTimeScale(1);
    const int frames = framesToComplete(100);
    // Half of the 2 s remains, so 60 frames, with one to spare. Had the pause emptied the image,
    // 120 would be needed and the limit of 100 would give -1.
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 61);
}

TEST_F(HackFixture, OnlyThePlayerShowsTheButtonAndLeavingResets)
{
    press();
    // An enemy passing through the volume changes nothing.
    moveTo("enemy", 0);
    runSeconds(0.5);
    moveTo("enemy", 20);
    EXPECT_TRUE(panel().startFilling);
    EXPECT_TRUE(obj("button").activeSelf());
    // 3 + 30 + 3 = 36 frames have passed since the press, so about 36/120 = 0.3. A reset by the
    // enemy's entry or exit would leave less than 0.25.
    EXPECT_GT(splash().fillAmount(), 0.25f);
    EXPECT_TRUE(sound().isPlaying());

    moveTo("player", 10);
    EXPECT_FALSE(obj("button").activeSelf());
    EXPECT_FALSE(panel().startFilling);
    EXPECT_EQ(splash().fillAmount(), 0.0f);
    EXPECT_FALSE(sound().isPlaying());

    // The enemy alone in the volume does not show the button.
    moveTo("enemy", 0);
    runSeconds(0.5);
    EXPECT_FALSE(obj("button").activeSelf());
    moveTo("player", 0);
    EXPECT_TRUE(obj("button").activeSelf());
    runSeconds(1);
    EXPECT_EQ(splash().fillAmount(), 0.0f);   // a new press is needed
}

TEST(HackingPanel, WithoutAPlayerAnimatorOrGameManagerPressingDoesNothing)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; what they
        // change is handed to them.
        void (*breakIt)(HackingPanelScript&, GameObject& player);
    };
    const Case cases[] = {
        {"no game manager", [](HackingPanelScript& p, GameObject&) { p.gameManager = nullptr; }},
        {"no player", [](HackingPanelScript& p, GameObject&) { p.gameManager->player = nullptr; }},
        {"no animator", [](HackingPanelScript&, GameObject& pl) { pl.app().destroy(pl.getComponent<Animator>()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new App for each case, so the damage done by one does not carry over to the next.
        App fresh{makeRegistry(), options()};
        installEngineSystems(fresh);
        SceneLoadResult r = loadSceneText(fresh, fixtureText("hack.json"), "hack.json", 1);
        ASSERT_TRUE(r.scene);
        fresh.setScene(std::move(r.scene));
        fresh.runFrames(30);
        auto& p = *fresh.findById("panel")->getComponent<HackingPanelScript>();
        c.breakIt(p, *fresh.findById("player"));
        fresh.runFrames(1);
        // Called directly in place of a click on the button, so the case does not depend on the
        // button being shown.
        p.SetStartFilling(true);
        // 3 s, well over the 2 s that an intact panel needs to complete.
        fresh.runFrames(180);
        EXPECT_EQ(fresh.findById("splash")->getComponent<Image>()->fillAmount(), 0.0f);
        EXPECT_FALSE(p.hacked);
        EXPECT_TRUE(fresh.findById("panel")->activeSelf());
    }
}

TEST(HackingPanelScene, AHackingSplashThatStartsFullIsRefused)
{
    App app{makeRegistry(), options()};
    installEngineSystems(app);
    Json scene = Json::parse(fixtureText("hack.json"));
    // Edits the parsed fixture so that this one value is the only difference from the scene the
    // other tests load.
    scene["objects"][indexOf(scene, "splash")]["components"][0]["fillAmount"] = 1;
    SceneLoadResult r = loadSceneText(app, scene.dump(), "hack.json", 1);
    EXPECT_FALSE(r.scene);
    ASSERT_EQ(r.problems.size(), 1u);
    // The problem is reported at the panel's reference, not at the splash that was edited. Looking
    // up the index keeps the path right if objects in the fixture are reordered.
    EXPECT_EQ(r.problems[0].where, "/objects/" + std::to_string(indexOf(scene, "panel")) + "/components/1/hackingSplash");
    EXPECT_NE(r.problems[0].reason.find("starts full"), std::string::npos) << r.problems[0].reason;
}

TEST(HackingPanelScene, AnArrowWithoutALookAtIsRefused)
{
    App app{makeRegistry(), options()};
    installEngineSystems(app);
    Json scene = Json::parse(fixtureText("hack.json"));
    // Removes the whole component list, and the LookAt with it, while the object and its id stay,
    // so the panel's reference still finds its target.
    scene["objects"][indexOf(scene, "arrow")].erase("components");
    SceneLoadResult r = loadSceneText(app, scene.dump(), "hack.json", 1);
    EXPECT_FALSE(r.scene);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].where, "/objects/" + std::to_string(indexOf(scene, "panel")) + "/components/1/arrow");
    EXPECT_NE(r.problems[0].reason.find("has no LookAt"), std::string::npos) << r.problems[0].reason;
}

} // namespace
} // namespace dt
