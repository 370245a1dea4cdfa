#pragma once

#include "engine/Component.h"
#include "engine/Registry.h"

#include <array>
#include <string_view>
#include <vector>

namespace dt {

class Body;
class TrafficDriver;

enum class CarAIState { None = 0, Traffic = 1, Chase = 2 };
inline constexpr std::array<EnumName<CarAIState>, 3> enumNames(CarAIState)
{
    return {{{CarAIState::None, "None"}, {CarAIState::Traffic, "Traffic"}, {CarAIState::Chase, "Chase"}}};
}

// A traffic car's own rules beside the package's AI driver. When the player steals the car,
// CarStolen switches the traffic behaviour off for good, throws the occupants out and silences the
// driver's sounds.
class CarAIScript : public Component {
public:
    static constexpr std::string_view kTypeName = "CarAIScript";
    static void describe(TypeBuilder<CarAIScript>& t);

    CarAIState carAIState = CarAIState::Traffic;
    Ref<GameObject> carHorn;
    Ref<Body> rb;
    Ref<TrafficDriver> saic;
    Ref<GameObject> playerDetectZone;
    std::vector<TemplateRef> NPC;
    std::vector<Ref<GameObject>> NPCSpawnPoint;
    bool playingHorn = false;

    void start() override;
    void CarStolen();

private:
    void takeParts();
};

} // namespace dt
