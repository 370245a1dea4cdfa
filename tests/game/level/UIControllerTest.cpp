/*
 * Drives a whole level through its UIController, mostly by calling the operations that buttons
 * would call, and checks the time scale, panels, sound, minimap, analytics events, ad requests and
 * stored progress that follow. Level builds an app with its own registry, puts in a recording ad
 * manager that outlives scene changes, and loads a scene by build index. Results come back from
 * the live objects, from the trace and from the preferences. Levels start at a time scale of 0.5
 * and result panels stop time, so the frame counts and the order of calls matter. The last test
 * covers the minimap camera in the same scene.
 */
#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/EngineComponents.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/GameComponents.h"
#include "game/ads/AdsInstance.h"
#include "game/hud/miniCameraScript.h"
#include "game/level/GameManager.h"
#include "game/level/UIController.h"
#include "game/vehicles/CarAIScript.h"
#include "platform/Cameras.h"
#include "engine/SettingsStore.h"
#include "platform/TrafficDriver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace dt {
namespace {

// Stands where the ad manager will be: it registers itself as the live instance and keeps the
// placements asked of it, with the log lines written before each request.
class TestAds : public Component, public InterstitialRequests {
public:
    // The name under which the registry knows the type.
    static constexpr std::string_view kTypeName = "TestAds";
    // Empty, as the component has no fields that a scene could set.
    static void describe(TypeBuilder<TestAds>&) {}
    std::vector<int> placements;
    // Parallel to placements: entry i is the number of log lines that existed when request i
    // arrived, so the line just before that request is at this value minus 1.
    std::vector<std::size_t> logLinesBefore;

    // Both pointers refer to this same object, once as a component and once through the request
    // interface. The entry is shared by the whole app, so code in any scene reaches it.
    void awake() override
    {
        auto& inst = app().shared<AdsInstance>();
        inst.component = this;
        inst.requests = this;
    }
    void ShowInterstitial(int placement) override
    {
        placements.push_back(placement);
        logLinesBefore.push_back(app().trace().logLines().size());
    }
};

// Registers the engine, physics and game components and adds TestAds, which the game's own
// registration does not know.
std::shared_ptr<const Registry> levelRegistry()
{
    auto r = std::make_shared<Registry>();
    registerEngineComponents(*r);
    registerPhysicsComponents(*r);
    registerGameComponents(*r);
    r->add<TestAds>();
    return r;
}

struct Level {
    // Mutable because the const helpers below hand out live objects and read the trace and the
    // preferences through it.
    mutable App app;
    // Owned by the app; stays null when the level is built without an ad manager.
    TestAds* ads = nullptr;

