#include "engine/physics/PhysicsWorld.h"

#include "engine/Model.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/physics/PhysicsComponents.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace dt {

namespace physics {

// Broadphase groups: static colliders never pair with each other.
constexpr int kStaticGroup = 1;
// Used by bodies and by triggers that move with one. Their mask names both groups, so they meet
// static colliders as well as each other; a body with no solid collider gets an empty mask
// instead.
constexpr int kMovingGroup = 2;

// What a Bullet object's user index says it is.
constexpr int kTagCollider = 1;
// The tag decides what the user pointer is cast to, a ColliderProxy or a BodyProxy, so it must be
// tested before the pointer is used.
constexpr int kTagBody = 2;

// None marks a collider whose size or position is unusable. It stays registered without a Bullet
// shape until its values become usable.
enum class ShapeKind { None, Box, Sphere, Capsule };

// Equality is exact on purpose: it is how a move made by the game is told from the pose last
// written. Scale is part of it, so rescaling an object counts as a change.
struct Pose {
    Vec3 p{0.0f};
    Quat q{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 s{1.0f};
    friend bool operator==(const Pose&, const Pose&) = default;
};

// World position, rotation and scale in one walk up the parents.
Pose worldPose(const GameObject& o)
{
    // Each parent scales, then rotates, then translates what was found so far. A child at x = 1
    // under an unrotated parent at x = 5 with scale 2 ends at 2 × 1 + 5 = 7. Scales multiply axis
    // by axis, so no shear is carried.
    const Transform& t = o.transform();
    Pose r{t.localPosition, t.localRotation, t.localScale};
    for (const GameObject* p = o.parent(); p; p = p->parent()) {
        const Transform& pt = p->transform();
        r.p = pt.localRotation * (pt.localScale * r.p) + pt.localPosition;
        r.q = pt.localRotation * r.q;
        r.s *= pt.localScale;
    }
    // Multiplying rotations up a long chain drifts from unit length, and the inverses and dot
    // products taken later expect a unit quaternion.
    r.q = glm::normalize(r.q);
    return r;
}

btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// The two libraries order the parts differently: Quat takes w first, btQuaternion takes it last.
Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
btTransform bt(const Vec3& p, const Quat& q) { return btTransform(bt(q), bt(p)); }

bool finiteVec(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct BodyProxy;

struct ColliderProxy {
    Collider* comp = nullptr;
    GameObject* gameObject = nullptr;   // the component's, kept here so that both load at once
    std::uint32_t id = 0;            // 0 once removed; renewed when the collider's pairs are forgotten
    BodyProxy* body = nullptr;
    // Cleared when a body is added above this collider or its own body is removed, which makes the
    // next sync search for the owner again.
    bool resolved = false;
    // The direct parent at the last owner search; finding another one there starts a new search.
    const GameObject* parentSeen = nullptr;

    ShapeKind kind = ShapeKind::None;
    Vec3 dims{0.0f};                 // box half extents; sphere (r); capsule (r, half cylinder, axis)
    Vec3 center{0.0f};
    bool trigger = false;
    std::unique_ptr<btCollisionShape> shape;
    // Own Bullet object: a static collider, or a trigger moving with a body.
    std::unique_ptr<btCollisionObject> object;
    bool objectInWorld = false;
    // The body whose collisions the own object skips (and that skips it), until the object leaves the
    // world: Bullet keeps these as bare pointers, so one left behind would skip whatever is built at
    // that address later.
    btCollisionObject* skips = nullptr;
    bool inBody = false;             // a solid part of body->rb's shape
    // Matches the collider's place in the body's solids once rebuildBody has run, and is -1 while
    // it belongs to no built shape.
    int childIndex = -1;
    std::size_t index = 0;           // in the world's list
    Pose pose;                       // of the collider's object when last placed
    Vec3 relP{0.0f};                 // relative to the body, when part of it
    Quat relQ{1.0f, 0.0f, 0.0f, 0.0f};

    const btCollisionObject* btObject() const;
};

struct BodyProxy {
    Body* comp = nullptr;
    bool alive = true;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<ColliderProxy*> solids;    // in the order of the compound's children
    std::vector<ColliderProxy*> members;   // every collider that moves with it
    // Its object's world pose, as a collider on that object read it in this step's sync.
    Pose stepPose;
    std::uint64_t stepPoseAt = 0;
    std::size_t index = 0;                 // in the world's list
    bool directShape = false;
    bool inWorld = false;
    bool built = false;              // rebuilt at least once
    bool dirty = false;              // listed in dirtyBodies, to be rebuilt
    // The configuration the Bullet body was built with.
    float mass = 0.0f;
    bool kinematic = false;
    bool freezeRotation = false;
    // What we last wrote to the component, to tell the game's own writes from ours.
    Pose written;
    Vec3 writtenVel{0.0f};
    Vec3 writtenAngVel{0.0f};
    // A kinematic body: where the last step put it, and its object's local pose as the last step or
    // a move call left it. Any other local pose was written by the game: a teleport.
    Pose kinematicFrom;
    bool hasKinematicFrom = false;
    Vec3 expectP{0.0f};
    Quat expectQ{1.0f, 0.0f, 0.0f, 0.0f};
    std::uint64_t teleportStep = 0;  // the step it was last teleported at
    Vec3 stepVelocity{0.0f};         // velocity going into the current step, for contact reports
    bool dynamic() const { return !kinematic; }
};

const btCollisionObject* ColliderProxy::btObject() const
{
    // A solid part has no Bullet object of its own, so whether it sleeps is read from the body
    // that carries it.
    if (inBody && body) return body->rb.get();
    return objectInWorld ? object.get() : nullptr;
}

// The constraint is null while a needed body is out of the world. a and b record the bodies it was
// built between, with b null when the joint is fixed to the world.
struct JointProxy {
    Joint* comp = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyProxy* a = nullptr;
    BodyProxy* b = nullptr;
};

// A contact between two colliders, remembered from step to step so that its start and end can be
// told. The ids are copied when the pair is made; once either collider's id changes, valid() turns
// false although the pointers still lead to live memory.
struct Pair {
    ColliderProxy* a = nullptr;
    ColliderProxy* b = nullptr;
    std::uint32_t ida = 0, idb = 0;
    bool trigger = false;
    // True until the first buildEvents that handles the pair, which is what makes an enter or
    // collision event happen once.
    bool fresh = true;
    bool dead = false;
    // Number of the last step that found the two touching; an older number means the contact may
    // have ended.
    std::uint64_t seen = 0;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};   // from b towards a
    bool valid() const { return !dead && a->id == ida && b->id == idb; }
};

std::uint64_t pairKey(std::uint32_t x, std::uint32_t y)
{
    // Ordering the ids makes the key the same whichever side Bullet names first: 7 and 3 as well
    // as 3 and 7 give 3 in the high half and 7 in the low half.
    if (x > y) std::swap(x, y);
    return (static_cast<std::uint64_t>(x) << 32) | y;
}

} // namespace physics

using namespace physics;

// A move to where the object already is writes nothing: a round trip through world space would
// change the last bits of the local pose.
void Body::movePosition(const Vec3& position)
{
    Transform& t = transform();
    if (t.position() != position) t.setPosition(position);
    if (proxy_) proxy_->expectP = t.localPosition;
}

void Body::moveRotation(const Quat& rotation)
{
    Transform& t = transform();
    if (t.rotation() != rotation) t.setRotation(rotation);
    if (proxy_) proxy_->expectQ = t.localRotation;
}

void Body::moveToOwnPose()
{
    if (!proxy_) return;
    proxy_->expectP = transform().localPosition;
    proxy_->expectQ = transform().localRotation;
}

// ---- Settings ----------------------------------------------------------------------------------

PhysicsSettings PhysicsSettings::read(const Json& sceneSettings, const Report& report)
{
    PhysicsSettings s;
    if (!sceneSettings.is_object()) return s;
    auto section = sceneSettings.find("physics");
    if (section == sceneSettings.end()) return s;
    const Json& physics = *section;
    if (!physics.is_object()) {
        report("/settings/physics", "expected an object, got " + codec::jsonTypeName(physics));
        return s;
    }
    for (auto it = physics.begin(); it != physics.end(); ++it) {
        const std::string where = "/settings/physics/" + it.key();
        if (it.key() == "gravity") {
            Vec3 g;
            if (codec::readVec3(g, *it) && finiteVec(g)) s.gravity = g;
            else report(where, "expected three finite numbers [x, y, z], got " + jsonExcerpt(*it));
        } else if (it.key() == "castsHitTriggers") {
            if (it->is_boolean()) s.castsHitTriggers = it->get<bool>();
            else report(where, "expected a bool, got " + codec::jsonTypeName(*it));
        } else {
            report(where, "unknown physics setting (known: gravity, castsHitTriggers)");
        }
    }
    return s;
}

// ---- The world -----------------------------------------------------------------------------------

// A model's joints never touch their own character, nor one another: a fist in its own chest is no
// blow, and an animated limb must not shove its own body. Only joints stand on the joint layer, so
// other pairs pay one comparison.
struct OwnLimbsApart : btOverlapFilterCallback {
    static const GameObject* objectOf(const btBroadphaseProxy* p)
    {
        const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        if (!o || !o->getUserPointer()) return nullptr;
        if (o->getUserIndex() == kTagCollider) return &static_cast<const ColliderProxy*>(o->getUserPointer())->comp->gameObject();
        if (o->getUserIndex() == kTagBody) return &static_cast<const BodyProxy*>(o->getUserPointer())->comp->gameObject();
        return nullptr;
    }
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
    {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        // Two solids neither of which is dynamic push nothing and report nothing: an animated limb
        // brushing a wall would cost a narrow phase every step for no event.
        const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (o0 && o1 && o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject() && o0->hasContactResponse() &&
            o1->hasContactResponse())
            return false;
        // The triggers of one body move as one: a car's bumper never enters its own doors.
        if (o0 && o1 && o0->getUserIndex() == kTagCollider && o1->getUserIndex() == kTagCollider) {
            const BodyProxy* b0 = static_cast<const ColliderProxy*>(o0->getUserPointer())->body;
            if (b0 && b0 == static_cast<const ColliderProxy*>(o1->getUserPointer())->body) return false;
        }
        const GameObject* a = objectOf(p0);
        const GameObject* b = objectOf(p1);
        if (!a || !b || (a->layer() != kIgnoreRaycastLayer && b->layer() != kIgnoreRaycastLayer)) return true;
        const Model* m = a->getComponentInParent<Model>();
        return !m || m != b->getComponentInParent<Model>();
    }
};
namespace touch {

// A sphere or a capsule: the points within `radius` of a segment.
struct Round {
    btVector3 a, b;
    btScalar radius;
};

bool asRound(const btCollisionShape& s, const btTransform& t, Round& out)
{
    if (s.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        out = {t.getOrigin(), t.getOrigin(), static_cast<const btSphereShape&>(s).getRadius()};
        return true;
    }
    if (s.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        const auto& c = static_cast<const btCapsuleShape&>(s);
        const btVector3 half = t.getBasis().getColumn(c.getUpAxis()) * c.getHalfHeight();
        out = {t.getOrigin() - half, t.getOrigin() + half, c.getRadius()};
        return true;
    }
    return false;
}

btScalar clamp01(btScalar v) { return v < 0 ? btScalar(0) : (v > 1 ? btScalar(1) : v); }

// The distance between two segments (closest points by their parameters, clamped to both).
btScalar segmentDistance(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2)
{
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    btScalar s = 0, t = 0;
    if (a <= SIMD_EPSILON && e <= SIMD_EPSILON) return r.length();
    if (a <= SIMD_EPSILON) {
        t = clamp01(f / e);
    } else {
        const btScalar c = d1.dot(r);
        if (e <= SIMD_EPSILON) {
            s = clamp01(-c / a);
        } else {
            const btScalar b = d1.dot(d2), denom = a * e - b * b;
            s = denom > SIMD_EPSILON ? clamp01((b * f - c * e) / denom) : 0;
            t = (b * s + f) / e;
            if (t < 0) t = 0, s = clamp01(-c / a);
            else if (t > 1) t = 1, s = clamp01((b - c) / a);
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length();
}

// How far a point (in the box's axes) lies outside the box; 0 inside.
btScalar outside(const btVector3& p, const btVector3& half)
{
    btVector3 d(0, 0, 0);
    for (int i = 0; i < 3; ++i) d[i] = std::max(std::abs(p[i]) - half[i], btScalar(0));
    return d.length();
}

// How far apart two boxes' cores are along the axes that can part them (their faces' normals and
// the crossings of their edges): below 0 exactly when the cores overlap, and never more than their
// distance. It stops at the first axis that parts them by `enough`.
btScalar boxGap(const btBoxShape& ba, const btTransform& ta, const btBoxShape& bb, const btTransform& tb, btScalar enough)
{
    const btVector3 ha = ba.getHalfExtentsWithoutMargin(), hb = bb.getHalfExtentsWithoutMargin();
    const btMatrix3x3& ma = ta.getBasis();
    const btMatrix3x3& mb = tb.getBasis();
    const btVector3 between = tb.getOrigin() - ta.getOrigin();
    btScalar gap = -BT_LARGE_FLOAT;
    auto along = [&](btVector3 axis) {
        const btScalar length = axis.length();
        if (length < btScalar(1e-6)) return false;
        axis /= length;
        btScalar extent = 0;
        for (int k = 0; k < 3; ++k)
            extent += ha[k] * std::abs(axis.dot(ma.getColumn(k))) + hb[k] * std::abs(axis.dot(mb.getColumn(k)));
        gap = std::max(gap, std::abs(between.dot(axis)) - extent);
        return gap >= enough;
    };
    for (int i = 0; i < 3; ++i)
        if (along(ma.getColumn(i)) || along(mb.getColumn(i))) return gap;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (along(ma.getColumn(i).cross(mb.getColumn(j)))) return gap;
    return gap;
}

// The distance from a segment (in the box's axes) to the box, 0 where they meet. The distance to a
// convex shape is convex along a line, so a golden-section search finds its least value.
btScalar segmentBoxDistance(const btVector3& a, const btVector3& b, const btVector3& half)
{
    auto at = [&](btScalar t) { return outside(a + (b - a) * t, half); };
    btScalar best = std::min(at(0), at(1));
    if (best == 0) return 0;
    const btScalar golden = btScalar(0.6180339887);
    btScalar lo = 0, hi = 1;
    btScalar x1 = hi - golden * (hi - lo), x2 = lo + golden * (hi - lo);
    btScalar f1 = at(x1), f2 = at(x2);
    for (int i = 0; i < 32 && f1 > 0 && f2 > 0; ++i) {
        if (f1 < f2) {
            hi = x2, x2 = x1, f2 = f1;
            x1 = hi - golden * (hi - lo), f1 = at(x1);
        } else {
            lo = x1, x1 = x2, f1 = f2;
            x2 = lo + golden * (hi - lo), f2 = at(x2);
        }
    }
    return std::min({best, f1, f2});
}

// The distance from a sphere or a capsule to a box, a sphere or a capsule as Bullet shapes them (a
// box is its core with the margin round it), below 0 when they overlap; false for another shape.
bool roundDistance(const Round& r, const btCollisionShape& s, const btTransform& t, btScalar& out)
{
    if (s.getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const auto& box = static_cast<const btBoxShape&>(s);
        const btTransform inv = t.inverse();
        out = segmentBoxDistance(inv(r.a), inv(r.b), box.getHalfExtentsWithoutMargin()) - box.getMargin() - r.radius;
        return true;
    }
    Round other;
    if (!asRound(s, t, other)) return false;
    out = segmentDistance(r.a, r.b, other.a, other.b) - r.radius - other.radius;
    return true;
}

// Whether a trigger pair's shapes (boxes, spheres, capsules) lie within `reach` of each other, as
// Bullet shapes them: a box is its core, shrunk by the margin, with the margin round it. `depth`
// is their distance, or below 0 when they overlap. -1 when only the general search can tell (two
// boxes near each other's edges, another kind of shape).
int touching(const btConvexShape& sa, const btTransform& ta, const btConvexShape& sb, const btTransform& tb, btScalar reach,
             btScalar& depth)
{
    Round r;
    if (asRound(sa, ta, r)) return roundDistance(r, sb, tb, depth) ? depth < reach : -1;
    if (asRound(sb, tb, r)) return roundDistance(r, sa, ta, depth) ? depth < reach : -1;
    if (sa.getShapeType() == BOX_SHAPE_PROXYTYPE && sb.getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const auto& ba = static_cast<const btBoxShape&>(sa);
        const auto& bb = static_cast<const btBoxShape&>(sb);
        const btScalar margins = sa.getMargin() + sb.getMargin();
        depth = -margins;
        // One core's centre inside the other: the cores overlap (a car's zone in a street's).
        if (outside(ta.invXform(tb.getOrigin()), ba.getHalfExtentsWithoutMargin()) == 0 ||
            outside(tb.invXform(ta.getOrigin()), bb.getHalfExtentsWithoutMargin()) == 0)
            return 1;
        const btScalar gap = boxGap(ba, ta, bb, tb, margins + reach);
        if (gap < 0) return 1;
        if (gap - margins >= reach) return 0;
    }
    return -1;
}

// Whether a sphere of `radius` swept from `from` to `to` can come within `reach` of the shape: false
// only when it surely cannot, so that a sweep need not be worked out.
bool sweepCanReach(const btVector3& from, const btVector3& to, btScalar radius, const btCollisionShape& shape, const btTransform& t,
                   btScalar reach)
{
    if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        for (int i = 0; i < compound.getNumChildShapes(); ++i)
            if (sweepCanReach(from, to, radius, *compound.getChildShape(i), t * compound.getChildTransform(i), reach)) return true;
        return false;
    }
    if (shape.getShapeType() == EMPTY_SHAPE_PROXYTYPE) return false;
    btScalar d = 0;
    return !roundDistance(Round{from, to, radius}, shape, t, d) || d < reach;
}

} // namespace touch

// A trigger only asks whether two shapes touch, never how deep: a capsule standing inside a zone would
// otherwise cost a penetration-depth search every step. The distance is worked out in closed form
// where it can be (GJK on the shapes' cores otherwise), the margins taken off; they touch within the
// manifold's breaking threshold, as solids do, and the manifold holds one point while they touch.
class TriggerTouch : public btActivatingCollisionAlgorithm {
public:
    TriggerTouch(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                 const btCollisionObjectWrapper* b)
        : btActivatingCollisionAlgorithm(ci, a, b)
    {
    }
    ~TriggerTouch() override
    {
        if (manifold_) m_dispatcher->releaseManifold(manifold_);
    }

