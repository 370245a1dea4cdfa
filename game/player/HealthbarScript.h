#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

class Image;

// The HUD health bar: fills its image from the health of the character that was the player when
// the bar started.
class HealthbarScript : public Component {
public:
    static constexpr std::string_view kTypeName = "HealthbarScript";
    static void describe(TypeBuilder<HealthbarScript>& t);

    float maxHealth = 0;
    float currentHealth = 0;
    Ref<GameObject> player;
    Ref<Image> healthbar;

    void start() override;
    void update() override;
};

} // namespace dt
