#pragma once

#include "engine/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace dt {

// The traffic-car package's AI driver. While enabled it holds the car body's linear drag at its own
// value every physics step (its brake value while braking) and drives the car round its loop of
// waypoints at `speed`, turning the car towards the next one. At start it creates the car's sound
// children, named by its scene (the game's "engineSound" and "skidSound" unless it says else), each
// with an audio source. Disabled, it leaves the car to coast.
class TrafficDriver : public Component {
public:
    static constexpr std::string_view kTypeName = "TrafficDriver";
    static void describe(TypeBuilder<TrafficDriver>& t);

    float drag = 0.1f;
    std::vector<Ref<GameObject>> waypoints;   // a loop: after the last comes the first again
    int currentWaypoint = 0;
    float speed = 8.0f;            // m/s
    float acceleration = 4.0f;     // m/s² towards that speed
    float turnRate = 90.0f;        // degrees per second
    float waypointRadius = 2.0f;   // closer than this on the ground plane counts as reached
    bool braking = false;          // set by the game: stop for what is in the way
    float brakeDrag = 5.0f;
    std::string engineSound = "engineSound";   // names of the children made at start
    std::string skidSound = "skidSound";

    void start() override;
    void fixedUpdate() override;
    void SetBraking(bool on) { braking = on; }
};

} // namespace dt