    void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, const btDispatcherInfo&,
                          btManifoldResult* out) override
    {
        if (!manifold_) manifold_ = m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
        out->setPersistentManifold(manifold_);
        manifold_->clearManifold();
        const auto* sa = static_cast<const btConvexShape*>(a->getCollisionShape());
        const auto* sb = static_cast<const btConvexShape*>(b->getCollisionShape());
        const btTransform& ta = a->getWorldTransform();
        const btTransform& tb = b->getWorldTransform();
        const btScalar reach = manifold_->getContactBreakingThreshold();
        btScalar d = 0;
        int known = touch::touching(*sa, ta, *sb, tb, reach, d);
        if (known < 0) {
            // By GJK on the cores, the margins taken off.
            btGjkEpaSolver2::sResults r;
            const btScalar margins = sa->getMargin() + sb->getMargin();
            d = btGjkEpaSolver2::Distance(sa, ta, sb, tb, tb.getOrigin() - ta.getOrigin(), r) ? r.distance - margins : -margins;
            known = d < reach;
        }
        if (known) out->addContactPoint(btVector3(0, 1, 0), (ta.getOrigin() + tb.getOrigin()) * 0.5f, d);
    }
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override
    {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override
    {
        if (manifold_) manifolds.push_back(manifold_);
    }

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                                                       const btCollisionObjectWrapper* b) override
        {
            void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TriggerTouch));
            return new (mem) TriggerTouch(ci, a, b);
        }
    };

private:
    btPersistentManifold* manifold_ = nullptr;
};

// Bullet's own algorithms, but for the pairs a trigger takes part in.
class Dispatcher : public btCollisionDispatcher {
public:
    explicit Dispatcher(btDefaultCollisionConfiguration& config) : btCollisionDispatcher(&config) {}
    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                        btPersistentManifold* shared, ebtDispatcherQueryType type) override
    {
        if (type == BT_CONTACT_POINT_ALGORITHMS &&
            (!a->getCollisionObject()->hasContactResponse() || !b->getCollisionObject()->hasContactResponse()) &&
            a->getCollisionShape()->isConvex() && b->getCollisionShape()->isConvex()) {
            btCollisionAlgorithmConstructionInfo ci;
            ci.m_dispatcher1 = this;
            ci.m_manifold = shared;
            return triggerTouch_.CreateCollisionAlgorithm(ci, a, b);
        }
        return btCollisionDispatcher::findAlgorithm(a, b, shared, type);
    }

