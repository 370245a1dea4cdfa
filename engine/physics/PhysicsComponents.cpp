/*
 * Describes the physics component types to the registry and ties their lifetimes to the
 * PhysicsWorld. Each describe here names the fields and adds a check that returns pairs of field
 * and reason, an empty list meaning no complaint. On enabling, a component joins the current
 * scene's world, which sets world_. Disabling, destruction and the destructor all leave through
 * world_, and leaving clears it, so the first of them does the work and the others find null.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/physics/CharacterMover.h"

#include <cmath>

namespace dt {

namespace {

using Problems = std::vector<std::pair<std::string, std::string>>;

bool finiteVec(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void checkPositive(Problems& out, const char* field, float v)
{
    // NaN compares false with everything, so v <= 0 alone would let it pass.
    if (!std::isfinite(v) || v <= 0) out.emplace_back(field, "must be a positive number, got " + formatNumber(v));
}

// Contacts clamp these again as they read them: a bounciness of 1.5 set while running counts as 1,
// a friction of -1 as 0.
void checkCollider(Problems& out, const Collider& c)
{
    if (!finiteVec(c.center)) out.emplace_back("center", "must be finite");
    if (!std::isfinite(c.friction) || c.friction < 0)
        out.emplace_back("friction", "must be zero or more, got " + formatNumber(c.friction));
    if (!std::isfinite(c.bounciness) || c.bounciness < 0 || c.bounciness > 1)
        out.emplace_back("bounciness", "must be between 0 and 1, got " + formatNumber(c.bounciness));
}

} // namespace

// ---- Body ------------------------------------------------------------------------------------------

void Body::describe(TypeBuilder<Body>& t)
{
    t.summary("A rigid body: its colliders, and those of descendants without a nearer body, move with it.");
    t.field("mass", &Body::mass);
    t.field("drag", &Body::drag);
    t.field("angularDrag", &Body::angularDrag);
    t.field("kinematic", &Body::kinematic);
    t.field("useGravity", &Body::useGravity);
    t.field("velocity", &Body::velocity);
    t.field("freezeRotation", &Body::freezeRotation);
    t.validate([](const Body& b) {
        Problems out;
        // A kinematic body is given zero mass in Bullet, so its own is not checked. A dynamic one
        // divides forces by it.
        if (!b.kinematic && (!std::isfinite(b.mass) || b.mass <= 0))
            out.emplace_back("mass", "must be positive for a body that is not kinematic, got " + formatNumber(b.mass));
        // No upper limit is needed, since the step divides by 1 + drag × step: drag 100 at a step
        // of 0.02 keeps a third of the velocity and never reverses it.
        if (!std::isfinite(b.drag) || b.drag < 0) out.emplace_back("drag", "must be zero or more, got " + formatNumber(b.drag));
        if (!std::isfinite(b.angularDrag) || b.angularDrag < 0)
            out.emplace_back("angularDrag", "must be zero or more, got " + formatNumber(b.angularDrag));
        if (!finiteVec(b.velocity)) out.emplace_back("velocity", "must be finite");
        return out;
    });
}

// The world's destructor clears world_ too, so a body that outlives its world does not reach into
// it here.
Body::~Body()
{
    if (world_) world_->remove(*this);
}

void Body::onEnable()
{
    // Without a scene or a physics system there is no world, and the body stays out with world_
    // null.
    if (PhysicsWorld* w = PhysicsWorld::of(app())) w->add(*this);
}

void Body::onDisable()
{
    // Colliders that moved with this body look for another one further up at the next sync, or
    // become static.
    if (world_) world_->remove(*this);
}

void Body::onDestroy()
{
    if (world_) world_->remove(*this);
}

// ---- Colliders -------------------------------------------------------------------------------------

Collider::~Collider()
{
    if (world_) world_->remove(*this);
}

// Asking the world first syncs pending additions, so a collider enabled a moment ago already finds
// its body.
Body* Collider::attachedBody() const { return world_ ? world_->bodyOf(*this) : nullptr; }

void Collider::onEnable()
{
    if (PhysicsWorld* w = PhysicsWorld::of(app())) w->add(*this);
}

// Leaving ends the collider's pairs without an onTriggerExit, and wakes sleeping bodies around a
// static one.
void Collider::onDisable()
{
    if (world_) world_->remove(*this);
}

void Collider::onDestroy()
{
    if (world_) world_->remove(*this);
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t)
{
    t.summary("A box of `size` around `center`, in the object's space.");
    describeCollider(t);
    t.field("size", &BoxCollider::size);
    t.validate([](const BoxCollider& c) {
        Problems out;
        checkCollider(out, c);
        // One flat side would leave the collider without a shape, touching nothing.
        if (!finiteVec(c.size) || c.size.x <= 0 || c.size.y <= 0 || c.size.z <= 0)
            out.emplace_back("size", "every side must be a positive number");
        return out;
    });
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& t)
{
    t.summary("A sphere of `radius` around `center`.");
    describeCollider(t);
    // Scaled by the object's largest axis: 0.5 under a scale of (1, 2, 1) gives a sphere of radius
    // 1.
    t.field("radius", &SphereCollider::radius);
    t.validate([](const SphereCollider& c) {
        Problems out;
        checkCollider(out, c);
        checkPositive(out, "radius", c.radius);
        return out;
    });
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t)
{
    t.summary("A capsule of `radius` and end-to-end `height` along axis `direction` (0 x, 1 y, 2 z).");
    describeCollider(t);
    t.field("radius", &CapsuleCollider::radius);
    t.field("height", &CapsuleCollider::height);
    t.field("direction", &CapsuleCollider::direction);
    t.validate([](const CapsuleCollider& c) {
        Problems out;
        checkCollider(out, c);
        checkPositive(out, "radius", c.radius);
        // A height below twice the radius passes: the straight part is cut at zero, so radius 0.5
        // with height 0.8 acts as a sphere.
        checkPositive(out, "height", c.height);
        if (c.direction < 0 || c.direction > 2)
            out.emplace_back("direction", "must be 0 (x), 1 (y) or 2 (z), got " + std::to_string(c.direction));
        return out;
    });
}

// ---- Joint -----------------------------------------------------------------------------------------

void Joint::describe(TypeBuilder<Joint>& t)
{
    t.summary("Joins this object's body to connectedBody (or the world) at anchor, for ragdoll parts.");
    t.field("connectedBody", &Joint::connectedBody);
    t.field("anchor", &Joint::anchor);
    t.field("axis", &Joint::axis);
    t.field("swingLimit", &Joint::swingLimit);
    t.field("twistLimit", &Joint::twistLimit);
    t.validate([](const Joint& j) {
        Problems out;
        if (!finiteVec(j.anchor)) out.emplace_back("anchor", "must be finite");
        // A shorter axis cannot be normalised reliably; the joint would fall back to x.
        if (!finiteVec(j.axis) || glm::length(j.axis) < 1e-6f) out.emplace_back("axis", "must be a non-zero direction");
        if (!std::isfinite(j.swingLimit) || j.swingLimit < 0 || j.swingLimit > 180)
            out.emplace_back("swingLimit", "must be between 0 and 180 degrees");
        if (!std::isfinite(j.twistLimit) || j.twistLimit < 0 || j.twistLimit > 180)
            out.emplace_back("twistLimit", "must be between 0 and 180 degrees");
        return out;
    });
}

Joint::~Joint()
{
    if (world_) world_->remove(*this);
}

// This only lists the joint. The next sync builds the constraint once the bodies it needs are in
// the world, so they may be enabled in any order.
void Joint::onEnable()
{
    if (PhysicsWorld* w = PhysicsWorld::of(app())) w->add(*this);
}

void Joint::onDisable()
{
    if (world_) world_->remove(*this);
}

void Joint::onDestroy()
{
    if (world_) world_->remove(*this);
}

// ---- The list --------------------------------------------------------------------------------------

void registerPhysicsComponents(Registry& registry)
{
    registry.add<Body>();
    registry.add<BoxCollider>();
    registry.add<SphereCollider>();
    registry.add<CapsuleCollider>();
    registry.add<Joint>();
    registry.add<CharacterMover>();
    // Called for its reports alone; the settings it returns are dropped here and read again when a
    // world is made.
    registry.addSettingsCheck([](const Json& settings, const PhysicsSettings::Report& report) { PhysicsSettings::read(settings, report); });
}

} // namespace dt
