#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// Receiver of the punch button's press and release. The punch itself is driven by the animation
// data, so both do nothing here.
class punchplayer : public Component {
public:
    static constexpr std::string_view kTypeName = "punchplayer";
    static void describe(TypeBuilder<punchplayer>& t);

    void PunchDownPlayer() {}
    void PunchUpPlayer() {}
};

} // namespace dt
