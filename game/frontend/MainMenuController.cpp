/*
 * Turns button presses into panel changes, click sounds, analytics events, web pages and level
 * loads. A press usually acts at once and starts a routine, which waits one fade length before it
 * activates or hides a panel object. Leaving a level panel chains into chopen, which has a wait of
 * its own, so the character panel returns after two fades. Stored progress is read once, in start,
 * and only ever opens buttons. Scene references are looked up at each use, and an empty one skips
 * its own step while the rest of the transition goes on.
 */
#include "game/frontend/MainMenuController.h"

#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "game/ads/AdsInstance.h"
#include "game/core/AdPlacements.h"
#include "game/core/Analytics.h"
#include "game/core/PrefsKeys.h"
#include "game/core/Routines.h"
#include "game/frontend/Links.h"
#include "platform/PanelTween.h"
#include "engine/Services.h"
#include "engine/SettingsStore.h"

#include <algorithm>
#include <string>

namespace dt {

namespace {
void setActive(const Ref<GameObject>& o, bool on)
{
    if (GameObject* p = o.get()) p->setActive(on);
}

// The open/close animation of every object of a panel, in order.
void toggle(const std::vector<Ref<GameObject>>& panel)
{
    for (const auto& ref : panel)
        if (GameObject* o = ref.get())
            if (auto* tween = o->getComponent<PanelTween>()) tween->Toggle();
}

// Only switches a button on. A button that progress has not reached keeps the state the scene gave
// it, so locked buttons must start out not interactable.
void makeInteractable(const Ref<Button>& b)
{
    if (Button* button = b.get()) button->interactable = true;
}
} // namespace

void MainMenuController::describe(TypeBuilder<MainMenuController>& t)
{
    t.summary("The main menu: unlocks the Student and Teacher buttons and the level buttons from \"LevelsUnlocked\", "
              "animates the panel changes (each waits one animation of fadein's PanelTween), loads a level 1 s "
              "after the placement 2 interstitial request, sends the \"MainMenu\" analytics and opens the privacy "
              "policy, rating and more-games pages.");
    t.field("loading", &MainMenuController::loading);
    t.field("MMPanel", &MainMenuController::MMPanel);
    t.field("ChPanel", &MainMenuController::ChPanel);
    t.field("LSPanel_Police", &MainMenuController::LSPanel_Police);
    t.field("LSPanel_Student", &MainMenuController::LSPanel_Student);
    t.field("LSPanel_Teacher", &MainMenuController::LSPanel_Teacher);
    t.field("maxLevelsUnlocked", &MainMenuController::maxLevelsUnlocked);
    t.field("levelsButt", &MainMenuController::levelsButt);
    t.field("fadein", &MainMenuController::fadein);
    t.field("chselect", &MainMenuController::chselect);
    t.field("PoliceSelect_Panel", &MainMenuController::PoliceSelect_Panel);
    t.field("Student_Panel", &MainMenuController::Student_Panel);
    t.field("Teacher_Panel", &MainMenuController::Teacher_Panel);
    t.field("studentbutton", &MainMenuController::studentbutton);
    t.field("teacherbutton", &MainMenuController::teacherbutton);
    t.op("PlayButton", &MainMenuController::PlayButton);
    t.op("LevelSelectSPoliceClick", &MainMenuController::LevelSelectSPoliceClick);
    t.op("BackToCharacterSelect", &MainMenuController::BackToCharacterSelect);
    t.op("Chselect", &MainMenuController::Chselect);
    t.op("LevelSelectStudentClick", &MainMenuController::LevelSelectStudentClick);
    t.op("BackToCharacterSelectFromStudent", &MainMenuController::BackToCharacterSelectFromStudent);
    t.op("LevelTeacherClick", &MainMenuController::LevelTeacherClick);
    t.op("BackToCharacterSelectFromTeacher", &MainMenuController::BackToCharacterSelectFromTeacher);
    t.op("BackToMM", &MainMenuController::BackToMM);
    t.op("LoadLevel", &MainMenuController::LoadLevel);
    t.op("PrivacyPolicy", &MainMenuController::PrivacyPolicy);
    t.op("More", &MainMenuController::More);
    t.op("Rate", &MainMenuController::Rate);
    // The startRoutine calls below repeat these names as plain strings, so a rename has to be made
    // in both places.
    t.routine("LsPoliceOpen", &MainMenuController::LsPoliceOpen);
    t.routine("PoliceClose_Panel", &MainMenuController::PoliceClose_Panel);
    t.routine("chopen", &MainMenuController::chopen);
    t.routine("LSStudentOpen", &MainMenuController::LSStudentOpen);
    t.routine("StudentClose_PAnel", &MainMenuController::StudentClose_PAnel);
    t.routine("TeacherOpen", &MainMenuController::TeacherOpen);
    t.routine("TeacherClose_Panel", &MainMenuController::TeacherClose_Panel);
    t.routine("chclose", &MainMenuController::chclose);
    t.routine("waitfordelay", &MainMenuController::waitfordelay);
}

void MainMenuController::start()
{
    menuEvent(analytics::kStart);
    maxLevelsUnlocked = app().prefs().getInt(prefs::kLevelsUnlocked, prefs::kLevelsUnlockedDefault);
    // A stored 5 opens neither character button, 6 to 10 open Student alone, and 11 or more open
    // both.
    if (maxLevelsUnlocked >= kStudentUnlockedFrom) {
        makeInteractable(studentbutton);
        if (maxLevelsUnlocked >= kTeacherUnlockedFrom) makeInteractable(teacherbutton);
    }
    // A stored value beyond the list (a hand-edited settings file) opens what the list has.
    const int count = std::clamp(maxLevelsUnlocked, 0, static_cast<int>(levelsButt.size()));
    // With ten buttons in the list, a stored 4 opens indices 0 to 3 and a stored 12 is cut to 10,
    // which keeps the index inside the list.
    for (int i = 0; i < count; ++i) makeInteractable(levelsButt[static_cast<std::size_t>(i)]);
    app().log(std::to_string(maxLevelsUnlocked));
}

// ---------------------------------------------------------------------------------------------
// Small steps.

void MainMenuController::click()
{
    if (auto* source = gameObject().getComponent<AudioSource>()) source->Play();
}

// Each event carries a single parameter, with the menu key as its name and the step reached as its
// value.
void MainMenuController::menuEvent(std::string_view value)
{
    app().analytics().customEvent(analytics::kEventName, {{std::string(analytics::kMainMenu), std::string(value)}});
}

// Gives 0 when fadein or its tween is absent, so the transitions still run, just without a fade's
// delay.
float MainMenuController::fadeWait() const
{
    if (GameObject* f = fadein.get())
        if (auto* tween = f->getComponent<PanelTween>()) return tween->animationDuration();
    return 0;
}

// Unlike toggle, this starts a routine by name on each object's DelayedOpen; objects that have
// none are passed over.
void MainMenuController::MMAnimation()
{
    for (const auto& ref : MMPanel)
        if (GameObject* o = ref.get())
            if (auto* delayed = o->getComponent<DelayedOpen>()) delayed->startRoutine(routines::kPlayTween);
}

// ---------------------------------------------------------------------------------------------
// Buttons.

void MainMenuController::PlayButton()
{
    menuEvent(analytics::kPlayClickedStart);
    click();
}

void MainMenuController::LevelSelectSPoliceClick() { startRoutine("LsPoliceOpen", LsPoliceOpen()); }

// The cards start to close at once, while PoliceSelect_Panel stays active until the routine has
// waited one fade. Hiding it here would leave no time for the closing animation.
void MainMenuController::BackToCharacterSelect()
{
    click();
    toggle(LSPanel_Police);
    startRoutine("PoliceClose_Panel", PoliceClose_Panel());
}

void MainMenuController::Chselect() { startRoutine("chopen", chopen()); }

// ChPanel begins its animation during the wait in LSStudentOpen, so the character panel moves
// before the Student panel appears. Toggle flips a state, so the toggle in chopen on the way back
// is the counterpart of this one.
void MainMenuController::LevelSelectStudentClick()
{
    startRoutine("LSStudentOpen", LSStudentOpen());
    toggle(ChPanel);
}

void MainMenuController::BackToCharacterSelectFromStudent()
{
    click();
    toggle(LSPanel_Student);
    startRoutine("StudentClose_PAnel", StudentClose_PAnel());
}

// Same order as for Student: ChPanel animates while TeacherOpen is still waiting.
void MainMenuController::LevelTeacherClick()
{
    startRoutine("TeacherOpen", TeacherOpen());
    toggle(ChPanel);
}

void MainMenuController::BackToCharacterSelectFromTeacher()
{
    click();
    toggle(LSPanel_Teacher);
    startRoutine("TeacherClose_Panel", TeacherClose_Panel());
}

void MainMenuController::BackToMM()
{
    click();
    startRoutine("chclose", chclose());
}

// The loading object is shown before the routine starts, so it covers the whole delay. levelno
// reaches loadScene unchanged, so buttons must pass a scene number and not an index into
// levelsButt.
void MainMenuController::LoadLevel(int levelno)
{
    menuEvent(analytics::kLevelSelectionEnd);
    setActive(loading, true);
    startRoutine("waitfordelay", waitfordelay(levelno));
}

void MainMenuController::PrivacyPolicy() { app().browser().openUrl(links::kPrivacyPolicy); }

void MainMenuController::More()
{
    click();
    app().browser().openUrl(links::kMoreGames);
}

void MainMenuController::Rate()
{
    click();
    app().browser().openUrl(links::kRateGame);
}

// ---------------------------------------------------------------------------------------------
// Panel transitions: each waits one panel animation between its first and its last steps.

Routine MainMenuController::LsPoliceOpen()
{
    const float wait = fadeWait();
    menuEvent(analytics::kPlayClickedEnd);
    co_await seconds(wait);
    setActive(PoliceSelect_Panel, true);
    menuEvent(analytics::kLevelSelectionStart);
    toggle(LSPanel_Police);
}

Routine MainMenuController::PoliceClose_Panel()
{
    co_await seconds(fadeWait());
    // chopen waits a further fade of its own. With a 0.3 s animation the Police panel is hidden
    // 0.3 s after the press and the character panel opens at about 0.6 s.
    startRoutine("chopen", chopen());
    setActive(PoliceSelect_Panel, false);
}

// Shared by the Chselect button and the three ways back from a level panel. The parent object is
// activated before its tweens are toggled.
Routine MainMenuController::chopen()
{
    co_await seconds(fadeWait());
    setActive(chselect, true);
    toggle(ChPanel);
}

Routine MainMenuController::LSStudentOpen()
{
    co_await seconds(fadeWait());
    setActive(Student_Panel, true);
    toggle(LSPanel_Student);
}

Routine MainMenuController::StudentClose_PAnel()
{
    co_await seconds(fadeWait());
    startRoutine("chopen", chopen());
    setActive(Student_Panel, false);
}

Routine MainMenuController::TeacherOpen()
{
    co_await seconds(fadeWait());
    setActive(Teacher_Panel, true);
    toggle(LSPanel_Teacher);
}

Routine MainMenuController::TeacherClose_Panel()
{
    co_await seconds(fadeWait());
    startRoutine("chopen", chopen());
    setActive(Teacher_Panel, false);
}

Routine MainMenuController::chclose()
{
    // The fade length is read when the routine runs, so a changed tween duration applies from the
    // next press.
    co_await seconds(fadeWait());
    MMAnimation();
    // The way back to the main menu leaves from the Police panel.
    setActive(PoliceSelect_Panel, false);
}

// levelno is taken by value, so the coroutine keeps its own copy across the wait.
Routine MainMenuController::waitfordelay(int levelno)
{
    // A missing setting reads as 0, which counts as ads being on; another value skips the request.
    // The level load goes ahead in either case.
    if (app().prefs().getInt(prefs::kShowAds, 0) == 0)
        if (InterstitialRequests* ads = adsInstance(app())) {
            ads->ShowInterstitial(static_cast<int>(AdScene::Loading2));
            app().log(ads::kLoading2Log);
        }
    menuEvent(analytics::kEnd);
    // A fixed delay that does not depend on how the interstitial request turns out.
    co_await seconds(kLoadDelay);
    app().loadScene(levelno);
    app().prefs().setInt(prefs::kNextLevel, prefs::kNextLevelWritten);
}

} // namespace dt