    // The ad object is created and marked to survive scene changes before the first load, so it is
    // in place when the level starts and is still there after later loads.
    explicit Level(bool withAds = true, int index = 1) : app(levelRegistry(), options())
    {
        installSceneLoader(app);
        std::vector<LoadProblem> problems;
        app.buildList() = loadBuildList(std::string(DT_SOURCE_DIR) + "/tests/game/level/build.json", problems);
        EXPECT_TRUE(problems.empty());
        if (withAds) {
            GameObject* o = app.createObject("Ads");
            app.dontDestroyOnLoad(*o);
            ads = o->addComponent<TestAds>();
        }
        load(index);
    }
    static AppOptions options()
    {
        AppOptions o;
        o.keepTrace = true;
        return o;
    }
    // ASSERT macros need a function that returns void, so they can stand here but not in the
    // constructor, which calls this method and uses EXPECT itself.
    void load(int index)
    {
        app.loadScene(index);
        app.frame();   // the load happens at the end of this frame
        app.frame();   // the new scene's first frame
        ASSERT_FALSE(app.failure().has_value());
        ASSERT_EQ(app.sceneIndex(), index);
    }
    // Returns null for an unknown id, which some tests use to check that an object does not exist.
    GameObject* obj(std::string_view id) const { return app.findById(id); }
    UIController& ui() const { return *obj("ui")->getComponent<UIController>(); }
    GameManager& gm() const { return *obj("gm")->getComponent<GameManager>(); }
    // Collects the GamePlay value of the analytics records in the order they were sent, counted
    // from the start of the app and not from the latest scene.
    std::vector<std::string> gamePlayEvents() const
    {
        std::vector<std::string> out;
        for (const auto& r : app.trace().recordsOfKind("analytics"))
            out.push_back(r["data"]["GamePlay"].get<std::string>());
        return out;
    }
    int logCount(std::string_view line) const
    {
        int n = 0;
        for (const auto& l : app.trace().logLines()) n += l == line;
        return n;
    }
    // Keeps a key that was never stored apart from one stored as 0, which getInt with its default
    // of 0 could not do.
    std::optional<int> stored(std::string_view key) const
    {
        if (!app.prefs().hasKey(key)) return std::nullopt;
        return app.prefs().getInt(key, 0);
    }
    // Completes the level through the game manager, as any completion request does.
    void complete()
    {
        gm().startRoutine("LevelComplete", Arg(0.5f));
        // At half speed the 0.5 s delay takes 1 s, or 60 frames; 90 leave a margin of 30.
        app.runFrames(90);   // the 0.5 s delay runs at the level's starting time scale of 0.5
    }
};

TEST(UIController, StartSetsItsTimeScaleAndFindsTheMinimap)
{
    Level level;
    EXPECT_DOUBLE_EQ(level.app.time().timeScale(), 0.5);
    // The controller has found the minimap by itself during the load; the test never assigns it.
    EXPECT_EQ(level.ui().minimap.get(), level.obj("mini")->getComponent<miniCameraScript>());
    level.ui().StartLevel();
    EXPECT_DOUBLE_EQ(level.app.time().timeScale(), 1.0);
    EXPECT_TRUE(level.obj("hud")->activeSelf());
    EXPECT_FALSE(level.obj("startPanel")->activeSelf());
    EXPECT_EQ(level.obj("ui")->getComponent<AudioSource>()->played().size(), 1u);   // the click
    level.ui().HintOk();
    EXPECT_FALSE(level.obj("brief")->activeSelf());
    // Run after StartLevel has already set the same state, so this shows that a second start
    // leaves the HUD and the time scale as they were.
    level.ui().StartLevelsub();
    EXPECT_DOUBLE_EQ(level.app.time().timeScale(), 1.0);
    EXPECT_TRUE(level.obj("hud")->activeSelf());
    EXPECT_FALSE(level.obj("pausePanel")->activeSelf());
}

TEST(UIController, PauseAndResumeRestoreTimeSoundAndMinimapAndSendBothEvents)
{
    Level level;
    level.ui().StartLevel();
    level.app.frame();
    // Makes sure that the level can be heard first; otherwise the silence after the pause would
    // prove nothing.
    ASSERT_TRUE(AudioListener::hearing(level.app));

    level.ui().PauseGame();
    EXPECT_DOUBLE_EQ(level.app.time().timeScale(), 0.0);
    EXPECT_FALSE(AudioListener::hearing(level.app));
    EXPECT_FALSE(level.obj("mainCam")->getComponent<AudioListener>()->enabled());
    EXPECT_FALSE(level.obj("hud")->activeSelf());
    EXPECT_TRUE(level.obj("pausePanel")->activeSelf());
    EXPECT_FALSE(level.obj("mini")->activeSelf());
    EXPECT_EQ(level.ads->placements, std::vector<int>{3});
    ASSERT_EQ(level.logCount("Pause ads call"), 1);
    // The log line comes before the request.
    EXPECT_EQ(level.app.trace().logLines().at(level.ads->logLinesBefore.at(0) - 1), "Pause ads call");

    // Frames go on while the time scale is 0, and the pause must hold through them until
    // ResumeGame is called.
    level.app.runFrames(10);
    level.ui().ResumeGame();
    EXPECT_DOUBLE_EQ(level.app.time().timeScale(), 1.0);
    EXPECT_TRUE(AudioListener::hearing(level.app));
    EXPECT_TRUE(level.obj("hud")->activeSelf());
    EXPECT_FALSE(level.obj("pausePanel")->activeSelf());
    EXPECT_TRUE(level.obj("mini")->activeSelf());
    EXPECT_EQ(level.gamePlayEvents(), (std::vector<std::string>{"PauseClickedStart", "PauseClickedEnd"}));
    // The list is unchanged, so resuming asks for no further ad.
    EXPECT_EQ(level.ads->placements, std::vector<int>{3});
}

// Pausing turns the sound off, and here the level is left without ResumeGame. The new scene must
// be heard all the same, whether it is the same level again or the menu.
TEST(UIController, ASceneChangeFromThePausePanelLeavesTheNextSceneHearing)
{
    for (const char* op : {"Restart", "BackToMM"}) {
        SCOPED_TRACE(op);
        Level level(true, 3);
        level.ui().StartLevel();
        level.ui().PauseGame();
        ASSERT_FALSE(AudioListener::hearing(level.app));
        // Calls the operation by its name, so one loop covers both buttons.
        level.ui().call(op);
        level.app.frame();   // the load
        level.app.frame();
        EXPECT_TRUE(AudioListener::hearing(level.app));
    }
}

TEST(UIController, NoInterstitialWhenAdsAreOffOrNoAdManagerExists)
{
    for (bool withAds : {true, false}) {
        SCOPED_TRACE(withAds ? "ShowAds 1" : "no ad manager");
        Level level(withAds);
        // A stored 1 turns the ads off. TestAds stays registered in this case, so its empty list
        // shows that no request was made at all.
        if (withAds) level.app.prefs().setInt("ShowAds", 1);
        level.ui().PauseGame();
        level.ui().ResumeGame();
        level.complete();
        // Failing needs a level of its own, because the first one has already ended with a
        // completion.
        Level failing(withAds);
        if (withAds) failing.app.prefs().setInt("ShowAds", 1);
        failing.gm().startRoutine("LevelFailed", Arg(0.5f));
        failing.app.runFrames(90);   // the 0.5 s delay runs at the level's starting time scale of 0.5

        for (const Level* l : {&level, &failing}) {
            // Without an ad manager there is no list to look at; the log lines below are checked
            // in both cases.
            if (l->ads) {
                EXPECT_TRUE(l->ads->placements.empty());
            }
            EXPECT_EQ(l->logCount("Pause ads call"), 0);
            EXPECT_EQ(l->logCount("LevelComplete ads call"), 0);
            EXPECT_EQ(l->logCount("LevelFailed ads call"), 0);
        }
        // Everything else still happens.
        EXPECT_TRUE(level.obj("completePanel")->activeSelf());
        EXPECT_EQ(level.gamePlayEvents(),
                  (std::vector<std::string>{"PauseClickedStart", "PauseClickedEnd", "LevelCompleteStart"}));
        EXPECT_TRUE(failing.obj("failPanel")->activeSelf());
        EXPECT_EQ(failing.gamePlayEvents(), std::vector<std::string>{"LevelFailed"});
    }
}

TEST(UIController, ResultPanelsStopTimeHideTheMinimapAndRequestTheirPlacement)
{
    Level level;
    level.complete();
    EXPECT_TRUE(level.obj("completePanel")->activeSelf());
    EXPECT_FALSE(level.obj("hud")->activeSelf());
    EXPECT_FALSE(level.obj("mini")->activeSelf());
    // Read 90 frames after the request: the delay ran out at half speed, and the panel then
    // stopped time.
    EXPECT_DOUBLE_EQ(level.app.time().timeScale(), 0.0);
    EXPECT_EQ(level.ads->placements, std::vector<int>{4});
    EXPECT_EQ(level.logCount("LevelComplete ads call"), 1);
    EXPECT_EQ(level.gamePlayEvents(), std::vector<std::string>{"LevelCompleteStart"});

    Level failing;
    failing.gm().startRoutine("LevelFailed", Arg(0.5f));
    failing.app.runFrames(90);   // the 0.5 s delay runs at the level's starting time scale of 0.5
    EXPECT_TRUE(failing.obj("failPanel")->activeSelf());
    EXPECT_FALSE(failing.obj("mini")->activeSelf());
    EXPECT_DOUBLE_EQ(failing.app.time().timeScale(), 0.0);
    EXPECT_EQ(failing.ads->placements, std::vector<int>{5});
    EXPECT_EQ(failing.logCount("LevelFailed ads call"), 1);
    // Completing level 1 would have stored 2 here; a failure stores nothing.
    EXPECT_FALSE(failing.stored("LevelsUnlocked").has_value());
}

// Completing level n stores n + 1 unless a higher number is already there: level 3 turns 2 into 4
// but leaves 7 alone. Level 9 is the last, so it writes nothing, not even where no value existed
// before.
TEST(UIController, CompletingALevelStoresProgressOnlyForwardAndNeverPastTheLastLevel)
{
    struct Case {
        int level;
        std::optional<int> before;
        std::optional<int> after;
    };
    const Case cases[] = {
        {1, std::nullopt, 2}, {3, 2, 4}, {3, 7, 7}, {3, 3, 4}, {8, 8, 9}, {9, std::nullopt, std::nullopt}, {9, 9, 9},
        // A level scene at build index 0 completes like any other before the last.
        {0, std::nullopt, 1}, {0, 0, 1}, {0, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Level level(true, c.level);
        // Stored before the completion, since that is when the old value is compared; the cases
        // without one leave the key absent.
        if (c.before) level.app.prefs().setInt("LevelsUnlocked", *c.before);
        level.complete();
        EXPECT_TRUE(level.obj("completePanel")->activeSelf());
        EXPECT_EQ(level.stored("LevelsUnlocked"), c.after);
    }
}

TEST(UIController, SceneChangesGoWhereTheButtonsSayUnpaused)
{
    struct Case {
        const char* op;
        int from;
        int to;
        const char* event;   // "" for none
    };
    // Level 9 has no successor, so its next level is the menu at index 0. Restart keeps the index
    // and sends no event.
    const Case cases[] = {
        {"LoadNextLevel", 4, 5, "LevelCompleteEnd"}, {"LoadNextLevel", 9, 0, "LevelCompleteEnd"},
        {"Restart", 6, 6, ""},                       {"BackToMM", 6, 0, "BackButtonClicked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " from " + std::to_string(c.from));
        Level level(true, c.from);
        level.complete();   // time scale 0 under the result panel
        // The completion has already sent its own event, so the new ones are counted from here.
        const std::size_t eventsBefore = level.gamePlayEvents().size();
        level.ui().call(c.op);
        // The scale is back at 1 as soon as the call returns, before the frame that carries out
        // the load. The new scene would otherwise begin with time stopped.
        EXPECT_DOUBLE_EQ(level.app.time().timeScale(), 1.0);
        if (std::string(c.op) != "BackToMM") {
            EXPECT_TRUE(level.obj("loadingPanel")->activeSelf());
        }
        const auto events = level.gamePlayEvents();
        if (*c.event) {
            ASSERT_EQ(events.size(), eventsBefore + 1);
            EXPECT_EQ(events.back(), c.event);
        } else {
            EXPECT_EQ(events.size(), eventsBefore);
        }
        level.app.frame();
        ASSERT_FALSE(level.app.failure().has_value());
        EXPECT_EQ(level.app.sceneIndex(), c.to);
    }
}

TEST(UIController, LoadSpecificLevelLeavesTheTimeScaleAlone)
{
    Level level(true, 2);
    // Used here to stop time, so that a reset of the scale by the load would be noticed.
    level.ui().ShowLockpickHint(level.obj("brief"));
    EXPECT_DOUBLE_EQ(level.app.time().timeScale(), 0.0);
    level.ui().call("LoadSpecificLevel", Arg(7));
    EXPECT_TRUE(level.obj("loadingPanel")->activeSelf());
    // Only the frame that does the load has run. The first frame of the new scene, in which its
    // controller sets a starting scale, is still to come.
    level.app.frame();
    EXPECT_EQ(level.app.sceneIndex(), 7);
    EXPECT_DOUBLE_EQ(level.app.time().timeScale(), 0.0);
}

TEST(UIController, HintsAndSmallOperations)
{
    Level level;
    GameObject* brief = level.obj("brief");
    // The scale changes from the level's 0.5 to 1 here and to 0 in the next call, so each check
    // sees a real change.
    level.ui().LockpickHintOK(brief);
    EXPECT_DOUBLE_EQ(level.app.time().timeScale(), 1.0);
    EXPECT_FALSE(brief->activeSelf());
    level.ui().ShowLockpickHint(brief);
    EXPECT_DOUBLE_EQ(level.app.time().timeScale(), 0.0);
    EXPECT_TRUE(brief->activeSelf());
    level.ui().DisableGameobject(brief);
    EXPECT_FALSE(brief->activeSelf());
    level.ui().EnableGameobject(brief);
    EXPECT_TRUE(brief->activeSelf());
    level.ui().DisableGameobject(nullptr);   // nothing to do

    // Two presses must count as two triggers, with no frame needed between them.
    level.ui().FireButton();
    level.ui().FireButton();
    EXPECT_EQ(level.obj("player")->getComponent<Animator>()->triggerCount("Fire"), 2);
}

TEST(UIController, EnteringAndLeavingATrafficCar)
{
    Level level;
    GameObject* car = level.obj("car");
    Body* body = car->addComponent<Body>();
    // A value that the driver does not use, so the check after the frames shows that the driver
    // took the drag over.
    body->drag = 3;
    auto* ai = car->getComponent<CarAIScript>();
    auto* driver = car->getComponent<TrafficDriver>();
    // The car needs a few frames to set itself up; the engine sound is looked up as its child only
    // after them.
    level.app.runFrames(5);
    ASSERT_NE(car->findChild("engineSound"), nullptr);
    EXPECT_FLOAT_EQ(body->drag, driver->drag);   // the driver holds the drag while it drives
    auto* carCam = level.obj("camRig")->getComponent<CarCamera>();
    auto* follow = level.obj("camRig")->getComponent<FollowCamera>();
    auto* mini = level.obj("mini")->getComponent<miniCameraScript>();

    // The car door calls these two, in this order.
    level.ui().maptransformChange();
    level.ui().EnableCar();
    EXPECT_EQ(mini->MiniMapTarget.get(), car);
    EXPECT_FALSE(level.obj("footHud")->activeSelf());
    EXPECT_TRUE(level.obj("carHud")->activeSelf());
    EXPECT_EQ(ai->carAIState, CarAIState::None);   // stolen
    GameObject* thrownOut = level.obj("driver#1");   // the occupant, at its spawn point
    ASSERT_NE(thrownOut, nullptr);
    EXPECT_NEAR(glm::distance(thrownOut->transform().position(), Vec3(8.5f, 0, 20)), 0.0f, 1e-4);
    // Only one occupant is thrown out; a second spawn would carry this id.
    EXPECT_EQ(level.obj("driver#2"), nullptr);
    EXPECT_FALSE(level.obj("horn")->activeSelf());
    EXPECT_FALSE(level.obj("zone")->activeSelf());
    EXPECT_FALSE(car->findChild("engineSound")->activeSelf());
    EXPECT_FALSE(car->findChild("skidSound")->activeSelf());
    EXPECT_FALSE(ai->enabled());
    EXPECT_FALSE(driver->enabled());
    // The driver held its own drag until now. With the driver switched off, the drag is cleared
    // for the player's driving.
    EXPECT_FLOAT_EQ(body->drag, 0.0f);
    EXPECT_EQ(car->tag(), "PlayerCar");
    EXPECT_TRUE(carCam->enabled());
    EXPECT_EQ(carCam->target.get(), car);

    // A second entry does not steal it again: its CarAIScript is disabled now.
    level.ui().EnableCar();
    EXPECT_FALSE(ai->enabled());

    GameObject* player = level.obj("player");
    // Puts the player in the state of someone riding in the car, attached to it and inactive.
    // DisableCar has to undo both.
    player->transform().setParent(car);
    player->setActive(false);
    level.ui().DisableCar();
    EXPECT_TRUE(level.obj("footHud")->activeSelf());
    EXPECT_FALSE(level.obj("carHud")->activeSelf());
    // A car that has been left gets a high drag, in contrast to the 0 it had while the player
    // drove.
    EXPECT_FLOAT_EQ(body->drag, 10.0f);
    EXPECT_TRUE(body->enabled());   // only scripts are switched off
    EXPECT_FALSE(ai->enabled());
    EXPECT_FALSE(driver->enabled());
    EXPECT_EQ(player->parent(), nullptr);
    EXPECT_TRUE(player->activeSelf());
    EXPECT_EQ(mini->MiniMapTarget.get(), player);
    // The tag goes back as well. Level triggers tell the driven car from others by its tag, so it
    // must not stay PlayerCar after the player gets out.
    EXPECT_EQ(car->tag(), "Car");
    EXPECT_FALSE(carCam->enabled());

    // ChangeCam flips each camera from its own state; twice gives the start back.
    const bool carBefore = carCam->enabled(), followBefore = follow->enabled();
    level.ui().ChangeCam();
    EXPECT_NE(carCam->enabled(), carBefore);
    EXPECT_NE(follow->enabled(), followBefore);
    level.ui().ChangeCam();
    EXPECT_EQ(carCam->enabled(), carBefore);
    EXPECT_EQ(follow->enabled(), followBefore);
}

TEST(UIController, CharacterNumberIsSharedByEveryInstance)
{
    Level level;
    // The number lives in the app and not in a controller, so the controller created by the next
    // load reads the same 2.
    level.app.shared<CharacterNumber>().value = 2;
    level.load(3);
    EXPECT_EQ(level.ui().characternumber(), 2);
}

} // namespace
} // namespace dt

namespace dt {
namespace {

TEST(MiniCamera, StaysOverItsTargetAtItsOwnHeightAndTurnsWithIt)
{
    Level level;
    GameObject* mini = level.obj("mini");
    GameObject* player = level.obj("player");
    // Starts away from the player and far above it, so x and z have to change while the height of
    // 40 has to stay, although the player stands at 1.
    mini->transform().setPosition(Vec3(0, 40, 0));
    mini->transform().setEulerAngles(Vec3(90, 0, 0));   // looking straight down
    // The yaws include a large turn and a negative angle, so following has to work across the wrap
    // of the angle.
    for (float yaw : {30.0f, 170.0f, -60.0f}) {
        player->transform().setPosition(Vec3(5, 1, -3));
        player->transform().setEulerAngles(Vec3(0, yaw, 0));
        level.app.runFrames(3);
        const Vec3 p = mini->transform().position();
        EXPECT_NEAR(p.x, 5, 1e-4);
        EXPECT_NEAR(p.y, 40, 1e-4);
        EXPECT_NEAR(p.z, -3, 1e-4);
        const Quat want = quatFromEuler(Vec3(90, yaw, 0));
        // A quaternion and its negative describe the same rotation, so the absolute value of the
        // dot product is compared with 1. The expected rotation keeps the camera's own pitch of 90
        // and takes only the yaw from the player.
        EXPECT_NEAR(std::abs(glm::dot(mini->transform().rotation(), want)), 1.0f, 1e-4) << yaw;
    }
}

} // namespace
} // namespace dt
