#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// A hostile character's fighting AI. While `playerDetected` is false it waits and does no fight
// logic; an alert, a hit or a detection zone sets it.
class EnemyAI : public Component {
public:
    static constexpr std::string_view kTypeName = "EnemyAI";
    static void describe(TypeBuilder<EnemyAI>& t);

    bool playerDetected = true;
};

} // namespace dt
