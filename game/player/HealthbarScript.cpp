/*
 * Shows one character's health as the fill of a HUD image. start() picks the character and the
 * maximum once, and update() divides the current health by that maximum.
 */
#include "game/player/HealthbarScript.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "game/core/Tags.h"
#include "game/player/HealthManager.h"

namespace dt {

void HealthbarScript::describe(TypeBuilder<HealthbarScript>& t)
{
    t.summary("The HUD health bar. At its first frame it takes the object tagged \"Player\" (logging its name) and "
              "its health as the maximum; every frame the image on its own object shows health / maxHealth.");
    t.field("maxHealth", &HealthbarScript::maxHealth);
    t.field("currentHealth", &HealthbarScript::currentHealth);
    t.field("player", &HealthbarScript::player);
    t.field("healthbar", &HealthbarScript::healthbar);
}

void HealthbarScript::start()
{
    player = app().findWithTag(tags::kPlayer);
    if (GameObject* p = player.get()) {
        app().log(p->name());
        if (auto* hm = p->getComponent<HealthManager>()) {
            // Reads health and not maxHealth, which HealthManager::start() may not have filled
            // yet.
            maxHealth = static_cast<float>(hm->health);
            currentHealth = maxHealth;
        }
    }
    healthbar = gameObject().getComponent<Image>();
}

void HealthbarScript::update()
{
    GameObject* p = player.get();
    auto* hm = p ? p->getComponent<HealthManager>() : nullptr;
    // Without a player or its HealthManager the image keeps its last fill.
    if (!hm) return;
    // With a maximum of 120, a health of 30 gives a fill of 0.25.
    currentHealth = static_cast<float>(hm->health);
    // The image keeps the fill within 0 to 1, also for a bar that started at no health.
    if (Image* bar = healthbar.get()) bar->setFillAmount(currentHealth / maxHealth);
}

} // namespace dt