private:
    TriggerTouch::CreateFunc triggerTouch_;
};

namespace {
// A collision configuration is its table of algorithms and its pools of manifolds and algorithms,
// no state of a world's own: one serves every world of the run instead of one more per level.
btDefaultCollisionConfiguration& collisionConfiguration()
{
    static btDefaultCollisionConfiguration config;
    return config;
}
} // namespace

struct PhysicsWorld::Impl {
    App& app;
    PhysicsWorld* owner;
    PhysicsSettings settings;
    btDefaultCollisionConfiguration& config = collisionConfiguration();
    Dispatcher dispatcher{config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    OwnLimbsApart ownLimbsApart;

    // Declared after the Bullet world and so destroyed before it, which is why ~PhysicsWorld takes
    // the Bullet objects out of the world first.
    std::vector<std::unique_ptr<BodyProxy>> bodies;
    std::vector<std::unique_ptr<ColliderProxy>> colliders;
    std::vector<std::unique_ptr<JointProxy>> joints;
    // Removed proxies stay until the pairs that point at them are gone.
    std::vector<std::unique_ptr<ColliderProxy>> graveyard;
    std::vector<std::unique_ptr<BodyProxy>> bodyGraveyard;
    std::vector<BodyProxy*> dirtyBodies;
    std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
    bool pending = false;            // something was added or changed since the last sync
    // Starts at 1 because 0 marks a removed collider.
    std::uint32_t nextId = 1;
    std::uint64_t stepNo = 0;

    std::vector<Pair> pairs;
    std::unordered_map<std::uint64_t, std::uint32_t> pairIndex;
    std::vector<std::unordered_map<std::uint64_t, std::uint32_t>::node_type> spareIndexNodes;
    std::size_t deadPairs = 0;
    // What a sphere cast's start overlaps, of the objects it asked about.
    std::vector<const ColliderProxy*> castStartOverlaps;
    std::vector<const btCollisionObject*> castAsked;

    Impl(App& a, const PhysicsSettings& s, PhysicsWorld* o) : app(a), owner(o), settings(s)
    {
        // Gravity, forces and drag are ours; Bullet resolves contacts and integrates positions.
        world.setGravity(btVector3(0, 0, 0));
        world.setForceUpdateAllAabbs(false);
        world.getPairCache()->setOverlapFilterCallback(&ownLimbsApart);
        gContactAddedCallback = &combineMaterials;
    }

    // Bullet multiplies the two sides' values; ours are the means, taken per collider so that the
    // parts of one body may differ.
    static bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1)
    {
        const ColliderProxy* a = colliderOf(w0->getCollisionObject(), index0);
        const ColliderProxy* b = colliderOf(w1->getCollisionObject(), index1);
        if (!a || !b) return false;
        auto friction = [](const ColliderProxy& c) {
            float f = c.comp->friction;
            return std::isfinite(f) ? std::max(0.0f, f) : Collider::kDefaultFriction;
        };
        auto bounce = [](const ColliderProxy& c) {
            float r = c.comp->bounciness;
            return std::isfinite(r) ? std::clamp(r, 0.0f, 1.0f) : Collider::kDefaultBounciness;
        };
        cp.m_combinedFriction = 0.5f * (friction(*a) + friction(*b));
        cp.m_combinedRestitution = 0.5f * (bounce(*a) + bounce(*b));
        return true;
    }

    // ---- Ownership and shapes ----

    BodyProxy* findOwner(const Collider& c) const
    {
        // Searches the collider's own object first and then upwards, so the nearest body wins. A
        // body that is disabled, in another world or being destroyed is passed over, and the
        // collider can go to one higher up.
        for (const GameObject* o = &c.gameObject(); o; o = o->parent())
            for (const auto& comp : o->components())
                if (auto* b = dynamic_cast<Body*>(comp.get()); b && b->proxy_ && b->world_ == owner && !b->isDestroyed()) return b->proxy_;
        return nullptr;
    }

