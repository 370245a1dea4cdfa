/*
 * Slides a row of level cards and keeps the card index, the shared level number and the start
 * button in step with it. Swipes and the two move operations take the same path: read progress if
 * that has not happened yet, check canMove_, start the tween, then update the index. The ChangePos
 * routine later calls endSlide, which accepts moves again. A small second component shows and
 * hides a levels box.
 */
#include "game/frontend/Swipe1.h"

#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "game/core/PrefsKeys.h"
#include "game/core/Routines.h"
#include "platform/Gestures.h"
#include "engine/SettingsStore.h"
#include "platform/UITween.h"

#include <algorithm>
#include <string>

namespace dt {

void Swipe1::describe(TypeBuilder<Swipe1>& t)
{
    t.summary("The level carousel: a swipe end (Left or Right) or MoveLeft / MoveRight slides buttonPanel by one "
              "1000-wide card over 0.5 s; slides during a slide are ignored. The start button is interactable "
              "while the card's level is unlocked (\"LevelsUnlocked\", default 1); levelno is shared by all "
              "carousels.");
    t.field("buttonPanel", &Swipe1::buttonPanel);
    t.field("buttonsArray", &Swipe1::buttonsArray);
    t.property("currentIndex", &Swipe1::currentIndex);
    t.property("canMove", &Swipe1::canMove);
    t.field("maxLevelsUnlocked", &Swipe1::maxLevelsUnlocked);
    t.property("levelno", &Swipe1::levelno);
    t.field("start", &Swipe1::startButton);
    t.op("MoveLeft", &Swipe1::MoveLeft);
    t.op("MoveRight", &Swipe1::MoveRight);
    t.routine(std::string(routines::kChangePos), &Swipe1::ChangePos);
}

// The number lives in the app's shared store, so a move on one carousel changes what the others
// read.
int Swipe1::levelno() const { return app().shared<CarouselLevel>().value; }
void Swipe1::setLevelno(int n) { app().shared<CarouselLevel>().value = n; }

void Swipe1::onEnable()
{
    Gestures::Handlers h;
    // Only the end of a swipe moves the row.
    h.swipeStart = [](const SwipeGesture&) {};
    h.swipe = [](const SwipeGesture&) {};
    // The handler captures this, so it must be unsubscribed before the component goes away;
    // onDisable and onDestroy both do so.
    h.swipeEnd = [this](const SwipeGesture& g) { onSwipeEnd(g); };
    Gestures::of(app()).subscribe(*this, std::move(h));
}

void Swipe1::onDisable()
{
    Gestures::of(app()).unsubscribe(*this);
    // Hiding the carousel ends its routines; a slide cut short that way still lands on its card,
    // or the carousel would never take a swipe again.
    if (!canMove_ && !gameObject().activeInHierarchy() && !gameObject().isDestroyed()) endSlide();
}

void Swipe1::onDestroy() { Gestures::of(app()).unsubscribe(*this); }

void Swipe1::start()
{
    // An early swipe may already have run begin and moved the row. A second run would set the
    // index back to 0 while the row stands at another card.
    if (!begun_) begin();
}

void Swipe1::begin()
{
    begun_ = true;
    maxLevelsUnlocked = app().prefs().getInt(prefs::kLevelsUnlocked, prefs::kLevelsUnlockedCarouselDefault);
    // Levels count from 1 and card indices from 0, so the level is the index plus 1 throughout.
    setLevelno(1);
    currentIndex_ = 0;
    // A stored value beyond the row (a hand-edited settings file) opens what the row has.
    const int count = std::clamp(maxLevelsUnlocked, 0, static_cast<int>(buttonsArray.size()));
    for (int i = 0; i < count; ++i)
        if (Button* b = buttonsArray[static_cast<std::size_t>(i)].get()) b->interactable = true;
}

void Swipe1::onSwipeEnd(const SwipeGesture& g)
{
    if (!begun_) begin();
    if (g.direction == "Right") MoveRight();
    if (g.direction == "Left") MoveLeft();
    app().log(std::to_string(levelno()));
}

void Swipe1::click()
{
    if (auto* source = gameObject().getComponent<AudioSource>()) source->Play();
}

void Swipe1::slide(float dx)
{
    GameObject* panel = buttonPanel.get();
    // With no panel tween_ stays empty, and endSlide then has only the gate to reopen.
    if (!panel) return;
    auto* tween = panel->addComponent<PositionTween>();
    tween->duration = kSlideSeconds;
    tween->from = panel->transform().localPosition;
    // From x = 0 a move left ends at -1000, and the next one at -2000.
    tween->to = tween->from + Vec3(dx, 0.0f, 0.0f);
    tween->PlayForward();
    tween_ = tween;
    slideEnd_ = tween->to;
}

void Swipe1::MoveLeft()
{
    if (!begun_) begin();
    // Refuses at index 9, the last card, and during a slide.
    if (!canMove_ || currentIndex_ > kLastIndex - 1) return;
    canMove_ = false;
    slide(-kCardWidth);
    click();
    startRoutine(routines::kChangePos);
    ++currentIndex_;
    setLevelno(currentIndex_ + 1);
    // Moving from index 0 to 1 makes the level 2; with only level 1 unlocked the start button goes
    // off, and moving back turns it on again.
    if (Button* b = startButton.get()) b->interactable = levelno() <= maxLevelsUnlocked;
}

void Swipe1::MoveRight()
{
    if (!begun_) begin();
    // The first card, index 0, has nothing before it.
    if (!canMove_ || currentIndex_ < 1) return;
    canMove_ = false;
    click();
    slide(kCardWidth);
    startRoutine(routines::kChangePos);
    --currentIndex_;
    setLevelno(currentIndex_ + 1);
    if (Button* b = startButton.get()) b->interactable = levelno() <= maxLevelsUnlocked;
}

Routine Swipe1::ChangePos()
{
    // Matches the tween's duration, so the gate reopens as the slide finishes.
    co_await seconds(kSlideSeconds);
    endSlide();
}

void Swipe1::endSlide()
{
    // The row lands on its card exactly, even when its tween is removed before it ends (a time
    // scale above 1), so that many slides never drift.
    if (PositionTween* tween = tween_.get()) {
        // slideEnd_ was stored when the slide began, so the landing point does not depend on how
        // far the tween got.
        if (!tween->gameObject().isDestroyed()) tween->gameObject().transform().localPosition = slideEnd_;
        app().destroy(tween);
    }
    tween_.reset();
    canMove_ = true;
}

// ---------------------------------------------------------------------------------------------

void levelsBox::describe(TypeBuilder<levelsBox>& t)
{
    t.summary("Hides the levels box when enabled; EnableLevels shows it at (0, 20.875, 0).");
    t.field("levels", &levelsBox::levels);
    t.op("EnableLevels", &levelsBox::EnableLevels);
}

void levelsBox::onEnable()
{
    if (GameObject* box = levels.get()) box->setActive(false);
}

void levelsBox::EnableLevels()
{
    GameObject* box = levels.get();
    if (!box) return;
    // Placed while still hidden, so the box does not show at its old position first.
    box->transform().localPosition = Vec3(0.0f, 20.875f, 0.0f);
    box->setActive(true);
}

} // namespace dt
