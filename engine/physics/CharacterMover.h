#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Registry.h"

#include <string_view>

namespace dt {

class Body;
class CapsuleCollider;

// Moves, turns, jumps and crouches a humanoid from a move vector, and drives its animator's
// locomotion ("Grounded", "Airborne", "Crouching" and the parameters "Forward", "Turn", "Crouch",
// "OnGround", "Jump", and "Speed", the walking speed in metres a second, which a blend state of
// idle, walk and run follows). Its own ground check keeps it on the ground under gravity, whether its capsule
// is solid or a trigger. The object's origin is at the feet.
class CharacterMover : public Component {
public:
    static constexpr std::string_view kTypeName = "CharacterMover";
    static void describe(TypeBuilder<CharacterMover>& t);

    static constexpr std::string_view kGrounded = "Grounded";
    static constexpr std::string_view kAirborne = "Airborne";
    static constexpr std::string_view kCrouching = "Crouching";

    float moveSpeed = 2.0f;               // metres a second at full forward
    float movingTurnSpeed = 360.0f;       // degrees a second
    float stationaryTurnSpeed = 180.0f;
    float jumpPower = 6.0f;               // upward speed of a jump
    float gravityMultiplier = 2.0f;       // while airborne
    float groundCheckDistance = 0.1f;

    // What the last move found and did; a scene cannot set them.
    bool isGrounded = true;
    bool crouching = false;
    float forwardAmount = 0.0f;
    float turnAmount = 0.0f;
    bool grounded() const { return isGrounded; }
    bool crouched() const { return crouching; }
    float forward() const { return forwardAmount; }
    float turn() const { return turnAmount; }

    // Once every physics step: a world-space move of length up to 1, crouch and jump.
    void move(Vec3 move, bool crouch, bool jump);

    void awake() override;

private:
    void checkGround();
    void applyCrouch(bool crouch);
    void animate();
    Vec3 sweepHorizontal(const Vec3& from, const Vec3& delta);

    Body* body_ = nullptr;
    CapsuleCollider* capsule_ = nullptr;
    float standingHeight_ = 0.0f;
    Vec3 standingCenter_{0.0f};
    float verticalSpeed_ = 0.0f;   // without a dynamic body
    Vec3 groundNormal_{0.0f, 1.0f, 0.0f};
    float groundY_ = 0.0f;
    float checkDistance_ = 0.1f;
    float speed_ = 0.0f;
};

} // namespace dt