    // Shape parameters from the component's fields and its object's scale; None when unusable.
    static void desiredShape(const Collider& c, const Vec3& scale, ShapeKind& kind, Vec3& dims)
    {
        // A mirrored object has a negative scale; the absolute value keeps the sizes positive.
        Vec3 s = glm::abs(scale);
        kind = ShapeKind::None;
        dims = Vec3(0.0f);
        switch (c.shape()) {
        case Collider::Shape::Box: {
            // Bullet takes half extents: a side of 2 under a scale of 3 gives 2 × 3 × 0.5 = 3.
            dims = static_cast<const BoxCollider&>(c).size * s * 0.5f;
            if (finiteVec(dims) && dims.x > 0 && dims.y > 0 && dims.z > 0) kind = ShapeKind::Box;
            break;
        }
        case Collider::Shape::Sphere: {
            // A sphere cannot be stretched, so the largest scale is used and the sphere covers the
            // object along every axis.
            float r = static_cast<const SphereCollider&>(c).radius * std::max({s.x, s.y, s.z});
            dims = Vec3(r, 0, 0);
            if (std::isfinite(r) && r > 0) kind = ShapeKind::Sphere;
            break;
        }
        case Collider::Shape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            int axis = std::clamp(cap.direction, 0, 2);
            float along = s[axis];
            // The two axes across the capsule, found by counting on from its own: for axis 1 these
            // are 2 and 0. The larger scale sets the radius.
            float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            float r = cap.radius * across;
            // Half the length of the straight part, with the caps taken off. Height 2 and radius
            // 0.5 leave 1 - 0.5 = 0.5; height 0.8 would leave -0.1, which becomes 0, so the
            // capsule turns into a sphere of radius 0.5.
            float half = std::max(0.0f, cap.height * along * 0.5f - r);
            dims = Vec3(r, half, static_cast<float>(axis));
            if (std::isfinite(r) && std::isfinite(half) && r > 0 && cap.height > 0) kind = ShapeKind::Capsule;
            break;
        }
        }
    }

    static std::unique_ptr<btCollisionShape> makeShape(ShapeKind kind, const Vec3& d)
    {
        switch (kind) {
        case ShapeKind::Box: {
            auto box = std::make_unique<btBoxShape>(bt(d));
            // The margin lies inside the box and rounds its edges; thin boxes need a thinner one.
            box->setMargin(std::min(0.04f, 0.2f * std::min({d.x, d.y, d.z})));
            return box;
        }
        case ShapeKind::Sphere: return std::make_unique<btSphereShape>(d.x);
        case ShapeKind::Capsule: {
            // Bullet's capsule height is the distance between the centres of its caps, not end to
            // end, so it is twice the half cylinder stored in dims.
            float h = 2.0f * d.y;
            int axis = static_cast<int>(d.z);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(d.x, h);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(d.x, h);
            return std::make_unique<btCapsuleShape>(d.x, h);
        }
        case ShapeKind::None: break;
        }
        return nullptr;
    }

    static void colliderWorld(const ColliderProxy& c, const Pose& pose, Vec3& p, Quat& q)
    {
        // The centre is scaled before it is rotated, because it is given in the object's own
        // space. It is read from the component and not from the proxy's copy, so it is current
        // even when the copy is not.
        p = pose.p + pose.q * (c.comp->center * pose.s);
        q = pose.q;
    }

    // Takes the collider's own object out of Bullet and undoes the skipping on both sides, since
    // each object keeps its own list. It has to run while both objects still exist. The object
    // itself is kept for place to reuse, and a second call changes nothing.
    void detachObject(ColliderProxy& c)
    {
        if (c.objectInWorld) world.removeCollisionObject(c.object.get());
        c.objectInWorld = false;
        if (c.skips) {
            c.object->setIgnoreCollisionCheck(c.skips, false);
            c.skips->setIgnoreCollisionCheck(c.object.get(), false);
            c.skips = nullptr;
        }
    }

    // Drops the collider from the body's members only. detachFromBody must come before it, because
    // that one still needs c.body to reach the solids.
    static void leaveBody(ColliderProxy& c)
    {
        if (!c.body) return;
        auto& m = c.body->members;
        m.erase(std::remove(m.begin(), m.end(), &c), m.end());
        c.body = nullptr;
    }

    // Takes a solid part out of its body's list but leaves c.body set, which place depends on. The
    // body's Bullet shape still contains the part until the rebuild that markDirty asks for.
    void detachFromBody(ColliderProxy& c)
    {
        if (c.inBody && c.body) {
            auto& v = c.body->solids;
            v.erase(std::remove(v.begin(), v.end(), &c), v.end());
            markDirty(*c.body);
        }
        c.inBody = false;
        c.childIndex = -1;
    }

    // Places a collider after a change of owner, shape or trigger flag.
    void place(ColliderProxy& c, const Pose& pose)
    {
        if (c.objectInWorld && !c.body) wakeAround(*c.object);
        detachObject(c);
        detachFromBody(c);
        c.pose = pose;
        if (!c.shape) return;
        Vec3 p;
        Quat q;
        colliderWorld(c, pose, p, q);
        if (c.body && !c.trigger) {
            c.inBody = true;
            c.body->solids.push_back(&c);
            markDirty(*c.body);
            relativeToBody(c, p, q);
            return;
        }
        if (!c.object) {
            c.object = std::make_unique<btCollisionObject>();
            c.object->setUserIndex(kTagCollider);
            c.object->setUserPointer(&c);
        }
        c.object->setCollisionShape(c.shape.get());
        c.object->setWorldTransform(bt(p, q));
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        flags |= c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        c.object->setCollisionFlags(flags);
        if (c.body) {
            c.object->forceActivationState(DISABLE_DEACTIVATION);
            world.addCollisionObject(c.object.get(), kMovingGroup, kStaticGroup | kMovingGroup);
            if (c.body->rb) {
                c.skips = c.body->rb.get();
                c.object->setIgnoreCollisionCheck(c.skips, true);
                c.skips->setIgnoreCollisionCheck(c.object.get(), true);
            }
        } else {
            c.object->forceActivationState(ISLAND_SLEEPING);
            world.addCollisionObject(c.object.get(), kStaticGroup, kMovingGroup);
            wakeAround(*c.object);
        }
        c.objectInWorld = true;
    }

    // Bodies asleep where a static collider appears, grows or leaves would never hear of it.
    void wakeAround(const btCollisionObject& o)
    {
        const btBroadphaseProxy* h = o.getBroadphaseHandle();
        if (!h) return;
        struct Waker : btBroadphaseAabbCallback {
            bool process(const btBroadphaseProxy* proxy) override
            {
                auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (other->getUserIndex() == kTagBody && !other->isStaticOrKinematicObject() && !other->isActive()) other->activate();
                return true;
            }
        } waker;
        broadphase.aabbTest(h->m_aabbMin, h->m_aabbMax, waker);
    }

    void relativeToBody(ColliderProxy& c, const Vec3& p, const Quat& q)
    {
        // Expresses a world pose in the body's frame. The body's scale is left out, because Bullet
        // poses have none and the part's size and offset already include it.
        Pose bp = worldPose(c.body->comp->gameObject());
        Quat inv = glm::inverse(bp.q);
        c.relP = inv * (p - bp.p);
        c.relQ = glm::normalize(inv * q);
    }

    // Brings one collider up to date with its component; true when its Bullet object moved.
    void syncCollider(ColliderProxy& c, bool poses)
    {
        Collider& comp = *c.comp;
        GameObject& obj = *c.gameObject;
        bool replace = !c.resolved;
        if (!c.resolved || c.parentSeen != obj.parent()) {
            BodyProxy* found = findOwner(comp);
            // A new owner: the collider's pairs are forgotten.
            if (found != c.body && (c.objectInWorld || c.inBody)) c.id = nextId++;
            if (found != c.body) {
                replace = true;
                detachObject(c);
                detachFromBody(c);
                leaveBody(c);
                c.body = found;
                if (found) found->members.push_back(&c);
            }
            c.resolved = true;
            c.parentSeen = obj.parent();
        }
        if (!poses && !replace) return;
        Pose pose = worldPose(obj);
        if (poses && c.body && &obj == &c.body->comp->gameObject()) {
            c.body->stepPose = pose;
            c.body->stepPoseAt = stepNo;
        }
        ShapeKind kind;
        Vec3 dims;
        desiredShape(comp, pose.s, kind, dims);
        if (comp.isTrigger != c.trigger) {
            c.trigger = comp.isTrigger;
            replace = true;
        }
        if (kind != c.kind || dims != c.dims || !finiteVec(pose.p)) {
            c.kind = finiteVec(pose.p) ? kind : ShapeKind::None;
            c.dims = dims;
            // A body may still be built on the old shape until it is rebuilt below.
            if (c.shape) retiredShapes.push_back(std::move(c.shape));
            c.shape = makeShape(c.kind, c.dims);
            replace = true;
        }
        if (replace) {
            c.center = comp.center;
            place(c, pose);
            return;
        }
        const bool centerChanged = comp.center != c.center;
        if (pose == c.pose && !centerChanged) return;
        c.pose = pose;
        c.center = comp.center;
        Vec3 p;
        Quat q;
        colliderWorld(c, pose, p, q);
        if (c.objectInWorld) {
            // Objects that move with a body are refreshed by the step itself.
            if (!c.body) wakeAround(*c.object);
            c.object->setWorldTransform(bt(p, q));
            if (!c.body) {
                world.updateSingleAabb(c.object.get());
                wakeAround(*c.object);
            }
        } else if (c.inBody && c.body) {
            // On the body's own object it moves with the body; only a new centre changes the shape.
            if (&obj == &c.body->comp->gameObject() && !centerChanged) return;
            Vec3 oldP = c.relP;
            Quat oldQ = c.relQ;
            relativeToBody(c, p, q);
            // Only a move relative to the body changes the body's shape.
            if (glm::length(c.relP - oldP) > 1e-5f || std::abs(glm::dot(c.relQ, oldQ)) < 1.0f - 1e-6f) {
                if (c.body->compound && c.childIndex >= 0) {
                    c.body->compound->updateChildTransform(c.childIndex, bt(c.relP, c.relQ), true);
                    c.body->rb->activate();
                    if (c.body->inWorld) world.updateSingleAabb(c.body->rb.get());
                } else {
                    markDirty(*c.body);
                }
            }
        }
    }

    void rebuildBody(BodyProxy& b)
    {
        Body& comp = *b.comp;
        btRigidBody& rb = *b.rb;
        if (b.inWorld) world.removeRigidBody(&rb);
        b.inWorld = false;

        std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
        btCollisionShape* shape = &b.empty;
        b.directShape = false;
        if (b.solids.size() == 1 && &b.solids[0]->comp->gameObject() == &comp.gameObject() &&
            b.solids[0]->center == Vec3(0.0f)) {
            shape = b.solids[0]->shape.get();
            b.solids[0]->childIndex = 0;
            b.directShape = true;
        } else if (!b.solids.empty()) {
            b.compound = std::make_unique<btCompoundShape>(b.solids.size() > 8, static_cast<int>(b.solids.size()));
            for (std::size_t i = 0; i < b.solids.size(); ++i) {
                ColliderProxy& c = *b.solids[i];
                Vec3 p;
                Quat q;
                colliderWorld(c, worldPose(c.comp->gameObject()), p, q);
                relativeToBody(c, p, q);
                b.compound->addChildShape(bt(c.relP, c.relQ), c.shape.get());
                c.childIndex = static_cast<int>(i);
            }
            shape = b.compound.get();
        }
        rb.setCollisionShape(shape);

        const bool wasDynamic = b.built && !b.kinematic;
        b.kinematic = comp.kinematic || !(comp.mass > 0) || !std::isfinite(comp.mass);
        b.built = true;
        if (wasDynamic && b.kinematic && comp.velocity == b.writtenVel && comp.angularVelocity == b.writtenAngVel) {
            // The speed the step gave it is not the game's: made dynamic again, it starts at rest.
            comp.velocity = comp.angularVelocity = Vec3(0.0f);
            b.writtenVel = b.writtenAngVel = Vec3(0.0f);
        }
        b.mass = comp.mass;
        b.freezeRotation = comp.freezeRotation;
        int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                                               btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        // Materials matter only where a dynamic body takes part.
        if (!b.kinematic) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (b.kinematic) {
            rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb.setMassProps(0.0f, btVector3(0, 0, 0));
            rb.forceActivationState(DISABLE_DEACTIVATION);
            b.hasKinematicFrom = false;
        } else {
            rb.setCollisionFlags(flags);
            btVector3 inertia(0, 0, 0);
            if (shape == &b.empty) {
                float i = 0.1f * comp.mass;   // a ball of radius 0.5
                inertia = btVector3(i, i, i);
            } else {
                shape->calculateLocalInertia(comp.mass, inertia);
            }
            rb.setMassProps(comp.mass, inertia);
            rb.forceActivationState(ACTIVE_TAG);
            rb.setDeactivationTime(0);
            // Sleep only when nearly still, so that slow bodies (a coasting car) keep moving.
            rb.setSleepingThresholds(0.1f, 0.1f);
        }
        rb.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
        rb.updateInertiaTensor();
        rb.setDamping(0, 0);
        int mask = b.solids.empty() ? 0 : (kStaticGroup | kMovingGroup);
        world.addRigidBody(&rb, kMovingGroup, mask);
        // A kinematic body with nothing solid (a limb with only a trigger) meets nothing: asleep,
        // Bullet leaves its bounds alone every step.
        if (b.kinematic && b.solids.empty()) rb.forceActivationState(ISLAND_SLEEPING);
        rb.setGravity(btVector3(0, 0, 0));
        b.inWorld = true;
        b.dirty = false;
        // Joints hold the same btRigidBody across a rebuild and stay as they are.
    }

    // A constraint refers to both Bullet bodies, so it has to leave the world before either of
    // them does. Clearing a and b makes the next syncJoint consider the joint again.
    void dropJoint(JointProxy& j)
    {
        if (j.constraint) world.removeConstraint(j.constraint.get());
        j.constraint.reset();
        j.a = j.b = nullptr;
    }

    void syncJoint(JointProxy& j)
    {
        Joint& comp = *j.comp;
        // The body must be on the joint's own object; bodies further up are not considered.
        Body* own = comp.gameObject().getComponent<Body>();
        BodyProxy* a = own ? own->proxy_ : nullptr;
        Body* other = comp.connectedBody.get();
        BodyProxy* b = other && !other->isDestroyed() ? other->proxy_ : nullptr;
        if (other && !b) a = nullptr;   // the partner is not in the world: wait for it
        // Only the two bodies are compared, so anchor, axis and limits take effect when the
        // constraint is built and not while it stands.
        if (j.constraint && j.a == a && j.b == b) return;
        dropJoint(j);
        // The joint stays without a constraint and is looked at again by each later sync. A body
        // cannot be joined to itself.
        if (!a || !a->rb || !a->inWorld || (b && (!b->rb || !b->inWorld)) || a == b) return;
        Pose pa = worldPose(comp.gameObject());
        Vec3 anchorWorld = pa.p + pa.q * (comp.anchor * pa.s);
        Vec3 ax = glm::length(comp.axis) > 1e-6f ? glm::normalize(comp.axis) : Vec3(1, 0, 0);
        // A cone-twist constraint twists about the x axis of its frame, so this rotation turns x
        // onto the joint's axis.
        Quat twist(Vec3(1, 0, 0), ax);
        btTransform frameA = bt(comp.anchor * pa.s, twist);
        Quat worldFrame = pa.q * twist;
        float swing = glm::radians(std::clamp(comp.swingLimit, 0.0f, 180.0f));
        float twistSpan = glm::radians(std::clamp(comp.twistLimit, 0.0f, 180.0f));
        std::unique_ptr<btConeTwistConstraint> cons;
        if (b) {
            Pose pb = worldPose(other->gameObject());
            Quat inv = glm::inverse(pb.q);
            // The second frame is derived from the first in world space, so both coincide now and
            // the pose at this moment becomes the one the limits are measured from.
            btTransform frameB = bt(inv * (anchorWorld - pb.p), glm::normalize(inv * worldFrame));
            cons = std::make_unique<btConeTwistConstraint>(*a->rb, *b->rb, frameA, frameB);
        } else {
            cons = std::make_unique<btConeTwistConstraint>(*a->rb, frameA);
        }
        cons->setLimit(swing, swing, twistSpan);
        // The true argument turns off collisions between the two joined bodies, whose shapes often
        // overlap at the joint.
        world.addConstraint(cons.get(), true);
        j.constraint = std::move(cons);
        j.a = a;
        j.b = b;
    }

    // ---- Sync before a step or a cast ----

    void markDirty(BodyProxy& b)
    {
        // The flag keeps a body in the list once, however many of its colliders change in a sync.
        if (b.dirty) return;
        b.dirty = true;
        dirtyBodies.push_back(&b);
    }

    // A step reads every collider's proxy, component and object, scattered over the heap. Reading
    // a chunk of them in a tight loop first lets the processor fetch many at once instead of
    // waiting on each in turn inside the branchy sync.
    static constexpr std::size_t kWarmChunk = 64;
    void warmColliders(std::size_t from)
    {
        const std::size_t to = std::min(colliders.size(), from + kWarmChunk);
        unsigned touched = 0;
        for (std::size_t k = from; k < to; ++k) {
            const ColliderProxy& c = *colliders[k];
            touched += c.comp->isDestroyed() + c.gameObject->isDestroyed() + (c.gameObject->parent() != nullptr);
        }
        warmSink_ += touched;
    }
    unsigned warmSink_ = 0;   // keeps the warming reads from being optimised away

    static bool dying(const Component& c) { return c.isDestroyed() || c.gameObject().isDestroyed(); }

    // `poses`: a physics step's full sync, which also drops what is being destroyed and follows
    // every move; otherwise (a cast) only what was added or changed since is brought in.
    void sync(bool poses)
    {
        // Several casts in a row therefore pay for one sync at most, until something is added or
        // removed.
        if (!poses && !pending) return;
        // Bodies come before colliders, because removing a body sends its colliders looking for a
        // new owner, which the second loop then does.
        for (std::size_t i = 0; i < bodies.size();) {
            BodyProxy& b = *bodies[i];
            Body& comp = *b.comp;
            if (poses && dying(comp)) {
                removeBody(comp);   // the last one moves into slot i
                continue;
            }
            bool kin = comp.kinematic || !(comp.mass > 0) || !std::isfinite(comp.mass);
            if (!b.inWorld || kin != b.kinematic || comp.freezeRotation != b.freezeRotation || (!kin && comp.mass != b.mass))
                markDirty(b);
            ++i;
        }
        for (std::size_t i = 0; i < colliders.size();) {
            if (i % kWarmChunk == 0) warmColliders(i);
            ColliderProxy& c = *colliders[i];
            if (poses && (c.comp->isDestroyed() || c.gameObject->isDestroyed())) {
                // The last collider takes over slot i, so the index is not advanced; otherwise
                // that one would be missed in this step.
                removeCollider(*c.comp);
                continue;
            }
            syncCollider(c, poses);
            ++i;
        }
        // Rebuilding waits until every collider has been placed, so a body that gained or lost
        // several parts is built once, with its full list.
        for (BodyProxy* b : dirtyBodies) rebuildBody(*b);
        dirtyBodies.clear();
        // Bodies now point at the new shapes, so the replaced ones can be freed; doing it before
        // the rebuilds would leave bodies on freed shapes.
        retiredShapes.clear();
        // Joints come last because they need bodies that are already in the Bullet world.
        for (auto& j : joints) syncJoint(*j);
        pending = false;
    }

    // The nearest body above a body's object, which carries it along.
    BodyProxy* carrierOf(const BodyProxy& b) const
    {
        for (const GameObject* o = b.comp->gameObject().parent(); o; o = o->parent())
            for (const auto& comp : o->components())
                if (auto* up = dynamic_cast<Body*>(comp.get()); up && up->proxy_ && up->world_ == owner && !up->isDestroyed())
                    return up->proxy_;
        return nullptr;
    }

    void prepareBodies(float step)
    {
        // A kinematic body carried by another body waits until every body has been seen, so that it
        // goes with a teleported carrier as a teleport.
        carried.clear();
        for (auto& bp : bodies) {
            BodyProxy& b = *bp;
            if (!b.kinematic) {
                prepareDynamic(b, step);
                continue;
            }
            const Transform& t = b.comp->gameObject().transform();
            if (!b.hasKinematicFrom || t.localPosition != b.expectP || t.localRotation != b.expectQ) b.teleportStep = stepNo;
            if (t.parent()) carried.push_back(&b);
            else prepareKinematic(b, step);
        }
        for (BodyProxy* b : carried) prepareKinematic(*b, step);
    }
    std::vector<BodyProxy*> carried;

    void prepareKinematic(BodyProxy& b, float step)
    {
        Body& comp = *b.comp;
        btRigidBody& rb = *b.rb;
        const Transform& t = comp.gameObject().transform();
        comp.pendingForce_ = comp.pendingTorque_ = Vec3(0.0f);
        b.writtenVel = comp.velocity;
        b.writtenAngVel = comp.angularVelocity;
        const Vec3 own = finiteVec(comp.velocity) ? comp.velocity : Vec3(0.0f);
        Pose pose = b.stepPoseAt == stepNo ? b.stepPose : worldPose(comp.gameObject());
        if (!finiteVec(pose.p)) {
            b.stepVelocity = own;
            return;
        }
        bool teleport = b.teleportStep == stepNo;
        if (!teleport && t.parent())
            if (BodyProxy* up = carrierOf(b)) teleport = up->teleportStep == stepNo;
        if (teleport) {
            // Put there, not swept: Bullet sees no speed and pushes nothing on the way.
            rb.setWorldTransform(bt(pose.p, pose.q));
            rb.setInterpolationWorldTransform(rb.getWorldTransform());
            b.stepVelocity = own;
        } else {
            // Moved by the engine or carried: Bullet takes the speed from the two poses.
            rb.setInterpolationWorldTransform(bt(b.kinematicFrom.p, b.kinematicFrom.q));
            rb.setWorldTransform(bt(pose.p, pose.q));
            b.stepVelocity = pose.p == b.kinematicFrom.p ? own : (pose.p - b.kinematicFrom.p) / step;
        }
        b.kinematicFrom = pose;
        b.hasKinematicFrom = true;
        b.expectP = t.localPosition;
        b.expectQ = t.localRotation;
        b.written = pose;
    }

    void prepareDynamic(BodyProxy& b, float step)
    {
        const Vec3 g = settings.gravity;
        Body& comp = *b.comp;
        btRigidBody& rb = *b.rb;
        Pose pose = worldPose(comp.gameObject());
        if (pose != b.written && finiteVec(pose.p)) {
            // Moved by the game: the body goes where it was put.
            rb.setWorldTransform(bt(pose.p, pose.q));
            rb.setInterpolationWorldTransform(rb.getWorldTransform());
            b.written = pose;
            b.teleportStep = stepNo;
            rb.activate(true);
        }
        Vec3 v = comp.velocity;
        Vec3 w = comp.angularVelocity;
        bool pushed = comp.pendingForce_ != Vec3(0.0f) || comp.pendingTorque_ != Vec3(0.0f);
        if (v != b.writtenVel || w != b.writtenAngVel || pushed) rb.activate(true);
        if (!finiteVec(v)) v = Vec3(0.0f);
        if (!finiteVec(w)) w = Vec3(0.0f);
        if (rb.isActive()) {
            Vec3 a = comp.useGravity ? g : Vec3(0.0f);
            if (finiteVec(comp.pendingForce_)) a += comp.pendingForce_ / comp.mass;
            float drag = std::isfinite(comp.drag) ? std::max(0.0f, comp.drag) : 0.0f;
            float angularDrag = std::isfinite(comp.angularDrag) ? std::max(0.0f, comp.angularDrag) : 0.0f;
            v = (v + a * step) / (1.0f + drag * step);
            if (b.freezeRotation) {
                w = Vec3(0.0f);
            } else {
                if (finiteVec(comp.pendingTorque_) && comp.pendingTorque_ != Vec3(0.0f))
                    w += fromBt(rb.getInvInertiaTensorWorld() * bt(comp.pendingTorque_)) * step;
                w /= 1.0f + angularDrag * step;
            }
        }
        rb.setLinearVelocity(bt(v));
        rb.setAngularVelocity(bt(w));
        b.stepVelocity = v;
        comp.pendingForce_ = comp.pendingTorque_ = Vec3(0.0f);
    }

    void writeBack()
    {
        for (auto& bp : bodies) {
            BodyProxy& b = *bp;
            // A kinematic body is led by its transform, so Bullet has nothing to give back.
            if (b.kinematic) continue;
            Body& comp = *b.comp;
            btRigidBody& rb = *b.rb;
            // The transform of a sleeping body is left alone, which also spares the colliders
            // below it a new pose.
            if (rb.isActive()) {
                const btTransform& t = rb.getWorldTransform();
                Transform& tr = comp.gameObject().transform();
                tr.setPosition(fromBt(t.getOrigin()));
                // With rotation frozen the object's own rotation stays exactly as the game set it.
                if (!b.freezeRotation) tr.setRotation(fromBt(t.getRotation()));
                // Read back through the parents, not copied from Bullet, because conversion to
                // local values and back can change the last digits and prepareBodies compares
                // exactly.
                b.written = worldPose(comp.gameObject());
            }
            comp.velocity = fromBt(rb.getLinearVelocity());
            comp.angularVelocity = fromBt(rb.getAngularVelocity());
            b.writtenVel = comp.velocity;
            b.writtenAngVel = comp.angularVelocity;
        }
    }

    // ---- Contacts ----

    static ColliderProxy* colliderOf(const btCollisionObject* o, int index)
    {
        if (o->getUserIndex() == kTagCollider) return static_cast<ColliderProxy*>(o->getUserPointer());
        if (o->getUserIndex() != kTagBody) return nullptr;
        auto* b = static_cast<BodyProxy*>(o->getUserPointer());
        if (b->directShape) return b->solids.empty() ? nullptr : b->solids[0];
        if (index < 0 || index >= static_cast<int>(b->solids.size())) return nullptr;
        return b->solids[static_cast<std::size_t>(index)];
    }

    Pair* findPair(const ColliderProxy& a, const ColliderProxy& b)
    {
        // The pointer returned is good only until pairs grows or is compacted.
        auto it = pairIndex.find(pairKey(a.id, b.id));
        if (it == pairIndex.end()) return nullptr;
        Pair& p = pairs[it->second];
        return p.valid() ? &p : nullptr;
    }

    void notePoint(ColliderProxy* ca, ColliderProxy* cb, const btManifoldPoint& pt, bool swapped)
    {
        if (!ca || !cb || ca->id == 0 || cb->id == 0) return;
        if (ca->body && ca->body == cb->body) return;
        bool trigger = ca->trigger || cb->trigger;
        Pair* p = findPair(*ca, *cb);
        if (p && p->trigger != trigger) {
            // A contact that changes kind (a collider became a trigger) starts over, with no exit.
            killPair(*p);
            p = nullptr;
        }
        if (!p) {
            // A trigger counts from true overlap; a solid contact from the first point the solver uses.
            if (trigger && pt.getDistance() >= 0) return;
            std::uint64_t key = pairKey(ca->id, cb->id);
            indexPair(key, static_cast<std::uint32_t>(pairs.size()));
            Pair np;
            np.a = ca;
            np.b = cb;
            np.ida = ca->id;
            np.idb = cb->id;
            np.trigger = trigger;
            np.point = (fromBt(pt.getPositionWorldOnA()) + fromBt(pt.getPositionWorldOnB())) * 0.5f;
            np.normal = fromBt(pt.m_normalWorldOnB) * (swapped ? -1.0f : 1.0f);
            pairs.push_back(np);
            p = &pairs.back();
        }
        p->seen = stepNo;
    }

    void collectContacts()
    {
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            // Bullet keeps manifolds for objects whose bounds are near each other, so one without
            // points is no contact.
            if (points == 0) continue;
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            // Objects put into the world carry one of the two tags, so one that is not a
            // collider's can be read as a body's.
            bool simple0 = o0->getUserIndex() == kTagCollider || static_cast<BodyProxy*>(o0->getUserPointer())->directShape;
            bool simple1 = o1->getUserIndex() == kTagCollider || static_cast<BodyProxy*>(o1->getUserPointer())->directShape;
            if (simple0 && simple1) {
                // One pair of colliders: the deepest point speaks for it.
                int best = 0;
                for (int k = 1; k < points; ++k)
                    if (m->getContactPoint(k).getDistance() < m->getContactPoint(best).getDistance()) best = k;
                const btManifoldPoint& pt = m->getContactPoint(best);
                notePoint(colliderOf(o0, -1), colliderOf(o1, -1), pt, false);
                continue;
            }
            // A compound can touch with several colliders at once, so each point is assigned by
            // its child index. notePoint folds repeated points of one pair together, and the first
            // of them starts the pair.
            for (int k = 0; k < points; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                notePoint(colliderOf(o0, pt.m_index0), colliderOf(o1, pt.m_index1), pt, false);
            }
        }
    }

    static bool sleeping(const ColliderProxy& c)
    {
        // A collider without a Bullet object is not asleep, so its pairs may end.
        const btCollisionObject* o = c.btObject();
        return o && !o->isActive();
    }

    enum class EventKind { Enter, Stay, Exit, Collide };
    struct Event {
        EventKind kind;
        ColliderProxy* a;
        ColliderProxy* b;
        std::uint32_t ida, idb;
        Vec3 velA, velB;   // going into the step
        Vec3 point;
        Vec3 normal;     // towards a
    };
    // Filled completely before the first callback runs, because callbacks may add and remove
    // components and so change the lists it is built from.
    std::vector<Event> events;

    Vec3 velocityOf(const ColliderProxy& c) const { return c.body ? c.body->stepVelocity : Vec3(0.0f); }
    static Body* bodyOf(const ColliderProxy& c) { return c.body && c.body->alive ? c.body->comp : nullptr; }
    // What a contact names as the other side: the body's object, else the collider's own.
    static GameObject& objectOf(const ColliderProxy& c)
    {
        Body* b = bodyOf(c);
        return b ? b->gameObject() : c.comp->gameObject();
    }

    void buildEvents()
    {
        events.clear();
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            Pair& p = pairs[i];
            if (p.dead) continue;
            if (!p.valid()) {
                killPair(p);
                continue;
            }
            if (p.seen != stepNo) {
                if (sleeping(*p.a) && sleeping(*p.b)) {
                    p.seen = stepNo;
                } else {
                    if (p.trigger) events.push_back({EventKind::Exit, p.a, p.b, p.ida, p.idb, {}, {}, {}, {}});
                    killPair(p);
                    continue;
                }
            }
            if (p.trigger) {
                if (p.fresh) events.push_back({EventKind::Enter, p.a, p.b, p.ida, p.idb, {}, {}, {}, {}});
                events.push_back({EventKind::Stay, p.a, p.b, p.ida, p.idb, {}, {}, {}, {}});
            } else if (p.fresh) {
                bool anyDynamic = (p.a->body && p.a->body->dynamic()) || (p.b->body && p.b->body->dynamic());
                if (anyDynamic)
                    events.push_back({EventKind::Collide, p.a, p.b, p.ida, p.idb, velocityOf(*p.a), velocityOf(*p.b), p.point,
                                      p.normal});
            }
            p.fresh = false;
        }
    }

    void killPair(Pair& p)
    {
        if (p.dead) return;
        p.dead = true;
        ++deadPairs;
        auto it = pairIndex.find(pairKey(p.ida, p.idb));
        if (it != pairIndex.end() && &pairs[it->second] == &p) spareIndexNodes.push_back(pairIndex.extract(it));
    }

    // Contacts begin and end all the time: the index's nodes are kept and used again.
    void indexPair(std::uint64_t key, std::uint32_t at)
    {
        if (auto it = pairIndex.find(key); it != pairIndex.end()) {
            it->second = at;   // a pair of that key that is no longer valid
            return;
        }
        if (spareIndexNodes.empty()) {
            pairIndex[key] = at;
            return;
        }
        auto node = std::move(spareIndexNodes.back());
        spareIndexNodes.pop_back();
        node.key() = key;
        node.mapped() = at;
        pairIndex.insert(std::move(node));
    }

    void compactPairs()
    {
        bool graves = !graveyard.empty() || !bodyGraveyard.empty();
        if (graves)
            for (Pair& p : pairs)
                if (!p.dead && !p.valid()) killPair(p);
        if (graves || deadPairs * 2 > pairs.size() + 64) {
            pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [](const Pair& p) { return p.dead; }), pairs.end());
            // The live pairs keep their entries (a killed pair took its own with it), so moving
            // them along needs no new ones; a full rebuild only if that ever did not hold.
            bool whole = pairIndex.size() == pairs.size();
            for (std::size_t i = 0; whole && i < pairs.size(); ++i) {
                auto it = pairIndex.find(pairKey(pairs[i].ida, pairs[i].idb));
                if (it == pairIndex.end()) whole = false;
                else it->second = static_cast<std::uint32_t>(i);
            }
            if (!whole) {
                pairIndex.clear();
                for (std::size_t i = 0; i < pairs.size(); ++i) pairIndex[pairKey(pairs[i].ida, pairs[i].idb)] = static_cast<std::uint32_t>(i);
            }
            deadPairs = 0;
        }
        // No pair points at a removed proxy any more; a body built on a removed collider's shape
        // keeps that shape alive until it is rebuilt.
        if (dirtyBodies.empty()) {
            graveyard.clear();
            bodyGraveyard.clear();
        }
    }

    // Callbacks go to every component of the collider's object and, when it moves with a body on
    // another object, of that object too; never to inactive or dying objects.
    template <class F>
    void deliver(ColliderProxy& self, F&& call)
    {
        GameObject* own = &self.comp->gameObject();
        // Looked up before any callback runs, and left out for a collider without a body.
        GameObject* bodyObject = self.body && self.body->alive ? &self.body->comp->gameObject() : nullptr;
        deliverTo(own, call);
        if (bodyObject && bodyObject != own) deliverTo(bodyObject, call);
    }

    template <class F>
    static void deliverTo(GameObject* o, F& call)
    {
        // The count is fixed up front, so a component added by a callback does not get this event.
        // Access is by index because adding one may move the list.
        const std::size_t n = o->components().size();
        for (std::size_t i = 0; i < n; ++i) {
            // Checked again before each call, since the component called before may have
            // deactivated or destroyed the object.
            if (!o->activeInHierarchy() || o->isDestroyed()) return;
            Component* c = o->components()[i].get();
            if (!c->isDestroyed()) call(*c);
        }
    }

    void dispatchEvents()
    {
        for (const Event& e : events) {
            auto live = [&] { return e.a->id == e.ida && e.b->id == e.idb; };
            if (!live()) continue;
            Collider& ca = *e.a->comp;
            Collider& cb = *e.b->comp;
            switch (e.kind) {
            case EventKind::Enter:
                deliver(*e.a, [&](Component& c) { c.onTriggerEnter(cb); });
                if (live()) deliver(*e.b, [&](Component& c) { c.onTriggerEnter(ca); });
                break;
            case EventKind::Stay:
                deliver(*e.a, [&](Component& c) { c.onTriggerStay(cb); });
                if (live()) deliver(*e.b, [&](Component& c) { c.onTriggerStay(ca); });
                break;
            case EventKind::Exit:
                deliver(*e.a, [&](Component& c) { c.onTriggerExit(cb); });
                if (live()) deliver(*e.b, [&](Component& c) { c.onTriggerExit(ca); });
                break;
            case EventKind::Collide: {
                Collision toA{&cb, &objectOf(*e.b), bodyOf(*e.b), e.velB - e.velA, e.velA, e.velB, e.point, e.normal};
                Collision toB{&ca, &objectOf(*e.a), bodyOf(*e.a), e.velA - e.velB, e.velB, e.velA, e.point, -e.normal};
                deliver(*e.a, [&](Component& c) { c.onCollisionEnter(toA); });
                if (live()) deliver(*e.b, [&](Component& c) { c.onCollisionEnter(toB); });
                break;
            }
            }
        }
        events.clear();
    }

    // ---- Registration ----

    // Swap-removal keeps unregistering cheap when a whole scene goes.
    template <class P>
    static void takeOut(std::vector<std::unique_ptr<P>>& list, std::size_t index, std::vector<std::unique_ptr<P>>& grave)
    {
        // Removing index 1 of four moves the entry at 3 into slot 1 and corrects its stored index.
        // The order of the list is not kept, so loops that remove must look at the same slot
        // again.
        grave.push_back(std::move(list[index]));
        if (index + 1 != list.size()) {
            list[index] = std::move(list.back());
            list[index]->index = index;
        }
        list.pop_back();
    }

    void addCollider(Collider& c)
    {
        auto p = std::make_unique<ColliderProxy>();
        p->comp = &c;
        p->gameObject = &c.gameObject();
        // No Bullet object is made yet; the next sync finds the owner and places the collider.
        p->id = nextId++;
        p->index = colliders.size();
        c.proxy_ = p.get();
        colliders.push_back(std::move(p));
        pending = true;
    }

    void removeCollider(Collider& c)
    {
        ColliderProxy* p = c.proxy_;
        c.proxy_ = nullptr;
        c.world_ = nullptr;
        if (!p) return;
        // What rested on it falls.
        if (p->objectInWorld && !p->body) wakeAround(*p->object);
        detachObject(*p);
        detachFromBody(*p);
        leaveBody(*p);
        p->id = 0;
        takeOut(colliders, p->index, graveyard);
        pending = true;
    }

    void addBody(Body& b)
    {
        auto p = std::make_unique<BodyProxy>();
        p->comp = &b;
        p->index = bodies.size();
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &p->empty);
        p->rb = std::make_unique<btRigidBody>(info);
        p->rb->setUserIndex(kTagBody);
        p->rb->setUserPointer(p.get());
        p->written = worldPose(b.gameObject());
        p->expectP = b.transform().localPosition;
        p->expectQ = b.transform().localRotation;
        p->rb->setWorldTransform(bt(p->written.p, p->written.q));
        p->rb->setInterpolationWorldTransform(p->rb->getWorldTransform());
        p->rb->setLinearVelocity(bt(b.velocity));
        p->rb->setAngularVelocity(bt(b.angularVelocity));
        p->writtenVel = b.velocity;
        p->writtenAngVel = b.angularVelocity;
        b.proxy_ = p.get();
        markDirty(*p);
        bodies.push_back(std::move(p));
        // Colliders below it may now move with it.
        std::vector<GameObject*> subtree;
        b.gameObject().collectSubtree(subtree);
        for (GameObject* o : subtree)
            for (const auto& comp : o->components())
                if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->proxy_ && c->world_ == owner) c->proxy_->resolved = false;
        pending = true;
    }

    void removeBody(Body& b)
    {
        BodyProxy* p = b.proxy_;
        b.proxy_ = nullptr;
        if (!p) return;
        // Constraints refer to the Bullet body, so they are dropped before it leaves the world.
        // The joints themselves stay registered.
        for (auto& j : joints)
            if (j->a == p || j->b == p) dropJoint(*j);
        if (p->inWorld) world.removeRigidBody(p->rb.get());
        p->inWorld = false;
        p->alive = false;
        // Without this the next sync would rebuild a body whose component may no longer exist.
        dirtyBodies.erase(std::remove(dirtyBodies.begin(), dirtyBodies.end(), p), dirtyBodies.end());
        b.world_ = nullptr;
        for (ColliderProxy* c : p->members) {
            // Its colliders become their own again, with their pairs forgotten.
            detachObject(*c);
            c->inBody = false;
            c->childIndex = -1;
            c->body = nullptr;
            c->resolved = false;
            c->id = nextId++;
        }
        p->members.clear();
        p->solids.clear();
        takeOut(bodies, p->index, bodyGraveyard);
        pending = true;
    }

    void step(double stepLength)
    {
        // Raised first, so the contacts found in this step carry a new number and older pairs
        // stand out.
        ++stepNo;
        sync(true);
        prepareBodies(static_cast<float>(stepLength));
        // With zero substeps Bullet advances by exactly this length in one go, instead of dividing
        // the time into steps of its own and carrying over the rest.
        world.stepSimulation(static_cast<btScalar>(stepLength), 0);
        // Poses and velocities are written before events go out, so callbacks see the state after
        // the step.
        writeBack();
        collectContacts();
        buildEvents();
        dispatchEvents();
        compactPairs();
    }

    // ---- Casts ----

    bool filtered(const ColliderProxy* c, const CastFilter& f) const
    {
        if (!c || c->id == 0) return true;
        if (f.ignoreBody && c->body && c->body->comp == f.ignoreBody) return true;
        if (f.ignoreObject && &c->comp->gameObject() == f.ignoreObject) return true;
        return c->comp->gameObject().layer() == kIgnoreRaycastLayer;
    }

    // A first decision on whole Bullet objects, before the exact shape test. A compound may hold
    // colliders of several objects, so ignoreObject cannot be settled here for a body; filtered
    // decides it for each hit.
    bool passesBroad(const btCollisionObject* o, const CastFilter& f, bool hitTriggers) const
    {
        if (o->getUserIndex() == kTagCollider) {
            auto* c = static_cast<const ColliderProxy*>(o->getUserPointer());
            if (c->trigger && (!hitTriggers || f.ignoreTriggers)) return false;
            return !filtered(c, f);
        }
        if (o->getUserIndex() == kTagBody) {
            auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
            // Triggers are never part of a body's own shape, so a body without solids has nothing
            // to hit.
            if (b->solids.empty()) return false;
            return !(f.ignoreBody && b->comp == f.ignoreBody);
        }
        return false;
    }

    void fillHit(RaycastHit& hit, ColliderProxy* c, const Vec3& point, const Vec3& normal, float distance) const
    {
        hit.point = point;
        // A zero normal is passed on as it is, since normalising it would give NaN.
        hit.normal = glm::length(normal) > 0 ? glm::normalize(normal) : normal;
        hit.distance = distance;
        hit.collider = c->comp;
        hit.gameObject = &c->comp->gameObject();
        hit.body = c->body ? c->body->comp : nullptr;
    }
};

