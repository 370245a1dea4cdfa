#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// A plain keyboard mover: the standard axes turn the object and walk it along its own forward axis.
class Player : public Component {
public:
    static constexpr std::string_view kTypeName = "Player";
    static void describe(TypeBuilder<Player>& t);

    float movementSpeed = 10;   // metres a second at full axis
    float turningSpeed = 60;    // degrees a second at full axis

    void update() override;
};

} // namespace dt
