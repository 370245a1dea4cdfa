/*
 * Samples the player's controls and passes them to the character mover. update runs per frame and
 * only collects jump presses, while fixedUpdate reads the axes, turns them into a world-space move
 * and consumes the jump. m_Jump carries the press from one to the other, and start looks up the
 * camera and mover that both steps rely on.
 */
#include "game/player/ThirdPersonUserControl.h"

#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/physics/CharacterMover.h"
#include "game/core/Tags.h"

namespace dt {

void ThirdPersonUserControl::describe(TypeBuilder<ThirdPersonUserControl>& t)
{
    t.summary("The player's input: joystick axes, crouch key and jump button, camera-relative, handed to the "
              "character mover each physics step while its object is tagged \"Player\". ismove false freezes "
              "walking.");
    t.field("m_Character", &ThirdPersonUserControl::m_Character);
    t.field("m_Cam", &ThirdPersonUserControl::m_Cam);
    t.field("m_CamForward", &ThirdPersonUserControl::m_CamForward);
    t.field("m_Move", &ThirdPersonUserControl::m_Move);
    t.field("m_Jump", &ThirdPersonUserControl::m_Jump);
    t.field("ismove", &ThirdPersonUserControl::ismove);
    t.field("h", &ThirdPersonUserControl::h);
    t.field("v", &ThirdPersonUserControl::v);
}

void ThirdPersonUserControl::start()
{
    if (Camera* cam = app().mainCamera()) {
        m_Cam = &cam->gameObject();
    } else {
        app().log("Warning: no main camera found. Third person character needs a Camera tagged \"MainCamera\", "
                  "for camera-relative controls.");
    }
    m_Character = gameObject().getComponent<CharacterMover>();
}

void ThirdPersonUserControl::update()
{
    // Latched until fixedUpdate uses it, since a press seen in a frame without a physics step
    // would otherwise be lost.
    if (!m_Jump) m_Jump = app().input().joystickButtonDown("Jump");
}

void ThirdPersonUserControl::fixedUpdate()
{
    if (!gameObject().compareTag(tags::kPlayer)) return;
    if (ismove) {
        h = app().input().joystickAxis("Horizontal");
        v = app().input().joystickAxis("Vertical");
    } else {
        h = 0;
        v = 0;
    }
    const bool crouch = app().input().getKey("C");
    if (GameObject* cam = m_Cam.get()) {
        Vec3 f = cam->transform().forward();
        // Flattened and rescaled so that camera pitch doesn't slow walking: a forward of (0, -0.6,
        // 0.8) becomes (0, 0, 1).
        f.y = 0;
        const float len = glm::length(f);
        // A camera looking straight up or down leaves no horizontal part, so forward input then
        // adds nothing.
        m_CamForward = len > 0 ? f / len : Vec3(0.0f);
        m_Move = v * m_CamForward + h * cam->transform().right();
    } else {
        m_Move = v * Vec3(0, 0, 1) + h * Vec3(1, 0, 0);
    }
    if (CharacterMover* mover = m_Character.get()) mover->move(m_Move, crouch, m_Jump);
    m_Jump = false;
}

} // namespace dt