namespace {

struct RayCallback : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl& w;
    const CastFilter& filter;
    bool hitTriggers;
    ColliderProxy* best = nullptr;
    btVector3 normal{0, 0, 0};

    RayCallback(const PhysicsWorld::Impl& world, const CastFilter& f, bool triggers) : w(world), filter(f), hitTriggers(triggers)
    {
        // Bullet's default ray test on convex shapes loses accuracy with their size: on a ground
        // box kilometres wide it lands a quarter of a metre above the top face.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return w.passesBroad(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter, hitTriggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        // For a compound, Bullet passes the child's index in this field; a plain shape brings
        // none, and -1 suits colliderOf there.
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* c = w.colliderOf(r.m_collisionObject, index);
        // Returning the closest fraction so far leaves the search as it was, and colliders behind
        // the ignored one can still be hit.
        if (w.filtered(c, filter)) return m_closestHitFraction;
        if (r.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            best = c;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        }
        return r.m_hitFraction;
    }
};

// A walk of the broadphase along the line from one point to another, in the direction `d` (its
// unit vector, or 0), as Bullet's own ray and sweep tests set theirs up.
void aimAlong(btBroadphaseRayCallback& walk, const btVector3& d, const btVector3& along)
{
    for (int i = 0; i < 3; ++i) {
        walk.m_rayDirectionInverse[i] = d[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / d[i];
        walk.m_signs[i] = walk.m_rayDirectionInverse[i] < 0;
    }
    walk.m_lambda_max = d.dot(along);
}

// Walks the objects along a ray as Bullet's own ray test does, but hits a box (the ground, a wall:
// most of what a ray meets) by a slab test in the box's own axes, exact and a fraction of the cost
// of the iterative cast that stays for the other shapes and for a ray that starts inside a box.
struct RayWalk : btBroadphaseRayCallback {
    RayCallback& cb;
    btVector3 from, to;
    btTransform fromT, toT;

    RayWalk(const btVector3& f, const btVector3& t, RayCallback& c) : cb(c), from(f), to(t)
    {
        fromT.setIdentity();
        fromT.setOrigin(f);
        toT.setIdentity();
        toT.setOrigin(t);
        aimAlong(*this, (t - f).normalized(), t - f);
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        if (cb.m_closestHitFraction == btScalar(0)) return false;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb.needsCollision(o->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE && hitBox(*o, static_cast<const btBoxShape&>(*shape))) return true;
        btCollisionWorld::rayTestSingle(fromT, toT, o, shape, o->getWorldTransform(), cb);
        return true;
    }

    // False when the ray starts inside the box, which Bullet's test decides.
    bool hitBox(const btCollisionObject& o, const btBoxShape& box)
    {
        const btTransform& t = o.getWorldTransform();
        const btTransform inv = t.inverse();
        const btVector3 half = box.getHalfExtentsWithMargin();
        btScalar fraction = 1;
        btVector3 normal(0, 0, 0);
        if (!btRayAabb(inv(from), inv(to), -half, half, fraction, normal)) return true;
        if (normal.isZero()) return false;
        if (fraction < cb.m_closestHitFraction) {
            // The slab test names the face by the way the ray goes through it.
            btCollisionWorld::LocalRayResult r(&o, nullptr, t.getBasis() * -normal, fraction);
            cb.addSingleResult(r, true);
        }
        return true;
    }
};

// Walks the objects along a sphere's sweep as Bullet's own sweep test does, but leaves out those the
// sphere surely passes clear of: Bullet's sweep closes in on each candidate step by step, and most
// candidates (their bounds crossed, not themselves) are missed after all.
struct SweepWalk : btBroadphaseRayCallback {
    const btSphereShape& sphere;
    btTransform fromT, toT;
    btCollisionWorld::ConvexResultCallback& cb;

    SweepWalk(const btSphereShape& s, const btTransform& from, const btTransform& to, btCollisionWorld::ConvexResultCallback& c)
        : sphere(s), fromT(from), toT(to), cb(c)
    {
        const btVector3 along = to.getOrigin() - from.getOrigin();
        aimAlong(*this, along.fuzzyZero() ? btVector3(0, 0, 0) : along.normalized(), along);
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        if (cb.m_closestHitFraction == btScalar(0)) return false;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb.needsCollision(o->getBroadphaseHandle())) return true;
        // Bullet's sweep stops within a millimetre of what it meets; a centimetre keeps clear of its rounding.
        if (!touch::sweepCanReach(fromT.getOrigin(), toT.getOrigin(), sphere.getRadius(), *o->getCollisionShape(),
                                  o->getWorldTransform(), btScalar(0.01)))
            return true;
        btCollisionWorld::objectQuerySingle(&sphere, fromT, toT, o, o->getCollisionShape(), o->getWorldTransform(), cb, 0);
        return true;
    }
};

