/*
 * Plays the test menu scene frame by frame and checks what the loading wait, panel transitions,
 * level buttons and links leave behind: active objects, tween state, analytics events, log lines
 * and opened pages. Most tests build a fresh Menu, call the controller directly or click a button,
 * then run a counted number of frames. At 60 frames per second those counts are the clock. A wait
 * begun between frames is still pending after 60 frames for each of its seconds and ends in the
 * frame after that, hence the pairs such as 30 and 1, or the single runs of 31 and 61. The initial
 * frame lets the controller start and send its "Start" event, so that event leads the expected
 * lists.
 */
#include "engine/Audio.h"
#include "engine/UI.h"
#include "game/ads/ConsentScript.h"
#include "game/frontend/Links.h"
#include "game/frontend/MainMenuController.h"
#include "game/frontend/loading.h"
#include "platform/PanelTween.h"
#include "engine/Services.h"
#include "tests/game/frontend/MenuTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dt::test {
namespace {

bool interactable(const Menu& m, std::string_view id) { return m.get<Button>(id).interactable; }
bool isOpen(const Menu& m, std::string_view id) { return m.get<PanelTween>(id).isOpen; }
// The count runs from the start of the test, so later checks expect the running total rather than
// the clicks of one action.
std::size_t clicks(const Menu& m) { return m.get<AudioSource>("menu").played().size(); }

TEST(Loading, ShowsTheMenuAfterThirteenSecondsOfScaledTime)
{
    Menu m;
    EXPECT_DOUBLE_EQ(m.app.time().timeScale(), 1.0);
    m.app.runFrames(780);   // 13 s at 60 frames per second: the wait is due in the next frame
    EXPECT_FALSE(m.obj("mainMenu")->activeSelf());
    EXPECT_TRUE(m.obj("loadingScreen")->activeSelf());
    // Frames 0 to 779 have run so far; this one, frame 780, is the first whose time reaches 13 s.
    m.app.frame();
    EXPECT_TRUE(m.obj("mainMenu")->activeSelf());
    EXPECT_FALSE(m.obj("loadingScreen")->activeSelf());
    // The main-menu panels then open one after another, each after its own delay.
    m.runUntil(13.0 + 0.2 + 0.6);
    // At 13.8 s the title has had 0.6 s since its 0.2 s delay and is fully open. The buttons start
    // later and must still be on their way, which shows that the panels are staggered.
    EXPECT_TRUE(isOpen(m, "mmTitle"));
    EXPECT_FLOAT_EQ(m.get<PanelTween>("mmTitle").openness(), 1.0f);
    EXPECT_LT(m.get<PanelTween>("mmButtons").openness(), 1.0f);
}

TEST(Loading, TheWaitStandsStillWhileTimeIsStopped)
{
    Menu m;
    m.runUntil(2);
    m.app.time().setTimeScale(0);   // the consent dialog is up
    // runUntil counts frames, not scaled time, so these 18 s pass for the app while the wait makes
    // no progress.
    m.runUntil(20);
    EXPECT_FALSE(m.obj("mainMenu")->activeSelf());
    m.app.time().setTimeScale(1);
    // Two of the 13 s were used before the stop, so 11 s remain from second 20. The margin of 0.05
    // s is three frames on either side of the due moment.
    m.runUntil(20 + 11 - 0.05);
    EXPECT_FALSE(m.obj("mainMenu")->activeSelf());
    m.runUntil(20 + 11 + 0.05);
    EXPECT_TRUE(m.obj("mainMenu")->activeSelf());
}

// A fresh install: the consent dialog holds time at 0 until it is answered, wherever it stands in
// the scene beside the loading screen, and the menu comes 13 s of running time after the answer.
TEST(Loading, AConsentDialogDueAtStartHoldsTheWaitWhereverItStandsInTheScene)
{
    const std::string loadingScreen =
        R"({"id": "loadingScreen", "components": [{"type": "loading", "Mainmenu": "mainMenu"}]})";
    const std::string consent =
        R"({"id": "consent", "components": [{"type": "ConsentScript", "dialog": "dialog"}]})";
    // Both orders are tried because the two components begin in the same frame, and the result
    // must not depend on which of them comes first.
    for (bool consentFirst : {true, false}) {
        SCOPED_TRACE(consentFirst ? "consent first" : "loading screen first");
        AppOptions o;
        o.keepTrace = true;
        App app(menuRegistry(), o);
        installSceneLoader(app);
        const std::string text = R"({"scene": "Menu", "objects": [)" + (consentFirst ? consent : loadingScreen) + ", " +
                                 (consentFirst ? loadingScreen : consent) +
                                 R"(, {"id": "dialog", "active": false}, {"id": "mainMenu", "active": false}]})";
        auto loaded = loadSceneText(app, text, "menu", 0);
        for (const auto& p : loaded.problems) ADD_FAILURE() << p.text();
        // A scene that failed to load must end the test here, before it is moved into the app.
        ASSERT_TRUE(loaded.scene);
        app.setScene(std::move(loaded.scene));
        // This is longer than the 13 s wait, so a wait that ignored the time scale would have
        // shown the menu by now.
        app.runFrames(900);   // 15 s
        EXPECT_TRUE(app.findById("dialog")->activeSelf());
        EXPECT_DOUBLE_EQ(app.time().timeScale(), 0.0);
        EXPECT_FALSE(app.findById("mainMenu")->activeSelf());
        app.findById("consent")->getComponent<ConsentScript>()->No();
        // After 779 frames at most 12.98 s of running time have passed. Two frames later at least
        // 13 s have, even if the first frame after the answer adds none, so the check leaves one
        // frame of slack.
        app.runFrames(779);
        EXPECT_FALSE(app.findById("mainMenu")->activeSelf());
        app.runFrames(2);
        EXPECT_TRUE(app.findById("mainMenu")->activeSelf());
    }
}

TEST(MainMenu, StoredProgressOpensTheCharacterAndLevelButtons)
{
    struct Case {
        std::optional<int> stored;
        int levelsOpen;   // level buttons 1 to this are interactable
        bool student;
        bool teacher;
    };
    // Button 1 is interactable in the scene, the others and both characters are not.
    const Case cases[] = {
        {std::nullopt, 1, false, false}, {0, 1, false, false}, {5, 5, false, false}, {6, 6, true, false},
        {9, 9, true, false},
        // More than the nine buttons (a hand-edited settings file): every button, nothing beyond.
        {11, 9, true, true}, {-3, 1, false, false},
    };
    // The rows sit on both sides of the thresholds: the student button is closed at 5 and open at
    // 6, and the teacher button is still closed at 9 but open at 11.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "nothing stored");
        Menu m({c.stored});
        // The Menu constructor stores the progress before it installs the scene, so this first
        // frame already finds it.
        m.app.frame();
        for (int i = 1; i <= 9; ++i) EXPECT_EQ(interactable(m, "level" + std::to_string(i)), i <= c.levelsOpen) << i;
        EXPECT_EQ(interactable(m, "studentButton"), c.student);
        EXPECT_EQ(interactable(m, "teacherButton"), c.teacher);
        // The controller keeps the number as stored: 11 and -3 are not clamped to the range of the
        // buttons, and a missing entry reads as 0.
        EXPECT_EQ(m.get<MainMenuController>("menu").maxLevelsUnlocked, c.stored.value_or(0));
        ASSERT_FALSE(m.logs().empty());
        EXPECT_EQ(m.logs().front(), std::to_string(c.stored.value_or(0)));
        EXPECT_EQ(m.menuEvents(), std::vector<std::string>{"Start"});
    }
}

