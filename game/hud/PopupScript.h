#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// A trigger volume that opens a pop-up when the player walks in: hides the gameplay HUD, shows the
// panel and sets the time scale. The panel's own controls close it again.
class PopupScript : public Component {
public:
    static constexpr std::string_view kTypeName = "PopupScript";
    static void describe(TypeBuilder<PopupScript>& t);

    Ref<GameObject> gameplayUI;
    Ref<GameObject> popup;
    float timeScale = 0;
    bool disableTrigger = true;

    void onTriggerEnter(Collider& other) override;
    void ActivatePopup();
};

} // namespace dt
