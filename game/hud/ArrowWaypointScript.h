#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

class GameManager;

// A waypoint volume along a route: the first time the player (on foot or driving) enters it, it
// advances the waypoint arrows, reveals the next waypoint and disappears.
class ArrowWaypointScript : public Component {
public:
    static constexpr std::string_view kTypeName = "ArrowWaypointScript";
    static void describe(TypeBuilder<ArrowWaypointScript>& t);

    Ref<GameManager> gameManager;
    Ref<GameObject> nextWaypoint;   // inactive until this one is reached
    bool arrowUpdated = false;      // fired already

    void onTriggerEnter(Collider& other) override;
};

} // namespace dt
