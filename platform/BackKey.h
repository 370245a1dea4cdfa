#pragma once

#include "engine/Binding.h"
#include "engine/Component.h"
#include "engine/Ref.h"

#include <string_view>
#include <vector>

namespace dt {

// Escape on a keyboard, or a phone's back key, pauses a level in play and resumes a paused one,
// through the level's own operations (bound in the scene). While neither the play HUD nor the
// pause panel shows (the start and result panels, a loading screen) the key does nothing.
class BackKey : public Component {
public:
    static constexpr std::string_view kTypeName = "BackKey";
    static void describe(TypeBuilder<BackKey>& t);

    Ref<GameObject> playPanel;    // shown while the level is played
    Ref<GameObject> pausePanel;   // shown while it is paused
    std::vector<Binding> onPause;
    std::vector<Binding> onResume;

    void update() override;
};

} // namespace dt
