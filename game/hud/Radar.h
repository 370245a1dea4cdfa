#pragma once

#include "engine/Component.h"
#include "engine/Scene.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dt {

// Radar blips: each tracked object gets a marker lying flat above it on the "Radar" layer, which
// only the minimap camera shows. One farther than switchDistance from the radar's centre is shown
// instead by its edge marker, pinned to the radar circle in its direction.
class RadarBlips : public Component {
public:
    std::vector<Ref<GameObject>> trackedObjects;
    std::vector<Ref<GameObject>> radarObjects;    // blip i rides on tracked object i
    TemplateRef radarPrefab;
    std::vector<Ref<GameObject>> borderObjects;   // edge blip i, also a child of tracked object i
    float switchDistance = 0;
    Ref<GameObject> helpTransform;                // turned towards a far blip for its direction

    // The blips lie flat and face up, so that the overhead camera sees them.
    static constexpr float kBlipPitch = -90.0f;

    void createRadarObjects();
    void update() override;

protected:
    template <class C>
    static void describeBlips(TypeBuilder<C>& t)
    {
        t.field("trackedObjects", static_cast<std::vector<Ref<GameObject>> C::*>(&C::trackedObjects));
        t.field("radarObjects", static_cast<std::vector<Ref<GameObject>> C::*>(&C::radarObjects));
        t.field("radarPrefab", static_cast<TemplateRef C::*>(&C::radarPrefab));
        t.field("borderObjects", static_cast<std::vector<Ref<GameObject>> C::*>(&C::borderObjects));
        t.field("switchDistance", static_cast<float C::*>(&C::switchDistance));
        t.field("helpTransform", static_cast<Ref<GameObject> C::*>(&C::helpTransform));
        t.validate([](const C& c) {
            std::vector<std::pair<std::string, std::string>> out;
            if (!(c.switchDistance >= 0)) out.emplace_back("switchDistance", "must be 0 or more");
            return out;
        });
    }

private:
    GameObject* spawnBlip(GameObject& tracked);
};

// The radar of a level's targets.
class Radar : public RadarBlips {
public:
    static constexpr std::string_view kTypeName = "Radar";
    static void describe(TypeBuilder<Radar>& t);

    void start() override;
};

// The radar of the enemies: a radar whose circle is always 14.5 wide, whatever the scene says.
class EnemyRadar : public RadarBlips {
public:
    static constexpr std::string_view kTypeName = "EnemyRadar";
    static void describe(TypeBuilder<EnemyRadar>& t);

    static constexpr float kEnemySwitchDistance = 14.5f;

    void start() override;
};

} // namespace dt
