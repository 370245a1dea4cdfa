#pragma once

#include "engine/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace dt {

class Button;
class PositionTween;
struct SwipeGesture;

// The level number of the card the carousel shows, one value for the whole game.
struct CarouselLevel {
    int value = 0;
};

// The main menu's carousel of level cards: a swipe or an arrow button slides the row by one card,
// and the start button is interactable only while the card shown is an unlocked level.
class Swipe1 : public Component {
public:
    static constexpr std::string_view kTypeName = "Swipe1";
    static void describe(TypeBuilder<Swipe1>& t);

    static constexpr float kCardWidth = 1000.0f;
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr int kLastIndex = 9;   // ten cards

    Ref<GameObject> buttonPanel;
    std::vector<Ref<Button>> buttonsArray;
    int maxLevelsUnlocked = 0;
    // The designers' field "start"; the name is taken by the first-frame hook here.
    Ref<Button> startButton;

    int currentIndex() const { return currentIndex_; }
    bool canMove() const { return canMove_; }
    int levelno() const;

    void onEnable() override;
    void start() override;
    void onDisable() override;
    void onDestroy() override;

    void MoveLeft();
    void MoveRight();
    Routine ChangePos();

private:
    // The first-frame reading of the stored progress. A swipe or an arrow press can come in the
    // frame the carousel appears, before its first frame runs; it then reads the progress first.
    void begin();
    void onSwipeEnd(const SwipeGesture& g);
    void setLevelno(int n);
    void click();
    // Starts the slide of the row by `dx` on the UI toolkit's position tween.
    void slide(float dx);
    // Ends the slide in progress: the row at its card, the tween gone, a new slide accepted.
    void endSlide();

    int currentIndex_ = 0;
    bool canMove_ = true;
    bool begun_ = false;
    Ref<PositionTween> tween_;
    Vec3 slideEnd_{0.0f};
};

// Hides a levels box when enabled and shows it at its place on request.
class levelsBox : public Component {
public:
    static constexpr std::string_view kTypeName = "levelsBox";
    static void describe(TypeBuilder<levelsBox>& t);

    Ref<GameObject> levels;

    void onEnable() override;
    void EnableLevels();
};

} // namespace dt
