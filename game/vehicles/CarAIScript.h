#pragma once

#include "engine/Component.h"
#include "engine/Registry.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace dt {

class Body;
class TrafficDriver;

enum class CarAIState { None = 0, Traffic = 1, Chase = 2 };
inline constexpr std::array<EnumName<CarAIState>, 3> enumNames(CarAIState)
{
    return {{{CarAIState::None, "None"}, {CarAIState::Traffic, "Traffic"}, {CarAIState::Chase, "Chase"}}};
}

// A traffic car's own rules beside the package's AI driver. The player standing in front of it
// stops it and makes it honk. When the player steals the car,
// CarStolen switches the traffic behaviour off for good, throws the occupants out and silences the
// driver's sounds.
class CarAIScript : public Component {
public:
    static constexpr std::string_view kTypeName = "CarAIScript";
    static void describe(TypeBuilder<CarAIScript>& t);

    // While the player blocks the car its drag grows by this much each physics step, up to the cap.
    static constexpr float kBlockedDragStep = 0.1f;
    static constexpr float kBlockedDragCap = 100.0f;
    // A new honk waits a whole number of seconds in this range, both ends included.
    static constexpr int kHornResetMin = 3;
    static constexpr int kHornResetMax = 5;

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
    Routine PlayingHornReset();

    // The contacts of playerDetectZone's trigger, as its object hears them.
    void zoneEnter(const Collider& other);
    void zoneStay(const Collider& other);
    void zoneExit(const Collider& other);

private:
    void takeParts();
    // A collider of the player, while the traffic rules hold.
    bool isPlayer(const Collider& other) const;
    void block();
    void release();

    bool blocked_ = false;
    bool hasStayed_ = false;
    std::pair<std::uint64_t, double> lastStay_{0, 0.0};
};

} // namespace dt