// The colliders a cast's sphere already overlaps where it starts; the cast passes over them.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl& w;
    const CastFilter& filter;
    bool hitTriggers;
    const btCollisionObject* probe;
    std::vector<const ColliderProxy*>& inside;

    OverlapCallback(const PhysicsWorld::Impl& world, const CastFilter& f, bool triggers, const btCollisionObject* p,
                    std::vector<const ColliderProxy*>& out, bool fresh = true)
        : w(world), filter(f), hitTriggers(triggers), probe(p), inside(out)
    {
        if (fresh) inside.clear();
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return w.passesBroad(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter, hitTriggers);
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                             const btCollisionObjectWrapper* b, int, int indexB) override
    {
        // contactTest also reports shapes that are merely close; a negative distance means real
        // overlap.
        if (cp.getDistance() >= 0) return 0;
        // Bullet may hand over the two objects in either order, so the probe is recognised by its
        // address and the other side's child index is taken. A collider listed twice does no harm,
        // as the list is only searched.
        bool probeIsA = a->getCollisionObject() == probe;
        const btCollisionObject* other = probeIsA ? b->getCollisionObject() : a->getCollisionObject();
        if (const ColliderProxy* c = w.colliderOf(other, probeIsA ? indexB : indexA)) inside.push_back(c);
        return 0;
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    PhysicsWorld::Impl& w;
    const CastFilter& filter;
    bool hitTriggers;
    btCollisionObject& probe;   // the sphere where the sweep starts
    ColliderProxy* best = nullptr;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
    // What the sphere starts in, asked of each object the sweep meets, once: a cast passes over it.
    // The lists are the world's, kept for the next cast so that casts allocate nothing.
    std::vector<const btCollisionObject*>& asked;
    std::vector<const ColliderProxy*>& inside;

    SweepCallback(PhysicsWorld::Impl& world, const CastFilter& f, bool triggers, btCollisionObject& p)
        : w(world), filter(f), hitTriggers(triggers), probe(p), asked(world.castAsked), inside(world.castStartOverlaps)
    {
        asked.clear();
        inside.clear();
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return w.passesBroad(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter, hitTriggers);
    }

    bool startsInside(const btCollisionObject* o, const ColliderProxy* c)
    {
        if (std::find(asked.begin(), asked.end(), o) == asked.end()) {
            asked.push_back(o);
            OverlapCallback overlaps(w, filter, hitTriggers, &probe, inside, false);
            w.world.contactPairTest(&probe, const_cast<btCollisionObject*>(o), overlaps);
        }
        return std::find(inside.begin(), inside.end(), c) != inside.end();
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* c = w.colliderOf(r.m_hitCollisionObject, index);
        if (w.filtered(c, filter)) return m_closestHitFraction;
        if (r.m_hitFraction < m_closestHitFraction) {
            if (startsInside(r.m_hitCollisionObject, c)) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            best = c;
            point = r.m_hitPointLocal;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        }
        return r.m_hitFraction;
    }
};

