#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

class CharacterMover;

// The player's input: turns the joystick into a camera-relative move for the character mover.
// `ismove` is how the rest of the game freezes walking (level end, level-end triggers).
class ThirdPersonUserControl : public Component {
public:
    static constexpr std::string_view kTypeName = "ThirdPersonUserControl";
    static void describe(TypeBuilder<ThirdPersonUserControl>& t);

    Ref<CharacterMover> m_Character;
    Ref<GameObject> m_Cam;   // the camera movement is relative to; empty without a main camera
    Vec3 m_CamForward{0.0f};
    Vec3 m_Move{0.0f};
    bool m_Jump = false;
    bool ismove = true;
    float h = 0;
    float v = 0;

    void start() override;
    void update() override;
    void fixedUpdate() override;
};

} // namespace dt
