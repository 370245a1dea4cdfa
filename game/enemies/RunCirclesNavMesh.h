#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Registry.h"

#include <string_view>
#include <vector>

namespace dt {

class NavAgent;
class NavFollower;

// The waypoint walker: walks its enemy round a closed loop of waypoints, restarting at the first
// one whenever it is enabled.
class RunCirclesNavMesh : public Component {
public:
    static constexpr std::string_view kTypeName = "RunCirclesNavMesh";
    static void describe(TypeBuilder<RunCirclesNavMesh>& t);

    // After an arrival, further arrivals are not counted for this long.
    static constexpr float kArrivalBlock = 2.0f;
    static constexpr std::string_view kResetTriggerHit = "ResetTriggerHit";

    float speed = 0;
    std::vector<Ref<GameObject>> waypoint;
    int previousWaypoint = 0;
    int currentWaypoint = 0;
    bool triggerHit = false;
    Ref<NavAgent> nma;
    Ref<NavFollower> aicc;

    void onEnable() override;
    void start() override;
    void fixedUpdate() override;
    Routine ResetTriggerHit();

private:
    void restart();
};

} // namespace dt
