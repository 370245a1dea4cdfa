/*
 * Keeps two markers for each tracked object and shows one of them by switching layers.
 * createRadarObjects fills both lists in the order of trackedObjects and update pairs them by
 * index, so the lists must stay aligned. The markers are children of the tracked object: the plain
 * blip rides along with it, while the edge blip is placed anew in each frame it is shown.
 */
#include "game/hud/Radar.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "game/core/Names.h"

namespace dt {

void Radar::describe(TypeBuilder<Radar>& t)
{
    t.summary("Radar blips: at its first frame puts two copies of radarPrefab on each tracked object (its blip and "
              "its edge blip); every frame a blip within switchDistance of the radar shows on the \"Radar\" layer, "
              "one farther shows its edge blip at switchDistance in its direction instead.");
    describeBlips(t);
}

void EnemyRadar::describe(TypeBuilder<EnemyRadar>& t)
{
    t.summary("The enemies' radar: the blips of Radar with a circle of 14.5, set at its first frame whatever the "
              "scene says; createRadarObjects may be called by name, and replaces the blips it made before.");
    describeBlips(t);
    t.op("createRadarObjects", &EnemyRadar::createRadarObjects);
}

void Radar::start() { createRadarObjects(); }

void EnemyRadar::start()
{
    createRadarObjects();
    // Only update reads the distance, so setting it after the blips are built does not affect
    // them.
    switchDistance = kEnemySwitchDistance;
}

GameObject* RadarBlips::spawnBlip(GameObject& tracked)
{
    // Without a prefab the places in both lists stay empty, and update passes over them.
    if (!radarPrefab) return nullptr;
    GameObject* blip =
        app().instantiate(*radarPrefab, tracked.transform().position(), quatFromEuler(Vec3(kBlipPitch, 0, 0)));
    if (blip) blip->transform().setParent(&tracked);
    return blip;
}

// Objects added to trackedObjects later have no markers until this runs again.
void RadarBlips::createRadarObjects()
{
    // Built again (EnemyRadar may be asked by name): the old markers would stay frozen on the map.
    for (const auto* list : {&radarObjects, &borderObjects})
        for (const Ref<GameObject>& old : *list) app().destroy(old.get());
    radarObjects.clear();
    borderObjects.clear();
    // Index i of both lists belongs to tracked object i, so a missing one keeps its (empty) place.
    for (const Ref<GameObject>& ref : trackedObjects) {
        GameObject* tracked = ref.get();
        radarObjects.emplace_back(tracked ? spawnBlip(*tracked) : nullptr);
        borderObjects.emplace_back(tracked ? spawnBlip(*tracked) : nullptr);
    }
}

void RadarBlips::update()
{
    const int radarLayer = app().layerNamed(layers::kRadar);
    const int invisibleLayer = app().layerNamed(layers::kInvisible);
    const Vec3 centre = transform().position();
    for (std::size_t i = 0; i < radarObjects.size(); ++i) {
        GameObject* blip = radarObjects[i].get();
        GameObject* edge = i < borderObjects.size() ? borderObjects[i].get() : nullptr;
        if (!blip) continue;   // its tracked object is gone
        const Vec3 at = blip->transform().position();
        const float d = distance(at, centre);
        // The distance includes height: with a circle of 14.5, a blip 12 across and 9 up is 15
        // away and counts as far. One exactly at switchDistance still shows its plain blip.
        if (d > switchDistance) {
            if (edge) {
                Vec3 direction;
                if (GameObject* helper = helpTransform.get()) {
                    // The direction is taken from where the helper stands, so it matches the
                    // direction from the centre only if the helper is there.
                    helper->transform().lookAt(at);
                    direction = helper->transform().forward();
                } else {
                    // Dividing by d gives a unit vector. An offset of (30, 0, 40) has d 50 and
                    // direction (0.6, 0, 0.8), which puts the edge blip at (8.7, 0, 11.6) from the
                    // centre when switchDistance is 14.5.
                    direction = d > 0 ? (at - centre) / d : transform().forward();
                }
                edge->transform().setPosition(centre + switchDistance * direction);
                edge->setLayer(radarLayer);
            }
            // This happens with or without an edge blip, so a far object lacking one vanishes from
            // the radar.
            blip->setLayer(invisibleLayer);
        } else {
            blip->setLayer(radarLayer);
            if (edge) edge->setLayer(invisibleLayer);
        }
    }
}

} // namespace dt
