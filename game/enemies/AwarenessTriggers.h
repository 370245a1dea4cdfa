#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Registry.h"

#include <string_view>
#include <vector>

namespace dt {

// Trigger volumes that decide when enemies show up and when they notice the player.

// A detection volume, a child of its enemy: alerts the enemy when a playable character enters, then
// switches itself off. A character named "PoliceDisguise" passes unseen.
class PlayerDetected : public Component {
public:
    static constexpr std::string_view kTypeName = "PlayerDetected";
    static void describe(TypeBuilder<PlayerDetected>& t);

    // The countdown slider on "ChildSlider", removed by its type name when anyone playable enters.
    static constexpr std::string_view kCountdownSlider = "slider_dec";

    Ref<GameObject> parentEnemyObject;

    void onTriggerEnter(Collider& other) override;
};

// A talk zone: unaware enemies inside it chat, facing a set point.
class enemytalk : public Component {
public:
    static constexpr std::string_view kTypeName = "enemytalk";
    static void describe(TypeBuilder<enemytalk>& t);

    Ref<GameObject> lookatplayer;

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
};

// An activation volume: shows its objects every time the player enters.
class enemytrigger : public Component {
public:
    static constexpr std::string_view kTypeName = "enemytrigger";
    static void describe(TypeBuilder<enemytrigger>& t);

    std::vector<Ref<GameObject>> enemyactive;

    void onTriggerEnter(Collider& other) override;
};

// A one-shot activation volume: shows one set and hides another when the player or the player's
// car enters, then removes itself.
class EnemiesActive : public Component {
public:
    static constexpr std::string_view kTypeName = "EnemiesActive";
    static void describe(TypeBuilder<EnemiesActive>& t);

    std::vector<Ref<GameObject>> Active;
    std::vector<Ref<GameObject>> DisableObject;

    void onTriggerEnter(Collider& other) override;
    void Enb();
    void Dis();
};

} // namespace dt
