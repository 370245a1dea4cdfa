#include "engine/Component.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/ObjectSet.h"

#include <new>

namespace dt {

namespace {

// Free lists of slots by size, in steps of 16 bytes up to kLargest; a bigger component comes from
// the heap as before. Slabs are kept for the slots' next use, never given back: what a level
// frees, the next one takes. One thread at a time, as the game runs; the sanitizer builds use
// the heap for every component, so that a use after its end is still caught.
class ComponentSlabs {
public:
    static constexpr std::size_t kStep = 16;
    static constexpr std::size_t kLargest = 1024;
    static constexpr std::size_t kSlab = 64 * 1024;

    void* take(std::size_t size)
    {
        const std::size_t cls = (size + kStep - 1) / kStep;
        Slot*& head = free_[cls];
        if (!head) refill(cls);
        Slot* s = head;
        head = s->next;
        return s;
    }
    void give(void* p, std::size_t size)
    {
        const std::size_t cls = (size + kStep - 1) / kStep;
        auto* s = static_cast<Slot*>(p);
        s->next = free_[cls];
        free_[cls] = s;
    }

private:
    struct Slot {
        Slot* next;
    };
    void refill(std::size_t cls)
    {
        const std::size_t slot = cls * kStep;
        // Slots of a multiple of 64 bytes start on a cache line, as the slab does.
        auto* slab = static_cast<char*>(::operator new(kSlab, std::align_val_t{64}));
        // Last slot first, so that components made one after another lie in address order.
        for (std::size_t i = kSlab / slot; i-- > 0;) {
            auto* s = reinterpret_cast<Slot*>(slab + i * slot);
            s->next = free_[cls];
            free_[cls] = s;
        }
    }
    Slot* free_[kLargest / kStep + 1] = {};
};

// g++ says so with __SANITIZE_ADDRESS__, clang with __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define DT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DT_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(DT_ADDRESS_SANITIZER)
constexpr bool kSlabs = false;
#else
constexpr bool kSlabs = true;
#endif

ComponentSlabs& slabs()
{
    static ComponentSlabs s;
    return s;
}

} // namespace

void* Component::operator new(std::size_t size)
{
    if (!kSlabs || size > ComponentSlabs::kLargest) return ::operator new(size);
    return slabs().take(size);
}

void Component::operator delete(void* p, std::size_t size)
{
    if (!p) return;
    if (!kSlabs || size > ComponentSlabs::kLargest) return ::operator delete(p);
    slabs().give(p, size);
}

Transform& Component::transform() const { return object_->transform(); }
App& Component::app() const { return object_->app(); }

std::string_view Component::typeName() const { return type_ ? std::string_view(type_->name) : std::string_view(); }

bool Component::isActiveAndEnabled() const { return enabled_ && !marked_ && object_->activeInHierarchy(); }

void Component::refreshRunnable()
{
    // A cached result, so it must be refreshed after a change to any of these four inputs.
    runnable_ = enabled_ && started_ && !marked_ && object_->activeInHierarchy();
}

void Component::setEnabled(bool on)
{
    if (enabled_ == on) return;
    enabled_ = on;
    refreshRunnable();
    // The flags above change even when no hook may run. A component not yet awoken gets its
    // onEnable when its object wakes it.
    if (marked_ || !object_->activeInHierarchy() || app().activationSuspended() || !awoken_) return;
    if (on) {
        if (!started_) object_->objectSet().pendingStart().push_back(this);
        onEnable();
    } else {
        onDisable();
    }
}

void Component::startRoutine(Routine r) { startRoutine(std::string(), std::move(r)); }

void Component::startRoutine(std::string name, Routine r)
{
    if (marked_ || !object_->activeInHierarchy() || !r.valid()) return;
    app().scheduler().start(*this, std::move(name), std::move(r));
}

bool Component::startRoutine(std::string_view name, const Arg& arg)
{
    if (!type_) return false;
    const RoutineInfo* info = type_->routine(name);
    if (!info) return false;
    Arg converted;
    // The conversion comes before make, so an argument that doesn't fit starts nothing.
    if (!convertArg(arg, info->arg, converted)) return false;
    if (marked_ || !object_->activeInHierarchy()) return false;
    startRoutine(info->name, info->make(*this, converted));
    return true;
}

void Component::stopRoutine(std::string_view name) { app().scheduler().stop(*this, name); }
void Component::stopAllRoutines() { app().scheduler().stopAll(*this); }
bool Component::isRunning(std::string_view name) const { return app().scheduler().isRunning(*this, name); }

// The period of -1 means one call without repeats.
void Component::invoke(std::string name, double delay) { app().scheduler().invoke(*this, std::move(name), delay, -1); }
void Component::invokeRepeating(std::string name, double delay, double period)
{
    app().scheduler().invoke(*this, std::move(name), delay, period);
}
void Component::cancelInvoke(std::string_view name) { app().scheduler().cancelInvoke(*this, name); }
bool Component::isInvoking(std::string_view name) const { return app().scheduler().isInvoking(*this, name); }

bool Component::call(std::string_view name, const Arg& arg)
{
    if (!type_ || marked_) return false;
    // An operation hides a routine of the same name; the routine is tried only when no operation
    // matches.
    if (const OpInfo* op = type_->op(name)) {
        Arg converted;
        if (!convertArg(arg, op->arg, converted)) return false;
        op->call(*this, converted);
        return true;
    }
    return startRoutine(name, arg);
}

} // namespace dt
