/*
 * Turns one move vector per call into a step of a walking humanoid: move() probes the ground,
 * turns the object, settles jump and crouch, moves it and then hands the results to the Animator.
 * A body that is not kinematic and has mass is driven through its velocity and forces; otherwise
 * the code integrates its own vertical speed and sweeps the capsule against walls. Each call
 * advances by the fixed time step, so it belongs in the fixed step, once. The ground probe's reach
 * is chosen at the end of one call and used by the next.
 */
#include "engine/physics/CharacterMover.h"

#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"

#include <cmath>

namespace dt {

namespace {

// Casts start this far above the feet, so that a foot slightly sunk into the ground still finds it.
constexpr float kFootLift = 0.1f;
// Kept between the capsule and a wall it walks into.
constexpr float kSkin = 0.02f;

// One NaN or infinite component would spread through the rotation and position, so move() treats
// such a vector as no input.
bool finiteVec(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

void CharacterMover::describe(TypeBuilder<CharacterMover>& t)
{
    t.summary("Walks, turns, jumps and crouches a humanoid from a move vector and drives its locomotion animation.");
    t.field("moveSpeed", &CharacterMover::moveSpeed);
    t.field("movingTurnSpeed", &CharacterMover::movingTurnSpeed);
    t.field("stationaryTurnSpeed", &CharacterMover::stationaryTurnSpeed);
    t.field("jumpPower", &CharacterMover::jumpPower);
    t.field("gravityMultiplier", &CharacterMover::gravityMultiplier);
    t.field("groundCheckDistance", &CharacterMover::groundCheckDistance);
    t.property("isGrounded", &CharacterMover::grounded);
    t.property("crouching", &CharacterMover::crouched);
    t.property("forwardAmount", &CharacterMover::forward);
    t.property("turnAmount", &CharacterMover::turn);
    // The isfinite test is needed beside the comparison, because NaN < 0 is false and would pass.
    t.validate([](const CharacterMover& m) {
        std::vector<std::pair<std::string, std::string>> out;
        auto nonNegative = [&](const char* field, float v) {
            if (!std::isfinite(v) || v < 0) out.emplace_back(field, "must be zero or more, got " + formatNumber(v));
        };
        nonNegative("moveSpeed", m.moveSpeed);
        nonNegative("movingTurnSpeed", m.movingTurnSpeed);
        nonNegative("stationaryTurnSpeed", m.stationaryTurnSpeed);
        nonNegative("jumpPower", m.jumpPower);
        nonNegative("gravityMultiplier", m.gravityMultiplier);
        nonNegative("groundCheckDistance", m.groundCheckDistance);
        return out;
    });
}

// Gives the first ground probe its reach; later ones use what move() left here.
void CharacterMover::awake() { checkDistance_ = groundCheckDistance; }

// Casts down from kFootLift above the feet, so the reach below them is exactly checkDistance_. On
// a miss groundY_ keeps its old value and may be read only while isGrounded is true.
void CharacterMover::checkGround()
{
    PhysicsWorld* world = PhysicsWorld::of(app());
    RaycastHit hit;
    CastFilter filter{body_, &gameObject(), true};
    Vec3 from = transform().position() + Vec3(0, kFootLift, 0);
    if (world && world->raycast(from, Vec3(0, -1, 0), kFootLift + checkDistance_, hit, filter)) {
        isGrounded = true;
        groundNormal_ = hit.normal;
        groundY_ = hit.point.y;
    } else {
        isGrounded = false;
        groundNormal_ = Vec3(0, 1, 0);
    }
}

// Crouching begins only on the ground, but ends when the key is released or the ground is lost.
// Without a capsule there is no shape to change and only the flag follows.
void CharacterMover::applyCrouch(bool crouch)
{
    if (!capsule_) {
        crouching = crouch && isGrounded;
        return;
    }
    if (isGrounded && crouch) {
        if (!crouching) {
            capsule_->height = standingHeight_ / 2;
            // Halving the centre along with the height keeps the feet in place: height 1.8 with
            // centre 0.9 becomes 0.9 with 0.45, and the bottom stays at 0.
            capsule_->center = standingCenter_ / 2.0f;
            crouching = true;
        }
        return;
    }
    if (!crouching) return;
    // Stand up only where there is room above.
    PhysicsWorld* world = PhysicsWorld::of(app());
    float r = capsule_->radius * 0.5f;
    Vec3 from = transform().position() + Vec3(0, r, 0);
    RaycastHit hit;
    CastFilter filter{body_, &gameObject(), true};
    // Something overhead keeps the character crouched; as this runs in every move(), it stands up
    // once the way is clear.
    if (world && world->sphereCast(from, r, Vec3(0, 1, 0), standingHeight_ - r, hit, filter)) return;
    capsule_->height = standingHeight_;
    capsule_->center = standingCenter_;
    crouching = false;
}

// Returns the part of delta that can be walked. A wall met 0.05 into a step of 0.1 allows 0.03,
// and the remaining 0.07 loses its component into the wall. Without a world or a capsule delta
// comes back unchanged.
Vec3 CharacterMover::sweepHorizontal(const Vec3& from, const Vec3& delta)
{
    float len = glm::length(delta);
    PhysicsWorld* world = PhysicsWorld::of(app());
    if (!world || len < 1e-6f || !capsule_) return delta;
    float r = capsule_->radius * 0.95f;
    // The sphere's bottom stays at least 0.05 above the feet, so that the floor does not count as
    // a wall.
    Vec3 chest = from + Vec3(0, std::max(capsule_->center.y, r + 0.05f), 0);
    RaycastHit hit;
    CastFilter filter{body_, &gameObject(), true};
    if (!world->sphereCast(chest, r, delta, len + kSkin, hit, filter)) return delta;
    Vec3 dir = delta / len;
    Vec3 allowed = dir * std::max(0.0f, hit.distance - kSkin);
    // Slide along the wall with what is left.
    Vec3 n(hit.normal.x, 0, hit.normal.z);
    // A nearly vertical normal gives no horizontal direction to slide along.
    if (glm::length(n) < 1e-4f) return allowed;
    n = glm::normalize(n);
    Vec3 rest = delta - allowed;
    rest -= n * glm::dot(rest, n);
    // In a corner the slide would run into the second wall, so it is dropped whole.
    if (glm::length(rest) > 1e-6f && world->sphereCast(chest + allowed, r, rest, glm::length(rest) + kSkin, hit, filter))
        return allowed;
    return allowed + rest;
}

void CharacterMover::move(Vec3 move, bool crouch, bool jump)
{
    if (isDestroyed() || !gameObject().activeInHierarchy()) return;
    body_ = gameObject().getComponent<Body>();
    CapsuleCollider* capsule = gameObject().getComponent<CapsuleCollider>();
    // The standing size is read only when the capsule changes; reading it each step would take the
    // crouched size for the standing one.
    if (capsule != capsule_) {
        capsule_ = capsule;
        if (capsule_) {
            standingHeight_ = capsule_->height;
            standingCenter_ = capsule_->center;
        }
        crouching = false;
    }
    PhysicsWorld* world = PhysicsWorld::of(app());
    const Vec3 g = world ? world->gravity() : Vec3(0, -9.81f, 0);
    const float dt = app().time().fixedDeltaTime();
    const bool dynamic = body_ && !body_->kinematic && body_->mass > 0;

    if (!finiteVec(move)) move = Vec3(0.0f);
    move.y = 0;
    // Only longer vectors are shortened, so a half-pushed stick still walks at half speed.
    if (glm::length(move) > 1.0f) move = glm::normalize(move);

    checkGround();
    float rising = dynamic ? body_->velocity.y : verticalSpeed_;
    // The probe can still reach the ground just after take-off, which would cancel the jump.
    if (rising > 0.01f) isGrounded = false;   // just jumped: still leaving the ground

    // Turn towards the move, then walk along the new facing.
    Vec3 local = transform().inverseTransformDirection(move);
    // A move straight to the right gives a turn of pi/2 and a forward amount of 0: the character
    // turns on the spot before it walks.
    turnAmount = glm::length(local) > 1e-6f ? std::atan2(local.x, local.z) : 0.0f;
    forwardAmount = local.z;
    float turnSpeed = lerp(stationaryTurnSpeed, movingTurnSpeed, forwardAmount);
    transform().rotate(Vec3(0, turnAmount * turnSpeed * dt, 0));
    Vec3 facing = transform().forward();
    facing.y = 0;
    facing = glm::length(facing) > 1e-6f ? glm::normalize(facing) : Vec3(0, 0, 1);
    Vec3 walk = facing * (std::max(0.0f, forwardAmount) * moveSpeed);

    bool jumped = false;
    if (isGrounded && jump && !crouch && !crouching) {
        jumped = true;
        isGrounded = false;
    }
    // Comes after the jump has cleared isGrounded, so no crouch can start in the step of a
    // take-off.
    applyCrouch(crouch);
    if (crouching) walk *= 0.5f;
    speed_ = glm::length(walk);
    // While rising the probe reaches only 0.01 below the feet; jumped is tested too because rising
    // was read before the jump set any speed.
    checkDistance_ = isGrounded ? groundCheckDistance : (rising > 0 || jumped ? 0.01f : groundCheckDistance);

    Vec3 pos = transform().position();
    if (dynamic) {
        Vec3 v = body_->velocity;
        v.x = walk.x;
        v.z = walk.z;
        if (jumped) {
            v.y = jumpPower;
        } else if (isGrounded) {
            // The ground carries it, solid capsule or not.
            if (v.y < 0) v.y = 0;
            // Cancels the world's gravity for this step, which would otherwise pull the body down
            // again.
            if (body_->useGravity) body_->addForce(-g * body_->mass);
            pos.y = groundY_;
            transform().setPosition(pos);
        } else if (body_->useGravity) {
            // The world already applies gravity once, so only the excess is added: a multiplier of
            // 2 adds one more g.
            body_->addForce(g * (gravityMultiplier - 1.0f) * body_->mass);
        }
        body_->velocity = v;
    } else {
        if (jumped) verticalSpeed_ = jumpPower;
        else if (isGrounded) verticalSpeed_ = 0;
        else verticalSpeed_ += g.y * gravityMultiplier * dt;
        pos += sweepHorizontal(pos, walk * dt);
        float drop = verticalSpeed_ * dt;
        if (isGrounded && !jumped) {
            pos.y = groundY_;
        } else if (drop < 0 && world) {
            // Land on whatever lies within this step's fall.
            RaycastHit hit;
            CastFilter filter{body_, &gameObject(), true};
            // The ray covers the lift plus the fall: a drop of -0.1 gives a length of 0.2, ending
            // 0.1 below the feet, so a fast fall cannot skip a thin floor.
            if (world->raycast(pos + Vec3(0, kFootLift, 0), Vec3(0, -1, 0), kFootLift - drop, hit, filter)) {
                pos.y = hit.point.y;
                verticalSpeed_ = 0;
                isGrounded = true;
                drop = 0;
            }
            pos.y += drop;
        } else {
            pos.y += drop;
        }
        if (body_) {
            // A kinematic capsule walks: the step gives it the speed, and it pushes what it meets.
            body_->movePosition(pos);
            body_->moveRotation(transform().rotation());
        } else {
            transform().setPosition(pos);
        }
    }
    animate();
}

// Runs last in move(), so the Animator sees the state after any landing in this step.
void CharacterMover::animate()
{
    Animator* a = gameObject().getComponent<Animator>();
    if (!a) return;
    a->setFloat("Forward", forwardAmount);
    a->setFloat("Speed", speed_);
    a->setFloat("Turn", turnAmount);
    a->setBool("Crouch", crouching);
    a->setBool("OnGround", isGrounded);
    if (!isGrounded) a->setFloat("Jump", body_ && !body_->kinematic ? body_->velocity.y : verticalSpeed_);
    std::string_view want = !isGrounded ? kAirborne : crouching ? kCrouching : kGrounded;
    if (!a->hasState(want) && want == kCrouching) want = kGrounded;
    // Other states (a punch, a hit) belong to the game; locomotion resumes when they hand back.
    const std::string& current = a->currentState();
    bool locomotion = current.empty() || current == kGrounded || current == kAirborne || current == kCrouching;
    // Playing only on a change keeps the state from being started again each step.
    if (locomotion && current != want && a->hasState(want)) a->play(want);
}

} // namespace dt
