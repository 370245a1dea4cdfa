/*
 * Carries a component's enabled state, its routines and its calls by name. Enabling and disabling
 * run the hooks here, while activity comes from the owning GameObject, so object_ must be set
 * before most of these methods are used. Routines and timed calls are handed to the app's
 * scheduler with this component as owner.
 */
#include "engine/Component.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/ObjectSet.h"

namespace dt {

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
