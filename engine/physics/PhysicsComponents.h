#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Registry.h"
#include "engine/physics/PhysicsWorld.h"

#include <string_view>

namespace dt {

namespace physics {
struct BodyProxy;
struct ColliderProxy;
struct JointProxy;
} // namespace physics

// A rigid body. Colliders on its object and on descendants without a nearer body move with it.
// Velocity is read back after every physics step; writing it sets the body's velocity. Each step keeps
// 1 / (1 + drag × step) of the velocity (after gravity and forces), whatever the drag (a braking car
// reaches 100).
// Writing the object's position or rotation between steps is a teleport: the body is put there with
// no sweep, nothing on the way is pushed, and what it overlaps there is reported at the next step.
// A kinematic body follows its transform only. Its velocity is the game's own (zero unless set; the
// step never writes it), and it turns dynamic with that velocity. Engine-driven motion (a character
// mover, an agent, an animated joint) goes through movePosition / moveRotation instead, which gives
// the step the speed of the move, so that a moving kinematic body pushes what it meets; so does a
// kinematic body carried along by its moving parent. A body made kinematic loses the velocity the
// step gave it.
class Body : public Component {
public:
    static constexpr std::string_view kTypeName = "Body";
    static void describe(TypeBuilder<Body>& t);

    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool kinematic = false;
    bool useGravity = true;
    Vec3 velocity{0.0f};
    Vec3 angularVelocity{0.0f};
    bool freezeRotation = false;

    // Applied over the next physics step only, as a continuous force (mass × acceleration).
    void addForce(const Vec3& force) { pendingForce_ += force; }
    // Applied over the next physics step only, in world axes.
    void addTorque(const Vec3& torque) { pendingTorque_ += torque; }

    // Engine-driven motion: puts the object there now (world axes), as a move the next step gives
    // its speed to, not as a teleport. On a dynamic body they are teleports like any other write.
    void movePosition(const Vec3& position);
    void moveRotation(const Quat& rotation);
    // The pose the caller has just written into this body's own transform (an animated joint) is a
    // move, as if given to movePosition and moveRotation, without a round trip through world space.
    void moveToOwnPose();

    ~Body() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorld::Impl;
    Vec3 pendingForce_{0.0f};
    Vec3 pendingTorque_{0.0f};
    PhysicsWorld* world_ = nullptr;
    physics::BodyProxy* proxy_ = nullptr;
};

// Shape, trigger flag, centre and size may be changed while running; the change takes effect at
// the next physics step. Contacts go to the components of the collider's object and of its body's.
// A contact of two solids slides with the mean of their frictions and bounces with the mean of their
// bouncinesses (0 keeps none of the speed into the contact, 1 keeps all of it).
class Collider : public Component {
public:
    enum class Shape { Box, Sphere, Capsule };
    static constexpr float kDefaultFriction = 0.6f;
    static constexpr float kDefaultBounciness = 0.0f;
    ~Collider() override;

    Vec3 center{0.0f};
    bool isTrigger = false;
    float friction = kDefaultFriction;       // 0 or more: 0 is ice
    float bounciness = kDefaultBounciness;   // 0 to 1

    // The body this collider moves with (nearest on its object or above), or null when static.
    Body* attachedBody() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    Shape shape() const { return shape_; }

protected:
    explicit Collider(Shape shape) : shape_(shape) {}

    template <class C>
    static void describeCollider(TypeBuilder<C>& t)
    {
        t.field("center", static_cast<Vec3 C::*>(&C::center));
        t.field("isTrigger", static_cast<bool C::*>(&C::isTrigger));
        t.field("friction", static_cast<float C::*>(&C::friction));
        t.field("bounciness", static_cast<float C::*>(&C::bounciness));
    }

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorld::Impl;
    Shape shape_;
    PhysicsWorld* world_ = nullptr;
    physics::ColliderProxy* proxy_ = nullptr;
};

class BoxCollider : public Collider {
public:
    static constexpr std::string_view kTypeName = "BoxCollider";
    static void describe(TypeBuilder<BoxCollider>& t);
    BoxCollider() : Collider(Shape::Box) {}
    Vec3 size{1.0f};
};

class SphereCollider : public Collider {
public:
    static constexpr std::string_view kTypeName = "SphereCollider";
    static void describe(TypeBuilder<SphereCollider>& t);
    SphereCollider() : Collider(Shape::Sphere) {}
    float radius = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    static constexpr std::string_view kTypeName = "CapsuleCollider";
    static void describe(TypeBuilder<CapsuleCollider>& t);
    CapsuleCollider() : Collider(Shape::Capsule) {}
    float radius = 0.5f;
    float height = 2.0f;    // end to end, caps included
    int direction = 1;      // axis of the capsule: 0 x, 1 y, 2 z
};

// Joins this object's body to `connectedBody` (or to the world when empty) at `anchor`, a point in
// this object's space, leaving rotation free within `swingLimit` and `twistLimit` degrees.
class Joint : public Component {
public:
    static constexpr std::string_view kTypeName = "Joint";
    static void describe(TypeBuilder<Joint>& t);

    Ref<Body> connectedBody;
    Vec3 anchor{0.0f};
    Vec3 axis{1.0f, 0.0f, 0.0f};
    float swingLimit = 45.0f;
    float twistLimit = 30.0f;

    ~Joint() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorld::Impl;
    PhysicsWorld* world_ = nullptr;
    physics::JointProxy* proxy_ = nullptr;
};

// Every physics component type, in one list.
void registerPhysicsComponents(Registry& registry);

} // namespace dt
