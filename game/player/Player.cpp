/*
 * Drives an object directly from the input axes, scaling by frame time so that speed does not
 * depend on frame rate.
 */
#include "game/player/Player.h"

#include "engine/App.h"
#include "engine/GameObject.h"

namespace dt {

void Player::describe(TypeBuilder<Player>& t)
{
    t.summary("A keyboard mover: each frame turns about its own up axis by Horizontal x turningSpeed and moves "
              "along its own forward axis by Vertical x movementSpeed (the standard input axes).");
    t.field("movementSpeed", &Player::movementSpeed);
    t.field("turningSpeed", &Player::turningSpeed);
}

void Player::update()
{
    const float step = app().time().deltaTime();
    Transform& tr = gameObject().transform();
    // Turning first makes the move below use the new heading. At full axis and 60 degrees a
    // second, a 0.02 s frame turns 1.2 degrees.
    tr.rotate(Vec3(0, app().input().getAxis("Horizontal") * turningSpeed * step, 0));
    tr.translate(tr.forward() * (app().input().getAxis("Vertical") * movementSpeed * step));
}

} // namespace dt