bool castArgs(const Vec3& origin, const Vec3& dir, float& maxDistance, Vec3& unit)
{
    // Infinity is allowed as a distance, but NaN has to be tested by name because it passes the
    // comparison with zero.
    if (!finiteVec(origin) || !finiteVec(dir) || std::isnan(maxDistance) || maxDistance <= 0) return false;
    float len = glm::length(dir);
    if (!(len > 1e-8f)) return false;
    // The direction need not have unit length: (0, 0, 5) becomes (0, 0, 1), so distances are
    // measured in world units. maxDistance is a reference, so the caller works out the hit
    // distance from the shortened value.
    unit = dir / len;
    // A cast "to infinity" still needs an end point.
    maxDistance = std::min(maxDistance, 1.0e5f);
    return true;
}

} // namespace

// ---- PhysicsWorld --------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(App& app, const PhysicsSettings& settings) : impl_(std::make_unique<Impl>(app, settings, this))
{
    // Objects that survived the last scene load join this world.
    for (const auto& o : app.persistentObjects().objects()) {
        // Inactive objects are left out; their components register when they are enabled. The
        // checks on world_ below pass over anything still in a world.
        if (!o->activeInHierarchy() || o->isDestroyed()) continue;
        for (const auto& c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* b = dynamic_cast<Body*>(c.get()); b && !b->world_) add(*b);
        }
        for (const auto& c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* col = dynamic_cast<Collider*>(c.get()); col && !col->world_) add(*col);
            if (auto* j = dynamic_cast<Joint*>(c.get()); j && !j->world_) add(*j);
        }
    }
}