TEST(MainMenu, ALevelButtonSendsBothEventsAtOnceAndLoadsTheLevelOneSecondLater)
{
    Menu m({3});
    m.app.runFrames(10);
    EXPECT_FALSE(m.get<Button>("level3").click());   // the police panel is not shown yet
    EXPECT_FALSE(m.obj("levelLoading")->activeSelf());
    // Showing the panel directly skips the transition and its events, so the list below holds
    // "Start" and the two events of the press.
    m.obj("policePanel")->setActive(true);
    ASSERT_TRUE(m.get<Button>("level3").click());
    // The press happens between frames, so both events must carry this same frame number.
    const std::uint64_t pressed = m.app.time().frame();
    EXPECT_TRUE(m.obj("levelLoading")->activeSelf());
    EXPECT_EQ(m.menuEvents(), (std::vector<std::string>{"Start", "LevelSelectionEnd", "End"}));
    EXPECT_EQ(m.menuEventFrames().back(), pressed);
    EXPECT_EQ(m.menuEventFrames().at(1), pressed);
    EXPECT_EQ(m.ads->placements, std::vector<int>{2});
    // The fake ad manager notes how many log lines exist at the time of a request. That count is
    // also the index of the next line written, which is how the order of request and log line is
    // checked.
    ASSERT_EQ(m.logCount("Loading two ads call"), 1);
    // The log line follows the request.
    EXPECT_EQ(m.logs().at(m.ads->logLinesBefore.at(0)), "Loading two ads call");

    m.app.runFrames(60);
    EXPECT_EQ(m.app.sceneIndex(), 0);
    // The key is written together with the load, not at the press, so it must still be absent
    // after 60 frames.
    EXPECT_FALSE(m.app.prefs().hasKey("NextLevel"));
    m.app.frame();   // 1 s after the press: the load is asked for and happens at the frame's end
    EXPECT_EQ(m.app.sceneIndex(), 3);
    EXPECT_NE(m.obj("levelRoot"), nullptr);
    EXPECT_EQ(m.app.prefs().getInt("NextLevel", -1), 0);
    // Still the one request from the press: the load itself adds none.
    EXPECT_EQ(m.ads->placements, std::vector<int>{2});
}

