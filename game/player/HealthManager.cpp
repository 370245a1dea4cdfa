#include "game/player/HealthManager.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Render.h"

#include <algorithm>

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
    if (gameObject().name().find("Innocent") != std::string::npos) {
        maxHealth = kInnocentHealth;
        health = kInnocentHealth;
    }
    seen_ = health;
}

void HealthManager::lateUpdate()
{
    // Health is written by every kind of hit straight into the field, so a blow shows as a fall.
    if (health < seen_)
        lookEvents(app()).struck(gameObject(), app().time().frame(), static_cast<float>(seen_ - health) / static_cast<float>(std::max(maxHealth, 1)));
    seen_ = health;
}

} // namespace dt