// Joints go first because constraints refer to bodies, and colliders go before bodies because
// triggers hold skip entries on them. Clearing world_ and proxy_ lets components that outlive this
// world be destroyed or join another one.
PhysicsWorld::~PhysicsWorld()
{
    Impl& w = *impl_;
    for (auto& j : w.joints) {
        w.dropJoint(*j);
        j->comp->world_ = nullptr;
        j->comp->proxy_ = nullptr;
    }
    for (auto& c : w.colliders) {
        w.detachObject(*c);
        c->comp->world_ = nullptr;
        c->comp->proxy_ = nullptr;
    }
    for (auto& c : w.graveyard) w.detachObject(*c);
    for (auto& b : w.bodies) {
        if (b->inWorld) w.world.removeRigidBody(b->rb.get());
        b->inWorld = false;
        b->comp->world_ = nullptr;
        b->comp->proxy_ = nullptr;
    }
}

void PhysicsWorld::fixedStep(double dt) { impl_->step(dt); }

const Vec3& PhysicsWorld::gravity() const { return impl_->settings.gravity; }
void PhysicsWorld::setGravity(const Vec3& g)
{
    // A non-finite gravity is ignored and the former one stays in force.
    if (finiteVec(g)) impl_->settings.gravity = g;
}
bool PhysicsWorld::castsHitTriggers() const { return impl_->settings.castsHitTriggers; }
void PhysicsWorld::setCastsHitTriggers(bool on) { impl_->settings.castsHitTriggers = on; }

std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }
std::size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
std::size_t PhysicsWorld::pairCount() const { return impl_->pairs.size() - impl_->deadPairs; }

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& dir, float maxDistance, RaycastHit& hit, const CastFilter& filter)
{
    Vec3 unit;
    if (!castArgs(origin, dir, maxDistance, unit)) return false;
    Impl& w = *impl_;
    w.sync(false);
    btVector3 from = bt(origin), to = bt(origin + unit * maxDistance);
    RayCallback cb(w, filter, w.settings.castsHitTriggers);
    RayWalk walk(from, to, cb);
    w.broadphase.rayTest(from, to, walk);
    if (!cb.best) return false;
    float distance = cb.m_closestHitFraction * maxDistance;
    w.fillHit(hit, cb.best, origin + unit * distance, fromBt(cb.normal), distance);
    return true;
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& dir, float maxDistance, RaycastHit& hit,
                              const CastFilter& filter)
{
    Vec3 unit;
    if (!castArgs(origin, dir, maxDistance, unit) || !std::isfinite(radius) || radius <= 0) return false;
    Impl& w = *impl_;
    w.sync(false);
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), bt(origin));
    btTransform to(btQuaternion::getIdentity(), bt(origin + unit * maxDistance));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(from);
    SweepCallback cb(w, filter, w.settings.castsHitTriggers, probe);
    SweepWalk walk(sphere, from, to, cb);
    const btVector3 grow(radius, radius, radius);
    w.broadphase.rayTest(from.getOrigin(), to.getOrigin(), walk, -grow, grow);
    if (!cb.best) return false;
    w.fillHit(hit, cb.best, fromBt(cb.point), fromBt(cb.normal), cb.m_closestHitFraction * maxDistance);
    return true;
}

void PhysicsWorld::add(Body& b)
{
    // A second registration is ignored, which allows the constructor and onEnable to offer the
    // same body.
    if (b.world_) return;
    b.world_ = this;
    impl_->addBody(b);
}

void PhysicsWorld::remove(Body& b)
{
    // A body of another world is left alone, so this world cannot drop a proxy it does not own.
    if (b.world_ != this) return;
    impl_->removeBody(b);
    b.world_ = nullptr;
}

void PhysicsWorld::add(Collider& c)
{
    if (c.world_) return;
    c.world_ = this;
    impl_->addCollider(c);
}

void PhysicsWorld::remove(Collider& c)
{
    if (c.world_ != this) return;
    impl_->removeCollider(c);
    c.world_ = nullptr;
}

void PhysicsWorld::add(Joint& j)
{
    if (j.world_) return;
    j.world_ = this;
    // The constraint is made by syncJoint, so the joint may be added before the bodies it
    // connects.
    auto p = std::make_unique<JointProxy>();
    p->comp = &j;
    j.proxy_ = p.get();
    impl_->joints.push_back(std::move(p));
    impl_->pending = true;
}

void PhysicsWorld::remove(Joint& j)
{
    if (j.world_ != this) return;
    auto& v = impl_->joints;
    auto it = std::find_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == j.proxy_; });
    if (it != v.end()) {
        // The constraint leaves Bullet before the proxy that owns it is erased.
        impl_->dropJoint(**it);
        v.erase(it);
    }
    j.proxy_ = nullptr;
    j.world_ = nullptr;
}

Body* PhysicsWorld::bodyOf(const Collider& c)
{
    if (c.world_ != this || !c.proxy_) return nullptr;
    // A collider just enabled, or under a body just added, has no owner recorded until this sync
    // has run.
    impl_->sync(false);
    ColliderProxy* p = c.proxy_;
    if (!p) return nullptr;
    return p->body && p->body->alive ? p->body->comp : nullptr;
}

void PhysicsWorld::solidCollidersOf(const Body& b, std::vector<Collider*>& out)
{
    out.clear();
    if (b.world_ != this || !b.proxy_) return;
    impl_->sync(false);
    const BodyProxy* p = b.proxy_;
    if (!p || !p->alive) return;
    for (const ColliderProxy* c : p->members)
        if (!c->comp->isTrigger && c->comp->isActiveAndEnabled()) out.push_back(c->comp);
}

PhysicsWorld* PhysicsWorld::of(App& app)
{
    Scene* s = app.scene();
    // Null without a scene or when the scene has no physics world; every caller has to allow for
    // that.
    return s ? s->system<PhysicsWorld>() : nullptr;
}

void installPhysics(App& app)
{
    app.systemFactories.push_back([](App& a, Scene& scene) {
        // A loaded file was checked already; a scene built by code gets warnings and defaults.
        const std::string file = scene.file.empty() ? std::string("scene") : scene.file;
        PhysicsSettings settings = PhysicsSettings::read(scene.settings, [&](const std::string& where, const std::string& reason) {
            a.trace().warning(file + ": " + where + ": " + reason);
        });
        // The scene owns the world, so each scene starts with one of its own.
        scene.systems.push_back(std::make_unique<PhysicsWorld>(a, settings));
    });
}

namespace physics {

bool raycast(App& app, const Vec3& origin, const Vec3& dir, float maxDistance, RaycastHit& hit)
{
    PhysicsWorld* w = PhysicsWorld::of(app);
    // Without a physics world a cast hits nothing and hit stays untouched.
    return w && w->raycast(origin, dir, maxDistance, hit);
}

bool sphereCast(App& app, const Vec3& origin, float radius, const Vec3& dir, float maxDistance, RaycastHit& hit)
{
    PhysicsWorld* w = PhysicsWorld::of(app);
    return w && w->sphereCast(origin, radius, dir, maxDistance, hit);
}

bool tap(GameObject& object)
{
    if (!object.activeInHierarchy() || object.isDestroyed() || object.layer() == kIgnoreRaycastLayer) return false;
    bool touchable = false;
    for (Collider* c : object.getComponents<Collider>()) touchable = touchable || c->enabled();
    if (!touchable) return false;
    lookEvents(object.app()).tapped = Ref<GameObject>(&object);
    auto touch = [](Component& c) { c.onTap(); };
    PhysicsWorld::Impl::deliverTo(&object, touch);
    return true;
}

} // namespace physics

} // namespace dt
