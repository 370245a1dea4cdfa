/*
 * Runs a timing puzzle on a lock as a small state machine over three flags: activator near, puzzle
 * showing, lock open. update refreshes the first by distance and moves the pin while the puzzle
 * shows. Interact opens the puzzle, Pick judges the pin where it stands, and finish closes it and
 * sends the outcome's messages. The interact button is derived from the three flags, so
 * showInteractButton has to run after a change to them.
 */
#include "game/puzzles/LockContainer.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "game/core/LevelEnd.h"
#include "game/core/Routines.h"
#include "game/level/GameManager.h"
#include "game/level/LevelHelpers.h"

#include <utility>

namespace dt {

void LockContainer::describe(TypeBuilder<LockContainer>& t)
{
    t.summary("A lock with a pick-lock puzzle: the interact button shows while an object tagged activatorTag is "
              "within detectDistance; Interact hides GUIToEnable and shows lockPanel; the pin sweeps 0 to 1 and "
              "back at pinSpeed (scaled time); Pick inside [windowStart, windowEnd] opens the lock, maxMisses "
              "picks outside it fail. Then the puzzle closes, GUIToEnable shows again and the onSuccess or "
              "onFailure operation names are sent as messages to this object. Hooks for those lists: LevelComplete and "
              "LevelFail show GUIToEnable and end the level through gameManager after 1 s.");
    t.field("activatorTag", &LockContainer::activatorTag);
    t.field("detectDistance", &LockContainer::detectDistance);
    t.field("interactButton", &LockContainer::interactButton);
    t.field("lockPanel", &LockContainer::lockPanel);
    t.field("pinImage", &LockContainer::pinImage);
    t.field("pinSpeed", &LockContainer::pinSpeed);
    t.field("windowStart", &LockContainer::windowStart);
    t.field("windowEnd", &LockContainer::windowEnd);
    t.field("maxMisses", &LockContainer::maxMisses);
    t.field("gameManager", &LockContainer::gameManager);
    t.field("GUIToEnable", &LockContainer::GUIToEnable);
    t.field("onSuccess", &LockContainer::onSuccess);
    t.field("onFailure", &LockContainer::onFailure);
    t.property("pin", &LockContainer::pin);
    t.property("misses", &LockContainer::misses);
    t.property("showing", &LockContainer::showing);
    t.property("unlocked", &LockContainer::unlocked);
    t.property("activatorNear", &LockContainer::activatorNear);
    t.op("Interact", &LockContainer::Interact);
    t.op("Pick", &LockContainer::Pick);
    t.op("CloseLock", &LockContainer::CloseLock);
    t.op("LevelComplete", &LockContainer::LevelComplete);
    t.op("LevelFail", &LockContainer::LevelFail);
    // Collects all the problems instead of stopping at the first. The negated comparisons also
    // reject NaN, which a plain "less than 0" test would let through. A window whose start equals
    // its end is accepted.
    t.validate([](const LockContainer& c) {
        std::vector<std::pair<std::string, std::string>> problems;
        if (c.activatorTag.empty()) problems.emplace_back("activatorTag", "must name a tag");
        if (!(c.detectDistance >= 0)) problems.emplace_back("detectDistance", "must be 0 or more metres");
        if (!(c.pinSpeed >= 0)) problems.emplace_back("pinSpeed", "must be 0 or more sweeps per second");
        if (!(c.windowStart >= 0 && c.windowStart <= c.windowEnd && c.windowEnd <= 1))
            problems.emplace_back("windowStart", "the window must lie within 0 to 1, its start not after its end");
        if (c.maxMisses < 1) problems.emplace_back("maxMisses", "must be 1 or more");
        for (const auto* list : {&c.onSuccess, &c.onFailure})
            for (const std::string& method : *list)
                if (method.empty())
                    problems.emplace_back(list == &c.onSuccess ? "onSuccess" : "onFailure", "an empty operation name");
        return problems;
    });
}

// near_ is set here together with the button because update touches the button only on a change:
// an activator already in range at the start would otherwise never bring it up.
void LockContainer::start()
{
    if (GameObject* panel = lockPanel.get()) panel->setActive(false);
    near_ = findActivator();
    showInteractButton();
}

// The limit is inclusive, so with the default of 2 an activator exactly 2 m away counts. The
// lock's own object is skipped, since it would be at distance 0 and always near if it carried the
// tag.
bool LockContainer::findActivator()
{
    const Vec3 here = transform().position();
    app().findAllWithTag(activatorTag, tagged_);
    for (GameObject* o : tagged_)
        if (o != &gameObject() && glm::length(o->transform().position() - here) <= detectDistance) return true;
    return false;
}

void LockContainer::showInteractButton()
{
    GameObject* button = interactButton.get();
    if (!button) return;
    const bool want = near_ && !showing_ && !unlocked_;
    if (button->activeSelf() != want) button->setActive(want);
}

// Walking out of range does not close a running puzzle: near_ changes, but the pin goes on moving
// until an outcome or CloseLock.
void LockContainer::update()
{
    const bool nearNow = findActivator();
    if (nearNow != near_) {
        near_ = nearNow;
        showInteractButton();
    }
    if (!showing_) return;
    // The pin bounces between the ends of its track.
    pin_ += direction_ * pinSpeed * app().time().deltaTime();
    // Reflects an overshoot back into the track and turns the pin round. From 0.95, a step of 0.1
    // gives 1.05, which becomes 0.95 moving down. A long frame can need several passes: 2.3
    // becomes -0.3, then 0.3, and two reversals leave the pin moving up again.
    while (pin_ > 1 || pin_ < 0) {
        if (pin_ > 1) pin_ = 2 - pin_;
        else pin_ = -pin_;
        direction_ = -direction_;
    }
    if (Image* image = pinImage.get()) image->setFillAmount(pin_);
}

// Every opening starts afresh, with the pin at 0 moving up and no misses, so misses from an
// earlier attempt do not carry over.
void LockContainer::Interact()
{
    if (showing_ || unlocked_ || !near_) return;
    showing_ = true;
    pin_ = 0;
    direction_ = 1;
    misses_ = 0;
    if (Image* image = pinImage.get()) image->setFillAmount(pin_);
    setAllActive(GUIToEnable, false);
    if (GameObject* panel = lockPanel.get()) panel->setActive(true);
    showInteractButton();
}

void LockContainer::Pick()
{
    if (!showing_) return;
    if (pin_ >= windowStart && pin_ <= windowEnd) {
        finish(true);
        return;
    }
    ++misses_;
    if (misses_ >= maxMisses) finish(false);
}

void LockContainer::CloseLock()
{
    if (!showing_) return;
    closePuzzle();
}

void LockContainer::closePuzzle()
{
    showing_ = false;
    if (GameObject* panel = lockPanel.get()) panel->setActive(false);
    // The HUD comes back whatever the lists say, so that a lock that ends nothing leaves a usable game.
    setAllActive(GUIToEnable, true);
    showInteractButton();
}

void LockContainer::finish(bool success)
{
    // Must precede closePuzzle, which recomputes the button: with the flag still false, the button
    // would reappear on an open lock while the activator is near.
    if (success) unlocked_ = true;
    // Closing before the messages go out means the called operations find the puzzle already shut
    // and the HUD back.
    closePuzzle();
    const std::vector<std::string> calls = success ? onSuccess : onFailure;   // a call may change the lists
    for (const std::string& method : calls) gameObject().sendMessage(method);
}

void LockContainer::LevelComplete()
{
    // After finish the HUD is already showing; this covers a call made directly as an operation.
    setAllActive(GUIToEnable, true);
    requestLevelEnd(gameManager.get(), routines::kLevelComplete, levelend::kDelayLockSuccess, levelend::Requester::LockSuccess);
}

void LockContainer::LevelFail()
{
    setAllActive(GUIToEnable, true);
    requestLevelEnd(gameManager.get(), routines::kLevelFailed, levelend::kDelayLockFail, levelend::Requester::LockFail);
}

} // namespace dt
