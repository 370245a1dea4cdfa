/*
 * Runs the character manager inside a real app on a small team scene and reads the outcome back
 * from the objects it steers: tags, camera targets, header sprite, buttons, followers and log
 * lines. A test calls load() first, because the small accessors look objects up by id in whatever
 * scene the app holds at that moment. It then calls the manager's switch or panel methods
 * directly, and most results are checked at once, without another frame. The app outlives a scene,
 * so its log and the shared character number carry over when a test loads twice.
 */
#include "app/ComponentList.h"
#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "engine/nav/NavComponents.h"
#include "game/level/UIController.h"
#include "game/player/CharacterManager.h"
#include "game/player/ThirdPersonUserControl.h"
#include "platform/Cameras.h"
#include "platform/FollowTarget.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dt {
namespace {

AppOptions options()
{
    AppOptions o;
    o.keepTrace = true;
    return o;
}

// tests/game/player/team.json: three characters (c1 at the origin, c2 at x = 3, c3 at z = 10) with
// their followers off, a follow camera, a map camera, the flat arrow, the header, the fire button,
// the panel and the buttons "g1" to "g3" (disabled in the file).
class TeamFixture : public ::testing::Test {
protected:
    App app{makeRegistry(), options()};

    // The systems go in once per app, before any scene. They are kept out of load() because a test
    // may call that twice on the same app.
    void SetUp() override { installEngineSystems(app); }

    // Loads the team scene; `tweak` changes the manager's fields before its first frame.
    void load(const std::function<void(CharacterManager&, Scene&)>& tweak = {})
    {
        SceneLoadResult r = loadSceneFile(app, std::string(DT_SOURCE_DIR) + "/tests/game/player/team.json", 1);
        ASSERT_TRUE(r.scene) << (r.problems.empty() ? "" : r.problems.front().text());
        // The scene still belongs to the load result here, so the manager is found through the
        // scene and not through obj(). The tweak has to come before setScene and the first frames,
        // as the manager acts on its fields during its start.
        if (tweak) tweak(*r.scene->findById("cm")->getComponent<CharacterManager>(), *r.scene);
        app.setScene(std::move(r.scene));
        app.runFrames(2);
    }

