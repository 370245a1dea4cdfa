#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// Marks a character whose body parts can go limp: a car that runs it over sends it flying as a
// ragdoll instead of letting it die in place.
class StairDismount : public Component {
public:
    static constexpr std::string_view kTypeName = "StairDismount";
    static void describe(TypeBuilder<StairDismount>& t)
    {
        t.summary("The ragdoll marker: a car that runs this enemy over sets its hitbycar flag (a ragdoll death), "
                  "brakes for 3 s and switches on its \"Camera\" child.");
    }
};

} // namespace dt
