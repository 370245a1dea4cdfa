#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// Replays a panel's slide-in and zoom-in every time the panel is switched on: the position and
// scale tweens of its object are replaced by fresh copies played from their start.
class PlayTween : public Component {
public:
    static constexpr std::string_view kTypeName = "PlayTween";
    static void describe(TypeBuilder<PlayTween>& t);

    void onEnable() override;
};

} // namespace dt
