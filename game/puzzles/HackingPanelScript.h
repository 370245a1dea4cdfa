#pragma once

#include "engine/Assets.h"
#include "engine/Component.h"

#include <string_view>
#include <vector>

namespace dt {

class GameManager;
class Image;
class LookAt;

// A hacking objective: the panel's trigger volume shows the interact button to the player; once the
// button has switched filling on, the progress image fills while the player stays inside and on the
// ground, and a full image completes the hack.
class HackingPanelScript : public Component {
public:
    static constexpr std::string_view kTypeName = "HackingPanelScript";
    static void describe(TypeBuilder<HackingPanelScript>& t);

    // Progress per second of scaled time: an empty image fills in 2 s.
    static constexpr float kFillRate = 0.5f;

    Ref<GameManager> gameManager;
    Ref<GameObject> interactButton;
    Ref<Image> hackingSplash;
    Ref<LookAt> arrow;   // the waypoint arrow, shown and advanced on completion
    std::vector<Ref<GameObject>> activateObjects;
    std::vector<Ref<GameObject>> deactivateObjects;
    bool startFilling = false;
    bool hacked = false;
    ClipRef hackedAudio;
    bool endLevel = false;

    void update() override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    void SetStartFilling(bool value) { startFilling = value; }
    void HackComplete();

private:
    void stopHackingSound();
};

} // namespace dt
