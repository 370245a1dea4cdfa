#pragma once

#include "engine/Component.h"

namespace dt {

// Writes how far its waypoint arrow's current target is, in whole metres along the ground, into the
// WorldText on the same object every frame ("42 m"); empty while the arrow points at nothing.
class WaypointDistance : public Component {
public:
    static constexpr std::string_view kTypeName = "WaypointDistance";
    static void describe(TypeBuilder<WaypointDistance>& t);

    Ref<GameObject> from;   // where the distance is measured from; empty: the arrow itself

    void lateUpdate() override;
};

} // namespace dt
