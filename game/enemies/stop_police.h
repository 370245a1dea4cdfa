#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Registry.h"

#include <string_view>
#include <vector>

namespace dt {

class EnemyAI;

// A police stop zone. While the player is inside, the unaware police it governs stop patrolling,
// walk to their first waypoint and are easy to beat; 2 s after the player leaves they resume,
// nearly invulnerable. An officer that notices the player leaves the zone's control for good.
class stop_police : public Component {
public:
    static constexpr std::string_view kTypeName = "stop_police";
    static void describe(TypeBuilder<stop_police>& t);

    static constexpr float kResumeDelay = 2.0f;
    static constexpr float kHaltedSpeed = 1.0f;
    static constexpr float kPatrolSpeed = 0.5f;
    static constexpr std::string_view kPoliceActive = "policeactive";
    // The pulsing warning on "Image (1)", switched on and off by its type name.
    static constexpr std::string_view kWarningTween = "ScaleTween";

    std::vector<Ref<GameObject>> policestop;
    std::vector<Ref<GameObject>> active;
    int policehealthintrigger = 1000;
    int policehealtstay = 10;
    bool sendback = false;

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    Routine policeactive();

private:
    void setWarningPulse(bool on);
    void showActive(bool on);
};

} // namespace dt
