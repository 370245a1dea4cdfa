#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Registry.h"

#include <array>
#include <string>
#include <string_view>

namespace dt {

enum class VehicleReading { Speed = 0, Height = 1 };
inline constexpr std::array<EnumName<VehicleReading>, 2> enumNames(VehicleReading)
{
    return {{{VehicleReading::Speed, "Speed"}, {VehicleReading::Height, "Height"}}};
}

// A gauge of the vehicle packages' HUDs, on a Text: every frame it writes `prefix`, the vehicle's
// speed (metres per second, from its body) or height (metres, its world y) to the nearest whole
// number, and `suffix`. It lives in the HUD that the level shows while that vehicle is driven or
// flown, so it is seen only then. Without a vehicle, or a speed without a body, the text stays.
class VehicleReadout : public Component {
public:
    static constexpr std::string_view kTypeName = "VehicleReadout";
    static void describe(TypeBuilder<VehicleReadout>& t);

    Ref<GameObject> vehicle;
    VehicleReading reading = VehicleReading::Speed;
    std::string prefix;
    std::string suffix = " m/s";

    // After the vehicles have moved this frame.
    void lateUpdate() override;
};

} // namespace dt
