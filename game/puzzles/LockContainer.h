#pragma once

#include "engine/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace dt {

class GameManager;
class Image;

// A locked door, box or safe. When an object tagged `activatorTag` comes within `detectDistance`,
// the interact button shows; Interact opens the pick-lock puzzle and hides the HUD objects of
// `GUIToEnable`. A pin sweeps from 0 to 1 and back; Pick stops it, and a stop inside the window
// [windowStart, windowEnd] opens the lock, while `maxMisses` stops outside it fail the attempt.
// Either way the puzzle closes, the HUD comes back and the lock calls its onSuccess or onFailure
// list of operation names, sent as messages to its own object. An open lock stays open; after a failure the lock can be tried again.
class LockContainer : public Component {
public:
    static constexpr std::string_view kTypeName = "LockContainer";
    static void describe(TypeBuilder<LockContainer>& t);

    std::string activatorTag = "Player";
    float detectDistance = 2;
    Ref<GameObject> interactButton;
    Ref<GameObject> lockPanel;   // the puzzle's UI, shown while it runs
    Ref<Image> pinImage;         // optional: its fill shows the pin
    float pinSpeed = 1;          // sweeps (0 to 1) per second, scaled time
    float windowStart = 0.4f;
    float windowEnd = 0.6f;
    int maxMisses = 3;
    Ref<GameManager> gameManager;
    std::vector<Ref<GameObject>> GUIToEnable;
    std::vector<std::string> onSuccess;
    std::vector<std::string> onFailure;

    float pin() const { return pin_; }
    int misses() const { return misses_; }
    bool showing() const { return showing_; }
    bool unlocked() const { return unlocked_; }
    bool activatorNear() const { return near_; }

    void start() override;
    void update() override;

    void Interact();
    void Pick();
    void CloseLock();   // leaves the puzzle without an outcome

    // Hooks for the outcome lists: bring the HUD back and end the level after 1 s.
    void LevelComplete();
    void LevelFail();

private:
    bool findActivator();
    void showInteractButton();
    void closePuzzle();
    void finish(bool success);

    float pin_ = 0;
    float direction_ = 1;
    int misses_ = 0;
    bool showing_ = false;
    bool unlocked_ = false;
    bool near_ = false;
    std::vector<GameObject*> tagged_;   // reused every frame, so the check allocates nothing
};

} // namespace dt
