/*
 * Keeps an object's place in the scene tree, its components and its active state. World position,
 * rotation and scale are not stored but worked out by walking the parent_ links up to the root.
 * activeInHierarchy_ is stored, so setActive and setParent both end in propagateActive, which
 * updates it down the subtree and then runs awake, onEnable or onDisable. Components enabled here
 * or in attach are queued in the set's pendingStart_; start itself is not called here. A destroyed
 * object or component is only marked_, and the lookups and hook loops pass over it.
 */
#include "engine/GameObject.h"

#include "engine/App.h"
#include "engine/ObjectSet.h"

#include <algorithm>
#include <atomic>
#include <cassert>

namespace dt {

// ---- Transform -------------------------------------------------------------------------------

Mat4 Transform::localMatrix() const
{
    // Applied to a point from right to left: scale, then rotation, then translation.
    Mat4 m = glm::translate(Mat4(1.0f), localPosition) * glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

Mat4 Transform::localToWorld() const
{
    Mat4 m = localMatrix();
    // Each ancestor multiplies from the left, so the root's matrix ends up outermost.
    for (const GameObject* p = parent_; p; p = p->transform().parent_) m = p->transform().localMatrix() * m;
    return m;
}

Vec3 Transform::position() const
{
    if (!parent_) return localPosition;
    // The parent's matrix, not this object's own: localPosition is given in the parent's space.
    return Vec3(parent_->transform().localToWorld() * Vec4(localPosition, 1.0f));
}

void Transform::setPosition(const Vec3& world)
{
    if (!parent_) {
        localPosition = world;
        return;
    }
    localPosition = Vec3(glm::inverse(parent_->transform().localToWorld()) * Vec4(world, 1.0f));
}

Quat Transform::rotation() const
{
    Quat q = localRotation;
    for (const GameObject* p = parent_; p; p = p->transform().parent_) q = p->transform().localRotation * q;
    return glm::normalize(q);
}

void Transform::setRotation(const Quat& world)
{
    if (!parent_) {
        localRotation = glm::normalize(world);
        return;
    }
    // World is parent * local, so local is inverse(parent) * world.
    localRotation = glm::normalize(glm::inverse(parent_->transform().rotation()) * world);
}

Vec3 Transform::lossyScale() const
{
    Vec3 s = localScale;
    // A product per axis that leaves rotation out: x scale 3 under a parent of x scale 2 gives 6.
    for (const GameObject* p = parent_; p; p = p->transform().parent_) s *= p->transform().localScale;
    return s;
}

Vec3 Transform::transformPoint(const Vec3& local) const { return Vec3(localToWorld() * Vec4(local, 1.0f)); }

Vec3 Transform::inverseTransformPoint(const Vec3& world) const
{
    return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1.0f));
}

void Transform::lookAt(const Vec3& worldTarget)
{
    Vec3 d = worldTarget - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    if (glm::length(d) < 1e-6f) return;
    setRotation(dt::lookRotation(d));
}

void Transform::setParent(GameObject* newParent, bool worldPositionStays)
{
    GameObject* self = owner_;
    if (newParent == parent_ || newParent == self) return;
    for (GameObject* p = newParent; p; p = p->parent())
        if (p == self) return;   // would make a cycle
    // The world pose has to be read before parent_ changes, since all three walk the old chain.
    Vec3 pos = position();
    Quat rot = rotation();
    Vec3 scale = lossyScale();
    if (parent_) {
        auto& siblings = parent_->transform().children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    }
    parent_ = newParent;
    if (newParent) newParent->transform().children_.push_back(self);
    if (worldPositionStays) {
        setPosition(pos);
        setRotation(rot);
        // Divides the new parent's scale out: world scale 6 under a parent of 2 becomes local 3.
        // An axis where the parent's scale is 0 keeps the world value, avoiding a division by
        // zero.
        Vec3 ps = newParent ? newParent->transform().lossyScale() : Vec3(1.0f);
        localScale = Vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                          ps.z != 0 ? scale.z / ps.z : scale.z);
    }
    // Comes last because it may run component hooks, which then see the finished link and pose. No
    // parent counts as an active one.
    self->propagateActive(newParent ? newParent->activeInHierarchy() : true);
}

// ---- GameObject ------------------------------------------------------------------------------

std::uint32_t nextComponentTypeKey()
{
    // Atomic, as function-local statics are thread-safe too: a test runner may use threads.
    static std::atomic<std::uint32_t> next{0};
    // Returns the value before the increment, so keys run from 0. Relaxed order is enough, as only
    // uniqueness matters.
    return next.fetch_add(1, std::memory_order_relaxed);
}

GameObject::GameObject(App& app, ObjectSet& set, std::string name, std::uint64_t seq)
    : app_(&app), set_(&set), name_(std::move(name)), seq_(seq)
{
    transform_.owner_ = this;
}

GameObject::~GameObject() = default;

bool GameObject::persistent() const { return set_ == &app_->persistentObjects() || keepOnLoad_; }

