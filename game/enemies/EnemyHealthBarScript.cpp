/*
 * Shrinks a bar along its x axis to the enemy's remaining share of health and keeps it turned to
 * the camera. start() takes the health found two levels up as the full value, and fixedUpdate()
 * polls it from then on, so whatever deals damage need not notify the bar.
 */
#include "game/enemies/EnemyHealthBarScript.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "game/core/Tags.h"
#include "game/player/HealthManager.h"

#include <algorithm>

namespace dt {

void EnemyHealthBarScript::describe(TypeBuilder<EnemyHealthBarScript>& t)
{
    t.summary("An enemy's health bar, on a grandchild of the enemy: takes the HealthManager of its grandparent at the "
              "first frame (maxHealth and health from it); each physics step sets its local scale (and guu) to "
              "(health / maxHealth, 1, 1) and turns to the object tagged \"MainCamera\"; the step after the health "
              "read falls below 1 it destroys its object.");
    t.field("mainCam", &EnemyHealthBarScript::mainCam);
    t.field("maxHealth", &EnemyHealthBarScript::maxHealth);
    t.field("health", &EnemyHealthBarScript::health);
    t.field("myTransform", &EnemyHealthBarScript::myTransform);
    t.field("hm", &EnemyHealthBarScript::hm);
    t.field("guu", &EnemyHealthBarScript::guu);
}

void EnemyHealthBarScript::start()
{
    myTransform = &gameObject();
    GameObject* parent = gameObject().parent();
    GameObject* enemy = parent ? parent->parent() : nullptr;
    hm = enemy ? enemy->getComponent<HealthManager>() : nullptr;
    if (HealthManager* h = hm.get()) {
        // The health at this moment counts as full, so it must have its starting value by now: 100
        // here and 25 later give a scale of 0.25.
        maxHealth = h->health;
        health = h->health;
    }
}

void EnemyHealthBarScript::fixedUpdate()
{
    // A bar with no enemy's health above it reads none, so it goes at its first step.
    if (health < 1) {
        app().destroy(&gameObject());
        return;
    }
    // Tried again each step until found, so the camera may appear after the bar.
    if (!mainCam) mainCam = app().findWithTag(tags::kMainCamera);
    if (HealthManager* h = hm.get()) {
        // Read after the test above, so an empty bar is set before the next step removes it.
        health = h->health;
        // Overkill leaves health below 0: the bar is empty, never mirrored.
        const float share =
            maxHealth > 0 ? std::max(0.0f, static_cast<float>(health) / static_cast<float>(maxHealth)) : 0.0f;
        guu = Vec3(share, 1, 1);
        transform().localScale = guu;
    }
    if (GameObject* cam = mainCam.get()) transform().lookAt(cam->transform().position());
}

} // namespace dt
