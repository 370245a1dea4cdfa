#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// A blinking laser beam: its box collider and renderer are on for `onTime`, off for `offTime`,
// and so on from its first frame, in scaled time.
class LaserEnableDisable : public Component {
public:
    static constexpr std::string_view kTypeName = "LaserEnableDisable";
    static void describe(TypeBuilder<LaserEnableDisable>& t);

    static constexpr std::string_view kBlink = "Blink";

    float onTime = 3;
    float offTime = 2;

    void start() override;
    Routine Blink();

private:
    void setBeam(bool on);
};

} // namespace dt