void GameObject::setName(std::string name)
{
    if (name == name_) return;
    // The old name is kept because indexName needs it, and is called once name_ holds the new one.
    std::string old = std::move(name_);
    name_ = std::move(name);
    set_->indexName(this, old, false);
}

void GameObject::setTag(std::string tag)
{
    if (tag == tag_) return;
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    set_->indexTag(this, old, false);
}

GameObject* GameObject::findChild(std::string_view name) const
{
    // Direct children only, first match in sibling order; inactive ones are found too.
    for (GameObject* c : transform_.children_)
        if (!c->marked_ && c->name_ == name) return c;
    return nullptr;
}

Component* GameObject::getComponent(std::string_view typeName) const
{
    for (const auto& c : components_)
        if (!c->marked_ && c->typeName() == typeName) return c.get();
    return nullptr;
}

Component* GameObject::attach(std::unique_ptr<Component> c)
{
    // Taken before the move into components_ empties c.
    Component* raw = c.get();
    raw->object_ = this;
    // An unregistered type keeps type_ null and the default kAllHooks. Both fields are settled
    // before enlist hands the component to the set.
    if (!raw->type_) raw->type_ = app_->registry().find(std::type_index(typeid(*raw)));
    if (raw->type_) raw->hooks_ = raw->type_->hooks;
    components_.push_back(std::move(c));
    forgetLookups();
    set_->enlist(raw);
    // A component added to an object already marked for destruction is marked and counted with it,
    // and gets no awake.
    if (marked_) {
        raw->marked_ = true;
        ++set_->markedComponents_;
        return raw;
    }
    if (activeInHierarchy_ && !app_->activationSuspended()) {
        raw->awoken_ = true;
        raw->awake();
        // awake may have disabled or destroyed the component, so both are checked again.
        if (raw->enabled_ && !raw->marked_) {
            set_->pendingStart_.push_back(raw);
            raw->onEnable();
        }
    }
    return raw;
}

void GameObject::setActive(bool active)
{
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    propagateActive(parent() ? parent()->activeInHierarchy() : true);
}

void GameObject::collectSubtree(std::vector<GameObject*>& out)
{
    out.push_back(this);
    for (GameObject* c : transform_.children_) c->collectSubtree(out);
}

void GameObject::propagateActive(bool parentActive)
{
    bool now = parentActive && activeSelf_;
    // With the effective state unchanged here, nothing below can change either.
    if (now == activeInHierarchy_) return;
    std::vector<GameObject*> changed;
    // Only the part of the subtree whose effective state flips.
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // A parent is popped before its children are pushed, so its flag is already the new one.
        bool parentOn = o == this ? parentActive : o->parent()->activeInHierarchy_;
        bool on = parentOn && o->activeSelf_;
        // A child switched off by its own activeSelf_ stays off whatever its parent does, so its
        // whole branch is skipped.
        if (on == o->activeInHierarchy_) continue;
        o->activeInHierarchy_ = on;
        for (auto& c : o->components_) c->refreshRunnable();
        changed.push_back(o);
        // Pushed in reverse so that the stack yields children first to last, each with its subtree
        // before the next sibling.
        for (auto it = o->transform_.children_.rbegin(); it != o->transform_.children_.rend(); ++it) stack.push_back(*it);
    }
    // The flags are already updated at this point; only the hooks are left out.
    if (app_->activationSuspended() || marked_) return;
    if (now) {
        // The components there now: one added by an onEnable below is woken as it is attached.
        std::vector<Component*> waking;
        for (GameObject* o : changed)
            for (const auto& c : o->components_) waking.push_back(c.get());
        for (Component* c : waking) {
            GameObject* o = c->object_;
            // An earlier component's hook may have destroyed or deactivated this one since the
            // list was made.
            if (o->marked_ || !o->activeInHierarchy_ || c->marked_) continue;
            // awake runs once in a component's life, while onEnable runs at each activation if it
            // is enabled.
            if (!c->awoken_) {
                c->awoken_ = true;
                c->awake();
            }
            if (c->enabled_ && !c->marked_ && o->activeInHierarchy_) {
                if (!c->started_) o->set_->pendingStart_.push_back(c);
                c->onEnable();
            }
        }
    } else {
        for (GameObject* o : changed) {
            // By index, since an onDisable that adds a component may move the list.
            for (std::size_t i = 0; i < o->components_.size(); ++i) {
                Component* c = o->components_[i].get();
                if (!c->awoken_ || c->marked_) continue;
                // Routines end for disabled components too, as disabling alone leaves them
                // running; only enabled ones get onDisable.
                app_->scheduler().stopAll(*c);
                if (c->enabled_) c->onDisable();
            }
        }
    }
}

void GameObject::sendMessage(std::string_view name, const Arg& arg)
{
    // By index over the components there now: a receiver may add components (which may move the
    // list) or destroy some (which only marks them until the end of the frame).
    const std::size_t n = components_.size();
    // The result of call is ignored: a component with no operation or routine of that name is
    // simply passed over.
    for (std::size_t i = 0; i < n; ++i)
        if (Component* c = components_[i].get(); !c->marked_) c->call(name, arg);
}

} // namespace dt
