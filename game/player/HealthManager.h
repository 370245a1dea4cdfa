#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// Integer health, shared by players, enemies, pedestrians and hittable cars. Others subtract damage
// from `health` and read `maxHealth`.
class HealthManager : public Component {
public:
    static constexpr std::string_view kTypeName = "HealthManager";
    static void describe(TypeBuilder<HealthManager>& t);

    // Innocent bystanders always start this weak, whatever the scene gives them.
    static constexpr int kInnocentHealth = 10;

    int maxHealth = 0;
    int health = 0;

    void start() override;
    // Tells the drawing of a blow (a struck character flashes); nothing of the game reads it.
    void lateUpdate() override;

private:
    int seen_ = 0;
};

} // namespace dt