TEST(MainMenu, TheLevelLoadsWithoutAnInterstitialWhenAdsAreOffOrNoAdManagerExists)
{
    for (bool withAds : {true, false}) {
        SCOPED_TRACE(withAds ? "ShowAds 1" : "no ad manager");
        Menu m({9, withAds});
        // Set before the first frame, so the controller finds the value from its start on.
        if (withAds) m.app.prefs().setInt("ShowAds", 1);
        m.app.frame();
        // The direct call needs neither an interactable button nor a visible police panel.
        m.get<MainMenuController>("menu").LoadLevel(9);
        m.app.runFrames(61);
        EXPECT_EQ(m.app.sceneIndex(), 9);
        // Without an ad manager the ads pointer is null, so the request list can be read in the
        // other case only.
        if (withAds) {
            EXPECT_TRUE(m.ads->placements.empty());
        }
        // The log line belongs to the request: where no interstitial is asked for, it is not
        // written either.
        EXPECT_EQ(m.logCount("Loading two ads call"), 0);
        EXPECT_EQ(m.menuEvents(), (std::vector<std::string>{"Start", "LevelSelectionEnd", "End"}));
    }
}

TEST(MainMenu, ThePolicePanelOpensAfterOneFadeWait)
{
    Menu m;
    m.app.frame();
    m.get<MainMenuController>("menu").LevelSelectSPoliceClick();
    EXPECT_EQ(m.menuEvents(), (std::vector<std::string>{"Start", "PlayClickedEnd"}));
    m.app.runFrames(30);   // the fade wait is fadein's animation, 0.5 s
    EXPECT_FALSE(m.obj("policePanel")->activeSelf());
    m.app.frame();
    EXPECT_TRUE(m.obj("policePanel")->activeSelf());
    EXPECT_TRUE(isOpen(m, "policeHeader"));
    EXPECT_TRUE(isOpen(m, "policeList"));
    EXPECT_EQ(m.menuEvents(), (std::vector<std::string>{"Start", "PlayClickedEnd", "LevelSelectionStart"}));
    // Going forward to this panel plays no click, unlike the way back in the tests below.
    EXPECT_EQ(clicks(m), 0u);
}