    GameObject& obj(const char* id)
    {
        GameObject* o = app.findById(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    CharacterManager& cm() { return *obj("cm").getComponent<CharacterManager>(); }
    // The order is c1, c2, c3, so one comparison shows both who is the player and that the other
    // two are not.
    std::vector<std::string> tags() { return {obj("c1").tag(), obj("c2").tag(), obj("c3").tag()}; }
    std::vector<bool> buttonsEnabled()
    {
        return {obj("g1").getComponent<Button>()->enabled(), obj("g2").getComponent<Button>()->enabled(),
                obj("g3").getComponent<Button>()->enabled()};
    }
    std::string header() { return obj("header").getComponent<Image>()->sprite->name; }
    GameObject* cameraTarget() { return obj("cam").getComponent<FollowCamera>()->target.get(); }
    GameObject* mapTarget() { return obj("mapCam").getComponent<FollowTarget>()->target.get(); }
    GameObject* arrowTarget() { return obj("arrow2D").getComponent<FollowTarget>()->target.get(); }
    // This number is held by the app and not by the manager, which is how a newly loaded manager
    // can still see the character used in the level before.
    int characterNumber() { return app.shared<CharacterNumber>().value; }
    std::string panelState() { return obj("panel").getComponent<Animator>()->currentState(); }
    std::vector<std::string> logs() { return app.trace().logLines(); }
    float distance(const char* a, const char* b)
    {
        Vec3 d = obj(a).transform().position() - obj(b).transform().position();
        // Height is dropped, so the result is the distance on the ground and a difference in
        // standing height cannot blur it.
        d.y = 0;
        return glm::length(d);
    }
};

const std::vector<std::string> kFirstIsPlayer{"Player", "OtherPlayer", "OtherPlayer"};
const std::vector<bool> kAllEnabled{true, true, true};
const std::vector<bool> kAllDisabled{false, false, false};

TEST_F(TeamFixture, LevelStartControlsTheFirstCharacter)
{
    load();
    EXPECT_EQ(tags(), kFirstIsPlayer);
    EXPECT_EQ(cm().currentCharacter().get(), &obj("c1"));
    EXPECT_EQ(cm().character1().get(), &obj("c1"));
    EXPECT_EQ(cm().character2().get(), &obj("c2"));
    EXPECT_EQ(cm().character3().get(), &obj("c3"));
    EXPECT_EQ(cameraTarget(), &obj("c1"));
    EXPECT_EQ(mapTarget(), &obj("c1"));
    EXPECT_EQ(header(), "policeHeader");
    EXPECT_EQ(characterNumber(), 1);
    EXPECT_TRUE(obj("fireButton").activeSelf());
    EXPECT_EQ(buttonsEnabled(), kAllEnabled);
    EXPECT_FALSE(cm().changesprite);
    EXPECT_EQ(logs(), std::vector<std::string>{"0"});   // nobody was controlled before
    // Without AIFollowPlayer nobody's follower or control is touched.
    EXPECT_FALSE(obj("c2").getComponent<NavFollower>()->enabled());
    EXPECT_EQ(arrowTarget(), nullptr);
}

TEST_F(TeamFixture, SwitchingToTwoAndBackMovesTagsCamerasHeaderAndFireButton)
{
    load();
    cm().characterchange2();
    EXPECT_EQ(tags(), (std::vector<std::string>{"OtherPlayer", "Player", "OtherPlayer"}));
    EXPECT_EQ(cameraTarget(), &obj("c2"));
    EXPECT_EQ(mapTarget(), &obj("c2"));
    EXPECT_EQ(header(), "studentHeader");
    EXPECT_EQ(characterNumber(), 2);
    EXPECT_EQ(cm().currentCharacter().get(), &obj("c2"));
    EXPECT_FALSE(obj("fireButton").activeSelf());
    EXPECT_EQ(buttonsEnabled(), kAllEnabled);

    cm().characterchange1();
    EXPECT_EQ(tags(), kFirstIsPlayer);
    EXPECT_EQ(cameraTarget(), &obj("c1"));
    EXPECT_EQ(header(), "policeHeader");
    EXPECT_TRUE(obj("fireButton").activeSelf());
    // Each switch logs the character it leaves.
    EXPECT_EQ(logs(), (std::vector<std::string>{"0", "1", "2"}));
}

TEST_F(TeamFixture, ANextLevelLogsTheLastNumberAndTakesOverTheSharedTeam)
{
    load();
    cm().characterchange3();
    // The app still holds 3 from the switch above. The new manager logs that 3 on starting and
    // only then sets the number to 1, so the log and the number differ afterwards.
    load();   // the same level again, in the same game
    EXPECT_EQ(logs().back(), "3");
    EXPECT_EQ(characterNumber(), 1);
    EXPECT_EQ(cm().currentCharacter().get(), &obj("c1"));
    EXPECT_EQ(tags(), kFirstIsPlayer);
}

TEST_F(TeamFixture, WithoutFollowingASwitchLeavesEveryonesControlAsItWas)
{
    load();
    // One control is turned off by hand so that the three start out unequal. If the switch wrote
    // to controls with following off, either c1 would lose its control or c2 would regain it.
    obj("c2").getComponent<ThirdPersonUserControl>()->setEnabled(false);
    cm().characterchange3();
    EXPECT_EQ(tags(), (std::vector<std::string>{"OtherPlayer", "OtherPlayer", "Player"}));
    EXPECT_FALSE(obj("fireButton").activeSelf());
    EXPECT_TRUE(obj("c1").getComponent<ThirdPersonUserControl>()->enabled());
    EXPECT_FALSE(obj("c2").getComponent<ThirdPersonUserControl>()->enabled());
    for (const char* id : {"c1", "c2", "c3"}) {
        EXPECT_FALSE(obj(id).getComponent<NavFollower>()->enabled()) << id;
        EXPECT_TRUE(obj(id).getComponent<NavAgent>()->enabled()) << id;
    }
    EXPECT_EQ(arrowTarget(), nullptr);
}

TEST_F(TeamFixture, FollowingHandsTheOthersToTheirFollowersAndTheyWalkAfterTheNewCharacter)
{
    load([](CharacterManager& m, Scene&) { m.AIFollowPlayer = true; });
    // From the first frame the two others follow character 1.
    EXPECT_EQ(obj("c2").getComponent<NavFollower>()->target.get(), &obj("c1"));
    EXPECT_EQ(arrowTarget(), &obj("c1"));

    cm().characterchange3();
    // The two left behind and the new player are mirror images: follower and agent on with user
    // control off, against follower and agent off with user control on.
    for (const char* id : {"c1", "c2"}) {
        EXPECT_TRUE(obj(id).getComponent<NavFollower>()->enabled()) << id;
        EXPECT_EQ(obj(id).getComponent<NavFollower>()->target.get(), &obj("c3")) << id;
        EXPECT_FALSE(obj(id).getComponent<ThirdPersonUserControl>()->enabled()) << id;
        EXPECT_TRUE(obj(id).getComponent<NavAgent>()->enabled()) << id;
    }
    EXPECT_FALSE(obj("c3").getComponent<NavFollower>()->enabled());
    EXPECT_TRUE(obj("c3").getComponent<ThirdPersonUserControl>()->enabled());
    EXPECT_FALSE(obj("c3").getComponent<NavAgent>()->enabled());
    EXPECT_EQ(arrowTarget(), &obj("c3"));

    // The joystick walks character 3 sideways; 1 and 2 take no stick and close in on it.
    const float before1 = distance("c1", "c3"), before2 = distance("c2", "c3");
    app.input().setJoystickAxis("Horizontal", 1);
    // Before the walk c1 is about 10 m from c3. The stick is held for 60 frames, then the
    // followers get 600 more to catch up, after which c1 must have gained over 3 m and stand
    // within 2.5 m.
    app.runFrames(60);
    app.input().setJoystickAxis("Horizontal", 0);
    EXPECT_GT(obj("c3").transform().position().x, 0.5f);
    // No frame has run since the stick was let go, so h would still show the push if c1 had read
    // it.
    EXPECT_FLOAT_EQ(obj("c1").getComponent<ThirdPersonUserControl>()->h, 0.0f);
    app.runFrames(600);
    EXPECT_LT(distance("c1", "c3"), before1 - 3);
    EXPECT_LT(distance("c2", "c3"), before2 - 3);
    EXPECT_LT(distance("c1", "c3"), 2.5f);
}

TEST_F(TeamFixture, ThePanelOpensAndClosesWithItsTwoStates)
{
    load();
    // After loading, the flag is false although the buttons are enabled. This call does not flip
    // the flag: it drives the panel to its closed state and disables the buttons, so repeating it
    // changes nothing.
    cm().spritechangetozero();   // a closed panel closes again
    EXPECT_EQ(panelState(), "minuschange");
    EXPECT_FALSE(cm().changesprite);
    EXPECT_EQ(buttonsEnabled(), kAllDisabled);
    cm().spritechangetozero();
    EXPECT_EQ(panelState(), "minuschange");
    EXPECT_EQ(buttonsEnabled(), kAllDisabled);

    // Unlike the call above, this one toggles: with the flag false it opens the panel and enables
    // the buttons, and with the flag true it closes the panel and disables them.
    cm().spritechange();
    EXPECT_EQ(panelState(), "characchange");
    EXPECT_TRUE(cm().changesprite);
    EXPECT_EQ(buttonsEnabled(), kAllEnabled);
    cm().spritechange();
    EXPECT_EQ(panelState(), "minuschange");
    EXPECT_FALSE(cm().changesprite);
    EXPECT_EQ(buttonsEnabled(), kAllDisabled);

    // A switch enables the buttons but leaves the panel's flag and state alone.
    cm().characterchange2();
    EXPECT_EQ(buttonsEnabled(), kAllEnabled);
    EXPECT_FALSE(cm().changesprite);
    EXPECT_EQ(panelState(), "minuschange");
}

TEST_F(TeamFixture, ASwitchToAMissingCharacterKeepsThePlayerWhereItIs)
{
    load([](CharacterManager& m, Scene&) { m.character3obj = nullptr; });
    // With no third character the switch has to stop before it changes anything. A partial switch
    // would show as a lost Player tag, a moved camera, the number 3 or a hidden fire button.
    cm().characterchange3();
    EXPECT_EQ(tags(), kFirstIsPlayer);
    EXPECT_EQ(cameraTarget(), &obj("c1"));
    EXPECT_EQ(characterNumber(), 1);
    EXPECT_TRUE(obj("fireButton").activeSelf());
}

TEST_F(TeamFixture, NoFireButtonIsNoProblem)
{
    load([](CharacterManager& m, Scene&) { m.gunFireButton = nullptr; });
    cm().characterchange2();
    EXPECT_EQ(obj("c2").tag(), "Player");
    // The object is still in the scene and only the manager's reference is gone. The switch to
    // character 2 would otherwise hide it, so staying active shows that the manager does not look
    // it up another way.
    EXPECT_TRUE(obj("fireButton").activeSelf());
}

} // namespace
} // namespace dt
