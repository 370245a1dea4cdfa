#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace dt {

class App;
class GameObject;
class ObjectSet;

// A small number for each type that getComponent is asked for, handed out on first use. Only a
// key for the lookups below: it says nothing about the game and never reaches its output.
std::uint32_t nextComponentTypeKey();
template <class T>
std::uint32_t componentTypeKey()
{
    static const std::uint32_t key = nextComponentTypeKey();
    return key;
}

// Local position, rotation and scale, relative to the parent.
struct Transform {
    Vec3 localPosition{0.0f};
    // glm's constructor takes w first, so this is the identity and not a half turn about x.
    Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale{1.0f};

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }

    Mat4 localMatrix() const;
    Mat4 localToWorld() const;
    Vec3 position() const;
    void setPosition(const Vec3& world);
    Quat rotation() const;
    void setRotation(const Quat& world);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation); }
    void setLocalEulerAngles(const Vec3& degrees) { localRotation = quatFromEuler(degrees); }
    Vec3 lossyScale() const;

    Vec3 forward() const { return forwardOf(rotation()); }
    Vec3 right() const { return rightOf(rotation()); }
    Vec3 up() const { return upOf(rotation()); }

    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    // Applies the rotation alone, so the result keeps its length whatever the scale or position.
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

    void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
    // Multiplying on the right turns about the object's own axes, whereas translate() moves along
    // the world's. Normalising each time keeps rounding errors from building up over many small
    // turns.
    void rotate(const Vec3& eulerDegrees) { localRotation = glm::normalize(localRotation * quatFromEuler(eulerDegrees)); }
    void lookAt(const Vec3& worldTarget);

    // Reparents the owner; keeps its world pose unless told otherwise. Null makes it a root.
    void setParent(GameObject* newParent, bool worldPositionStays = true);

private:
    friend class GameObject;
    friend class ObjectSet;
    GameObject* owner_ = nullptr;
    GameObject* parent_ = nullptr;
    // Not owning. An object that is freed while its parent lives on must be taken out of this list
    // first.
    std::vector<GameObject*> children_;
};

class GameObject : public Tracked {
public:
    GameObject(App& app, ObjectSet& set, std::string name, std::uint64_t seq);
    ~GameObject() override;

    App& app() const { return *app_; }
    ObjectSet& objectSet() const { return *set_; }

    // The scene file's id ("" for objects made by code).
    const std::string& id() const { return id_; }
    void setId(std::string id) { id_ = std::move(id); }

    const std::string& name() const { return name_; }
    // The set files objects under their current name, so a rename has to move the entry through
    // ObjectSet::indexName(). A stale entry would be missed by the sweep and left pointing at a
    // freed object.
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    // The object's own switch. A child created under an inactive parent has true here but false in
    // activeInHierarchy().
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Marked for destruction: gets no callbacks and is found by no lookup.
    bool isDestroyed() const { return marked_; }
    // Fixes the scene order: the set sorts its objects and its name and tag indexes by this
    // number, which stays the same when the object moves to another set.
    std::uint64_t sequence() const { return seq_; }
    // Survives scene loads.
    bool persistent() const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const { return transform_.parent_; }
    // Direct child by name, active or not.
    GameObject* findChild(std::string_view name) const;

    template <class T, class... Args>
    T* addComponent(Args&&... args)
    {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        raw->hooks_ = hooksOf<T>();
        attach(std::move(c));
        return raw;
    }
    Component* addComponent(std::unique_ptr<Component> c) { return attach(std::move(c)); }

    // The first live component that is a T. Each type's answer is kept until the components here
    // change, so asking again every frame costs a look at a few keys, not a search.
    template <class T>
    T* getComponent() const
    {
        const std::uint32_t key = componentTypeKey<T>();
        for (const Lookup& l : lookups_)
            if (l.key == key) return static_cast<T*>(l.found);
        T* found = nullptr;
        for (const auto& c : components_)
            if (!c->marked_)
                if ((found = dynamic_cast<T*>(c.get()))) break;
        lookups_.push_back({key, found});
        return found;
    }
    template <class T>
    std::vector<T*> getComponents() const
    {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (!c->marked_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then descendants depth first.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const
    {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (GameObject* child : transform_.children_)
            if (auto* t = child->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const
    {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* getComponentInParent() const
    {
        for (const GameObject* o = this; o; o = o->parent())
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    Component* getComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Every component here with a registered parameterless operation or routine of that name runs
    // or starts it (with the argument, when it takes one); a component that lacks it is passed over.
    void sendMessage(std::string_view name, const Arg& arg = {});

    // Active objects of this subtree in depth-first order, this one first.
    void collectSubtree(std::vector<GameObject*>& out);

private:
    friend class Component;
    friend class ObjectSet;
    friend struct Transform;
    friend class App;

    Component* attach(std::unique_ptr<Component> c);
    // Whenever a component joins or is marked for destruction.
    void forgetLookups() const { lookups_.clear(); }
    void propagateActive(bool parentActive);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const
    {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto* t : getComponents<T>()) out.push_back(t);
        for (GameObject* child : transform_.children_) child->collectInChildren<T>(out, includeInactive);
    }

    App* app_;
    ObjectSet* set_;
    std::string id_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool marked_ = false;
    bool keepOnLoad_ = false;
    std::uint64_t seq_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    struct Lookup {
        std::uint32_t key;
        void* found;   // a T*, or null when there is none
    };
    mutable std::vector<Lookup> lookups_;
};

} // namespace dt
