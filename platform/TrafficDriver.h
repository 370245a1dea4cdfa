#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// The traffic-car package's AI driver. While enabled it holds the car body's linear drag at its own
// value every physics step; at start it creates the car's "engineSound" and "skidSound" children.
class TrafficDriver : public Component {
public:
    static constexpr std::string_view kTypeName = "TrafficDriver";
    static void describe(TypeBuilder<TrafficDriver>& t);

    float drag = 0.1f;

    void start() override;
    void fixedUpdate() override;
};

} // namespace dt
