#include "platform/KeepInView.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/Smoothing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dt {

namespace {

// A gap kept between the swept sphere and what it met, so the near plane does not touch it.
constexpr float kSkin = 0.05f;
// How many people in a row the view may look past.
constexpr int kMostSeenPast = 4;

// The body the target moves with, if any.
Body* bodyOf(const GameObject& target) { return target.getComponentInParent<Body>(); }

// The target's own solid colliders: those moving with its body, or its own without one. Filled into
// a list the caller keeps, as the camera asks every frame.
void ownColliders(const GameObject& target, std::vector<Collider*>& out)
{
    out.clear();
    if (Body* body = bodyOf(target)) {
        if (PhysicsWorld* world = PhysicsWorld::of(target.app())) world->solidCollidersOf(*body, out);
        return;
    }
    if (!target.activeInHierarchy()) return;
    for (const auto& comp : target.components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (c && c->isActiveAndEnabled() && !c->isTrigger) out.push_back(c);
    }
}

// Half the extent of a collider's shape along its object's local axes, before scale.
Vec3 halfExtent(const Collider& c)
{
    switch (c.shape()) {
    case Collider::Shape::Box: return static_cast<const BoxCollider&>(c).size * 0.5f;
    case Collider::Shape::Sphere: return Vec3(static_cast<const SphereCollider&>(c).radius);
    case Collider::Shape::Capsule: {
        const auto& cap = static_cast<const CapsuleCollider&>(c);
        Vec3 h(cap.radius);
        if (cap.direction >= 0 && cap.direction < 3) h[cap.direction] = std::max(cap.radius, cap.height * 0.5f);
        return h;
    }
    }
    return Vec3(0.0f);
}

// How far along the line from `from` (unit direction `dir`, in metres) it leaves the collider's
// box grown by `grow` metres; 0 when the line misses it or leaves it behind `from`.
float exitDistance(const Collider& c, const Vec3& from, const Vec3& dir, float grow)
{
    const Transform& t = c.gameObject().transform();
    const Vec3 scale = glm::abs(t.lossyScale());
    if (scale.x <= 0 || scale.y <= 0 || scale.z <= 0) return 0.0f;
    const Vec3 p = t.inverseTransformPoint(from) - c.center;
    const Vec3 d = t.inverseTransformPoint(from + dir) - c.center - p;   // one metre, in local units
    const Vec3 half = halfExtent(c) + Vec3(grow) / scale;
    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-8f) {
            if (std::abs(p[i]) > half[i]) return 0.0f;
            continue;
        }
        float a = (-half[i] - p[i]) / d[i];
        float b = (half[i] - p[i]) / d[i];
        if (a > b) std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
    }
    if (leave < enter || leave <= 0) return 0.0f;
    return leave;
}

} // namespace

void KeepInView::describe(TypeBuilder<KeepInView>& t)
{
    t.summary("Keeps a follow camera's line of sight clear: a sphere of radius swept from the point it looks at to "
              "where it wants to be pulls it in front of the first solid collider (triggers and the target's own "
              "colliders passed over), at once, easing back out at returnSpeed per second; never inside the "
              "target's body, never less than waterClearance above the top of a volume tagged waterTag. It looks "
              "past colliders of objects tagged one of passTags, and past a body nearer than minDistance to the "
              "point it looks at (a person at the hero's back). The "
              "follow, chase and car cameras on its object use it; a camera riding on its parent names a pivot "
              "and is kept clear of it.");
    t.field("radius", &KeepInView::radius);
    t.field("returnSpeed", &KeepInView::returnSpeed);
    t.field("waterClearance", &KeepInView::waterClearance);
    t.field("waterTag", &KeepInView::waterTag);
    t.field("passTags", &KeepInView::passTags);
    t.field("minDistance", &KeepInView::minDistance);
    t.field("pivot", &KeepInView::pivot);
    t.validate([](const KeepInView& k) {
        std::vector<std::pair<std::string, std::string>> out;
        if (!std::isfinite(k.radius) || k.radius <= 0) out.emplace_back("radius", "must be more than 0 metres");
        if (!std::isfinite(k.returnSpeed)) out.emplace_back("returnSpeed", "must be a number");
        if (!std::isfinite(k.waterClearance)) out.emplace_back("waterClearance", "must be a number");
        if (!std::isfinite(k.minDistance) || k.minDistance < 0) out.emplace_back("minDistance", "must be 0 or more metres");
        return out;
    });
}

