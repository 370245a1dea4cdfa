/*
 * Fixes an object's full health at its first frame, before which maxHealth need not match health.
 */
#include "game/player/HealthManager.h"

#include "engine/GameObject.h"

namespace dt {

void HealthManager::describe(TypeBuilder<HealthManager>& t)
{
    t.summary("Integer health of a player, enemy, pedestrian or hittable car. maxHealth is copied from health at "
              "the first frame; an object whose name contains \"Innocent\" starts with 10 of both.");
    t.field("maxHealth", &HealthManager::maxHealth);
    t.field("health", &HealthManager::health);
}

void HealthManager::start()
{
    maxHealth = health;
    // Matches any part of the name, case included: "Innocent_2" gets 10, "innocent" keeps its own
    // value.
    if (gameObject().name().find("Innocent") != std::string::npos) {
        maxHealth = kInnocentHealth;
        health = kInnocentHealth;
    }
}

} // namespace dt
