#pragma once

#include "engine/Component.h"

#include <string_view>
#include <vector>

namespace dt {

class Button;

// The main menu: unlocks the character and level buttons from the stored progress, animates the
// moves between the main-menu, character and level panels, loads the chosen level after an
// interstitial request, sends the "MainMenu" analytics and opens the three link pages.
class MainMenuController : public Component {
public:
    static constexpr std::string_view kTypeName = "MainMenuController";
    static void describe(TypeBuilder<MainMenuController>& t);

    // "LevelsUnlocked" from which the character buttons open.
    static constexpr int kStudentUnlockedFrom = 6;
    static constexpr int kTeacherUnlockedFrom = 11;
    // Scaled seconds between the level button and the level load.
    static constexpr float kLoadDelay = 1.0f;

    Ref<GameObject> loading;
    std::vector<Ref<GameObject>> MMPanel;
    std::vector<Ref<GameObject>> ChPanel;
    std::vector<Ref<GameObject>> LSPanel_Police;
    std::vector<Ref<GameObject>> LSPanel_Student;
    std::vector<Ref<GameObject>> LSPanel_Teacher;
    int maxLevelsUnlocked = 0;
    std::vector<Ref<Button>> levelsButt;
    Ref<GameObject> fadein;
    Ref<GameObject> chselect;
    Ref<GameObject> PoliceSelect_Panel;
    Ref<GameObject> Student_Panel;
    Ref<GameObject> Teacher_Panel;
    Ref<Button> studentbutton;
    Ref<Button> teacherbutton;

    void start() override;

    void PlayButton();
    void LevelSelectSPoliceClick();
    void BackToCharacterSelect();
    void Chselect();
    void LevelSelectStudentClick();
    void BackToCharacterSelectFromStudent();
    void LevelTeacherClick();
    void BackToCharacterSelectFromTeacher();
    void BackToMM();
    void LoadLevel(int levelno);
    void PrivacyPolicy();
    void More();
    void Rate();

    Routine LsPoliceOpen();
    Routine PoliceClose_Panel();
    Routine chopen();
    Routine LSStudentOpen();
    Routine StudentClose_PAnel();
    Routine TeacherOpen();
    Routine TeacherClose_Panel();
    Routine chclose();
    Routine waitfordelay(int levelno);

    // Replays the main-menu panels' entry animations.
    void MMAnimation();
    // The length of one panel animation: the fade wait of every transition.
    float fadeWait() const;

private:
    void click();
    void menuEvent(std::string_view value);
};

} // namespace dt