TEST(MainMenu, BackToCharacterSelectWaitsTwice)
{
    Menu m;
    m.app.frame();
    auto& menu = m.get<MainMenuController>("menu");
    menu.LevelSelectSPoliceClick();
    // 31 frames finish the fade wait and show the panel; the other 30 give its list the 0.5 s it
    // needs to open fully, so that the way back starts from a settled state.
    m.app.runFrames(61);
    ASSERT_TRUE(m.obj("policePanel")->activeSelf());
    ASSERT_FLOAT_EQ(m.get<PanelTween>("policeList").openness(), 1.0f);

    menu.BackToCharacterSelect();
    EXPECT_EQ(clicks(m), 1u);
    EXPECT_FALSE(isOpen(m, "policeList"));   // the Police panel animates out at once
    m.app.runFrames(30);
    EXPECT_TRUE(m.obj("policePanel")->activeSelf());
    m.app.frame();   // first wait: the Police panel is hidden, fully closed by now
    EXPECT_FALSE(m.obj("policePanel")->activeSelf());
    EXPECT_FLOAT_EQ(m.get<PanelTween>("policeList").openness(), 0.0f);
    EXPECT_FALSE(m.obj("chPanel")->activeSelf());
    // The second wait begins inside the frame that ended the first, so it is over 30 frames later.
    // The first was begun between frames and took 31, which makes 61 for the whole way back.
    m.app.runFrames(29);
    EXPECT_FALSE(m.obj("chPanel")->activeSelf());
    m.app.frame();   // second wait: the character panel is shown and animates in
    EXPECT_TRUE(m.obj("chPanel")->activeSelf());
    EXPECT_TRUE(isOpen(m, "chHeader"));
    EXPECT_TRUE(isOpen(m, "chButtons"));
    m.app.runFrames(30);
    EXPECT_FLOAT_EQ(m.get<PanelTween>("chButtons").openness(), 1.0f);
}

TEST(MainMenu, StudentAndTeacherPanelsComeAndGoThroughTheCharacterPanel)
{
    struct Way {
        const char* open;
        const char* back;
        const char* panel;
        const char* list;
    };
    // Each row names the controller methods to call and the objects they act on, so both
    // characters go through identical steps.
    for (const Way& w : {Way{"LevelSelectStudentClick", "BackToCharacterSelectFromStudent", "studentPanel", "studentList"},
                         Way{"LevelTeacherClick", "BackToCharacterSelectFromTeacher", "teacherPanel", "teacherList"}}) {
        SCOPED_TRACE(w.open);
        Menu m({9});
        m.app.frame();
        auto& menu = m.get<MainMenuController>("menu");
        // The character panel has to be open first, since opening a student or teacher panel
        // animates it out.
        menu.Chselect();
        m.app.runFrames(31);
        ASSERT_TRUE(m.obj("chPanel")->activeSelf());
        ASSERT_TRUE(isOpen(m, "chHeader"));

        menu.call(w.open);
        EXPECT_FALSE(isOpen(m, "chHeader"));   // the character panel animates out at once
        m.app.runFrames(30);
        EXPECT_FALSE(m.obj(w.panel)->activeSelf());
        m.app.frame();
        EXPECT_TRUE(m.obj(w.panel)->activeSelf());
        EXPECT_TRUE(isOpen(m, w.list));
        EXPECT_EQ(clicks(m), 0u);

        menu.call(w.back);
        EXPECT_EQ(clicks(m), 1u);
        EXPECT_FALSE(isOpen(m, w.list));
        m.app.runFrames(31);
        EXPECT_FALSE(m.obj(w.panel)->activeSelf());
        // The first wait has only hidden the list's panel; the character panel animates in after
        // the second.
        EXPECT_FALSE(isOpen(m, "chHeader"));
        m.app.runFrames(30);
        EXPECT_TRUE(isOpen(m, "chHeader"));
        // Three toggles in all: in through Chselect, out when the other panel was opened, and in
        // again on the way back. A higher number would mean a transition had started twice.
        EXPECT_EQ(m.get<PanelTween>("chHeader").toggles, 3);
    }
}