float KeepInView::waterTop(const Vec3& p) const
{
    float top = -std::numeric_limits<float>::infinity();
    if (waterTag.empty()) return top;
    app().findAllWithTag(waterTag, waters_);
    for (GameObject* water : waters_) {
        const auto* box = water->getComponent<BoxCollider>();
        if (!box || !box->isActiveAndEnabled()) continue;
        const Transform& wt = water->transform();
        const Vec3 local = wt.inverseTransformPoint(p) - box->center;
        const Vec3 half = box->size * 0.5f;
        if (std::abs(local.x) > half.x || std::abs(local.z) > half.z) continue;
        top = std::max(top, wt.transformPoint(box->center + Vec3(0, half.y, 0)).y);
    }
    return top;
}

bool KeepInView::seenPast(const RaycastHit& hit, float distance) const
{
    for (const GameObject* o : {hit.gameObject, hit.body ? &hit.body->gameObject() : nullptr})
        if (o && std::find(passTags.begin(), passTags.end(), o->tag()) != passTags.end()) return true;
    return hit.body && distance < minDistance;
}

float KeepInView::clearDistance(const Vec3& look, const Vec3& dir, float full, const GameObject* target) const
{
    PhysicsWorld* world = PhysicsWorld::of(app());
    if (!world) return full;
    CastFilter filter;
    filter.ignoreTriggers = true;
    filter.ignoreObject = target;
    filter.ignoreBody = target ? bodyOf(*target) : nullptr;
    float from = 0.0f;
    for (int pass = 0; pass < kMostSeenPast + 1 && from < full; ++pass) {
        RaycastHit hit;
        if (!world->sphereCast(look + dir * from, radius, dir, full - from, hit, filter)) return full;
        const float at = from + hit.distance;
        if (!seenPast(hit, at)) return std::max(0.0f, at - kSkin);
        // Go on from inside it: a cast passes over what its sphere starts in.
        from = at + radius;
    }
    return full;
}

Vec3 KeepInView::place(Vec3& look, const Vec3& wanted, const GameObject* target, bool& turned)
{
    turned = false;
    const Vec3 line = wanted - look;
    const float full = glm::length(line);
    Vec3 at = wanted;
    if (full > 1e-4f) {
        const Vec3 dir = line / full;
        const float clear = clearDistance(look, dir, full, target);
        // In at once, out gently.
        const float back = pulledIn_ * (1.0f - closing(returnSpeed, app().time().deltaTime()));
        pulledIn_ = std::max(full - clear, back < 1e-3f ? 0.0f : back);
        float distance = full - pulledIn_;
        if (target) {
            ownColliders(*target, own_);
            for (const Collider* c : own_) distance = std::max(distance, exitDistance(*c, look, dir, radius));
        }
        if (distance != full) at = look + dir * distance;
    }
    // Out of the water, and looking at the surface above a target that went under.
    const float top = waterTop(at);
    if (at.y < top + waterClearance) {
        at.y = top + waterClearance;
        turned = true;
    }
    const float lookTop = waterTop(look);
    if (look.y < lookTop) {
        look.y = lookTop;
        turned = true;
    }
    return at;
}

void KeepInView::lateUpdate()
{
    GameObject* p = pivot.get();
    if (!p) return;
    Transform& t = transform();
    // Anything else that moved the camera under its parent has given it a new place.
    if (!hasLocal_ || t.localPosition != shownLocal_) {
        wantedLocal_ = t.localPosition;
        hasLocal_ = true;
    }
    t.localPosition = wantedLocal_;
    const Vec3 wanted = t.position();
    bool turned = false;
    Vec3 look = p->transform().position();
    const Vec3 at = place(look, wanted, p, turned);
    if (at != wanted) t.setPosition(at);
    shownLocal_ = t.localPosition;
}

void placeInView(Component& camera, Vec3 look, const Vec3& wanted, const GameObject* target)
{
    auto* keep = camera.gameObject().getComponent<KeepInView>();
    if (!keep || !keep->isActiveAndEnabled()) return;
    bool turned = false;
    const Vec3 at = keep->place(look, wanted, target, turned);
    if (at == wanted) return;
    Transform& t = camera.transform();
    t.setPosition(at);
    if (turned) t.lookAt(look);
}

void snapInView(Component& camera)
{
    if (auto* keep = camera.gameObject().getComponent<KeepInView>()) keep->snap();
}

} // namespace dt
