#pragma once

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Registry.h"
#include "engine/Routine.h"
#include "engine/Value.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace dt {

class App;
class Body;
class Collider;
class GameObject;
class Scheduler;
struct Transform;

// A contact between two solid colliders, as the receiving side sees it. Velocities are those the
// bodies had going into the step of the contact, before it slowed them; a side with no body has none.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    GameObject* gameObject = nullptr; // the other collider's body's object, or its own when it has no body
    Body* body = nullptr;             // the other collider's body, if any
    Vec3 relativeVelocity{0};         // otherVelocity - ownVelocity
    Vec3 ownVelocity{0};
    Vec3 otherVelocity{0};
    Vec3 point{0};
    Vec3 normal{0};
};

// The per-component phases of the frame. Each object set keeps, for every phase, the components
// whose type overrides its hook, in the order of its list of all components, so a phase visits no
// component that would do nothing there. A new phase is a name here, a line in hooksOf and its call
// in the frame.
enum class Hook : std::uint8_t { FixedUpdate, Update, LateUpdate, Gui, Animation };
inline constexpr std::size_t kHookCount = 5;
using HookSet = std::uint8_t;
inline constexpr HookSet hookBit(Hook h) { return static_cast<HookSet>(1u << static_cast<unsigned>(h)); }
// For a component whose concrete type is not known (made elsewhere and handed over as a base
// pointer): every phase, which is never wrong, only slower.
inline constexpr HookSet kAllHooks = static_cast<HookSet>((1u << kHookCount) - 1);

class Component : public Tracked {
public:
    Component() = default;
    ~Component() override = default;

    // Components live side by side in slabs of their size, not scattered among everything else
    // on the heap, so that a frame's pass over thousands of them reads memory in few lines.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    App& app() const;
    const TypeInfo* typeInfo() const { return type_; }
    // The registered name, or "" for a type nobody registered.
    std::string_view typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Active and enabled: what the frame hooks require.
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return marked_; }

    // Lifecycle hooks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onGUI() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationQuit() {}
    // Contact and touch hooks reach disabled components too.
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onTap() {}

    // Routines. A routine ends when this object becomes inactive or this component is destroyed;
    // disabling the component does not end it.
    void startRoutine(Routine r);
    void startRoutine(std::string name, Routine r);
    // Starts a registered routine by name; false if this type has none of that name (or the
    // object is inactive, where nothing can start).
    bool startRoutine(std::string_view name, const Arg& arg = {});
    void stopRoutine(std::string_view name);
    void stopAllRoutines();
    bool isRunning(std::string_view name) const;

    // Calls a registered parameterless operation by name after `delay` seconds of scaled time,
    // then every `period` seconds when period > 0. Goes on while disabled.
    void invoke(std::string name, double delay);
    void invokeRepeating(std::string name, double delay, double period);
    void cancelInvoke(std::string_view name);   // empty: all of this component's
    bool isInvoking(std::string_view name) const;

    // Runs a registered operation or starts a registered routine of this component by name.
    bool call(std::string_view name, const Arg& arg = {});

    // Engine internals.
    bool runnable() const { return runnable_; }
    bool started() const { return started_; }
    HookSet hooks() const { return hooks_; }
    bool hasHook(Hook h) const { return (hooks_ & hookBit(h)) != 0; }

private:
    friend class GameObject;
    friend class ObjectSet;
    friend class App;

    void refreshRunnable();

    // First, next to the vtable pointer: the frame loop reads it for every component.
    bool runnable_ = false;   // enabled, started, active in hierarchy and not marked
    GameObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    HookSet hooks_ = kAllHooks;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool marked_ = false;
};

// The frame hooks C overrides, worked out from its declarations: &C::update names the class that
// declares the update C inherits, which is Component itself only when no class on the way down
// overrides it. So a new component cannot forget to say which hooks it has. (Comparing the
// member pointers' values would not do: a pointer to a virtual function is its slot, the same
// for every override.)
template <class C>
constexpr HookSet hooksOf()
{
    static_assert(std::is_base_of_v<Component, C>);
    HookSet s = 0;
    if constexpr (!std::is_same_v<decltype(&C::fixedUpdate), decltype(&Component::fixedUpdate)>) s |= hookBit(Hook::FixedUpdate);
    if constexpr (!std::is_same_v<decltype(&C::update), decltype(&Component::update)>) s |= hookBit(Hook::Update);
    if constexpr (!std::is_same_v<decltype(&C::lateUpdate), decltype(&Component::lateUpdate)>) s |= hookBit(Hook::LateUpdate);
    if constexpr (!std::is_same_v<decltype(&C::onGUI), decltype(&Component::onGUI)>) s |= hookBit(Hook::Gui);
    // The animation step is not a virtual hook: a type that plays animation says so.
    if constexpr (requires { C::kAnimationStep; }) s |= hookBit(Hook::Animation);
    return s;
}

} // namespace dt