TEST(MainMenu, BackToMainMenuReplaysTheMenuPanelsAndHidesThePolicePanel)
{
    Menu m;
    // The panels must have opened once before the replay, so that their toggle counts stand at 1
    // and the replay brings them to 2.
    m.runUntil(15);   // the menu is up and its panels open
    ASSERT_TRUE(isOpen(m, "mmTitle"));
    auto& menu = m.get<MainMenuController>("menu");
    menu.LevelSelectSPoliceClick();
    m.app.runFrames(31);
    ASSERT_TRUE(m.obj("policePanel")->activeSelf());

    menu.BackToMM();
    EXPECT_EQ(clicks(m), 1u);
    m.app.runFrames(30);
    EXPECT_TRUE(m.obj("policePanel")->activeSelf());
    m.app.frame();
    EXPECT_FALSE(m.obj("policePanel")->activeSelf());
    // Each menu panel's delayed-open component toggles its animation after its own delay.
    EXPECT_TRUE(m.get<DelayedOpen>("mmTitle").isRunning("PlayTween"));
    // The delays count from the frame that hid the police panel: 11 frames are just short of 0.2
    // s, and the twelfth reaches it.
    m.app.runFrames(11);
    EXPECT_EQ(m.get<PanelTween>("mmTitle").toggles, 1);
    m.app.frame();   // 0.2 s
    EXPECT_EQ(m.get<PanelTween>("mmTitle").toggles, 2);
    EXPECT_EQ(m.get<PanelTween>("mmButtons").toggles, 1);
    // With the 12 frames before, this makes 24, or 0.4 s, the delay of the buttons.
    m.app.runFrames(12);   // 0.4 s
    EXPECT_EQ(m.get<PanelTween>("mmButtons").toggles, 2);
}

TEST(MainMenu, TheFadeWaitIsReadWhenATransitionStarts)
{
    Menu m;
    m.app.frame();
    m.get<MainMenuController>("menu").Chselect();
    m.get<PanelTween>("fade").duration = 2;   // a later change does not stretch the running wait
    // 31 frames are enough for the old wait of 0.5 s; with the new duration the panel would still
    // be hidden.
    m.app.runFrames(31);
    EXPECT_TRUE(m.obj("chPanel")->activeSelf());
    m.get<MainMenuController>("menu").Chselect();
    // One second is twice the old wait but half of the new one, so the header must not have
    // toggled again. The 61 frames below bring the total to 121, one more than the 120 that 2 s
    // take.
    m.app.runFrames(60);
    EXPECT_EQ(m.get<PanelTween>("chHeader").toggles, 1);
    m.app.runFrames(61);
    EXPECT_EQ(m.get<PanelTween>("chHeader").toggles, 2);
}

TEST(MainMenu, PlayAndTheLinksSendTheirEventAndOpenTheirPages)
{
    Menu m;
    m.app.frame();
    auto& menu = m.get<MainMenuController>("menu");
    menu.PlayButton();
    EXPECT_EQ(m.menuEvents(), (std::vector<std::string>{"Start", "PlayClickedStart"}));
    EXPECT_EQ(clicks(m), 1u);
    menu.PrivacyPolicy();
    EXPECT_EQ(clicks(m), 1u);   // no click sound for the privacy policy
    menu.More();
    menu.Rate();
    EXPECT_EQ(clicks(m), 3u);
    const auto& opened = m.app.browser().opened();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], links::kPrivacyPolicy);
    EXPECT_EQ(opened[1], links::kMoreGames);
    EXPECT_EQ(opened[2], links::kRateGame);
    // Each opened page also leaves a record in the trace, which Menu keeps by setting keepTrace.
    EXPECT_EQ(m.app.trace().recordsOfKind("url").size(), 3u);
}

} // namespace
} // namespace dt::test
