#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// A trigger volume inside which pedestrians ("NPC") are visible and animated: one that enters wakes,
// one that leaves goes back to sleep, whatever other zones it is still in.
class PedestrianZoneScript : public Component {
public:
    static constexpr std::string_view kTypeName = "PedestrianZoneScript";
    static void describe(TypeBuilder<PedestrianZoneScript>& t);

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    // Wakes (animator on, body dynamic, look parts shown) or puts to sleep a pedestrian.
    static void setAwake(GameObject& pedestrian, bool awake);
};

} // namespace dt
