/*
 * Runs coroutines and delayed calls by name for components, one pass over each list at a time. An
 * awaiter stores its wake condition in the coroutine's promise as it suspends; runDueRoutines
 * tests that condition through due() and resumes what is ready. Stopping and cancelling only set
 * flags, and each pass erases the flagged entries after its loop, so a routine or call may stop
 * others, or itself, while the list is walked.
 */
#include "engine/Scheduler.h"

#include "engine/Component.h"
#include "engine/GameObject.h"

#include <algorithm>

namespace dt {

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept
{
    auto& p = h.promise();
    p.wait = real ? WaitKind::Real : WaitKind::Scaled;
    // The deadline is fixed on the chosen clock at suspension: 0.5 seconds awaited at time 2.0
    // gives 2.5.
    p.until = (real ? p.scheduler->realNow() : p.scheduler->scaledNow()) + seconds;
    p.notBefore = p.scheduler->nextFrame();
}

void WaitNextFrame::await_suspend(Routine::Handle h) const noexcept
{
    auto& p = h.promise();
    p.wait = WaitKind::Frame;
    p.untilFrame = p.scheduler->frame() + 1;
}

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear()
{
    routines_.clear();
    calls_.clear();
}

void Scheduler::start(Component& owner, std::string name, Routine r)
{
    // Each entry has its own allocation, so ref stays valid if the routine starts another one
    // during its first run and routines_ reallocates.
    auto entry = std::make_unique<Running>(Running{&owner, owner.lifeToken(), std::move(name), std::move(r)});
    // Must be set before the first resume, because the awaiters read clocks and frame numbers
    // through this pointer.
    entry->routine.handle().promise().scheduler = this;
    Running& ref = *entry;
    routines_.push_back(std::move(entry));
    // Runs at once up to its first wait.
    resume(ref);
}

void Scheduler::resume(Running& r)
{
    if (r.stopped || r.routine.done()) return;
    auto h = r.routine.handle();
    // Clears the old condition; a routine that suspends without setting a new one is due at the
    // next walk.
    h.promise().wait = WaitKind::None;
    h.resume();
    if (h.done()) r.stopped = true;
}

void Scheduler::stop(const Component& owner, std::string_view name)
{
    // Stops every routine of this owner with the name, since start() accepts duplicates.
    for (auto& r : routines_)
        if (r->owner == &owner && r->name == name) r->stopped = true;
}

void Scheduler::stopAll(const Component& owner)
{
    for (auto& r : routines_)
        if (r->owner == &owner) r->stopped = true;
}

bool Scheduler::isRunning(const Component& owner, std::string_view name) const
{
    for (const auto& r : routines_)
        if (r->owner == &owner && r->name == name && !r->stopped && r->life->alive) return true;
    return false;
}

bool Scheduler::due(const Routine& r) const
{
    const auto& p = r.handle().promise();
    switch (p.wait) {
    // A wait of 0 or less still lets the frame end before it resumes.
    case WaitKind::Scaled: return frame() >= p.notBefore && scaledNow() >= p.until - Time::kTolerance;
    case WaitKind::Real: return frame() >= p.notBefore && realNow() >= p.until - Time::kTolerance;
    case WaitKind::Frame: return frame() >= p.untilFrame;
    case WaitKind::None: return true;
    }
    return false;
}

void Scheduler::runDueRoutines()
{
    // Routines started while walking wait for the next frame's walk.
    std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Running* r = routines_[i].get();
        if (r->stopped) continue;
        // The token is tested first, so owner is dereferenced only while it is alive. An inactive
        // object ends its routines for good; reactivating it does not resume them.
        if (!r->life->alive || r->owner->isDestroyed() || !r->owner->gameObject().activeInHierarchy()) {
            r->stopped = true;
            continue;
        }
        if (due(r->routine)) resume(*r);
    }
    compact();
}

void Scheduler::compact()
{
    // Destroying a finished coroutine frame is safe here: none of them is running.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const auto& r) { return r->stopped; }),
                    routines_.end());
}

std::size_t Scheduler::routineCount() const
{
    return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->stopped; }));
}

void Scheduler::invoke(Component& owner, std::string name, double delay, double period)
{
    // A negative delay counts as 0. At time 10, delay 1 and period 0.5 give a first due time of
    // 11, then 11.5.
    calls_.push_back(Call{&owner, owner.lifeToken(), std::move(name), scaledNow() + std::max(0.0, delay), period});
}

void Scheduler::cancelInvoke(const Component& owner, std::string_view name)
{
    for (auto& c : calls_)
        if (c.owner == &owner && (name.empty() || c.name == name)) c.cancelled = true;
}

void Scheduler::cancelAllInvokes(const Component& owner) { cancelInvoke(owner, {}); }

bool Scheduler::isInvoking(const Component& owner, std::string_view name) const
{
    for (const auto& c : calls_)
        if (c.owner == &owner && !c.cancelled && c.life->alive && (name.empty() || c.name == name)) return true;
    return false;
}

void Scheduler::runDueCalls()
{
    double now = scaledNow();
    // Calls added during this pass lie beyond n and wait for the next one, even with no delay.
    std::size_t n = calls_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // By index: a call may add calls, which may move the vector.
        if (calls_[i].cancelled) continue;
        // Unlike routines, calls still fire while their owner's object is inactive.
        if (!calls_[i].life->alive || calls_[i].owner->isDestroyed()) {
            calls_[i].cancelled = true;
            continue;
        }
        if (now < calls_[i].due - Time::kTolerance) continue;
        Component* owner = calls_[i].owner;
        std::string name = calls_[i].name;
        // The entry is rescheduled or retired before the op runs, so the op can cancel its own
        // repeat or invoke itself again.
        if (calls_[i].period > 0) {
            // Counting from due rather than now keeps the rhythm: due 2.0 with period 0.5, run at
            // 2.1, gives 2.5. Run at 4.0, 2.5 is already past, so the next is 4.5.
            calls_[i].due += calls_[i].period;
            // A period shorter than a frame still fires once a frame, not in bursts.
            if (calls_[i].due < now - Time::kTolerance) calls_[i].due = now + calls_[i].period;
        } else {
            calls_[i].cancelled = true;
        }
        // The name is resolved only now; an unknown name or an op that takes an argument does
        // nothing, yet the firing is used up.
        if (const TypeInfo* t = owner->typeInfo())
            if (const OpInfo* op = t->op(name); op && op->arg == ArgKind::None) op->call(*owner, Arg{});
    }
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.cancelled; }), calls_.end());
}

} // namespace dt
