/*
 * Holds coroutines that resume when their wait ends, and calls by name with a delay and an
 * optional repeat. Each entry pairs a raw owner pointer with a shared life token, so it can
 * outlast its component and be dropped on a later pass. Both lists take their clocks from one
 * Time.
 */
#pragma once

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Time.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dt {

class Component;

// The waiting routines and pending calls of one app: lists walked once a frame, in the order
// they were started.
class Scheduler {
public:
    // Keeps a reference, so the Time must outlive the scheduler.
    explicit Scheduler(const Time& time) : time_(time) {}
    ~Scheduler();

    double scaledNow() const { return time_.time(); }
    double realNow() const { return time_.realTime(); }
    std::uint64_t frame() const { return time_.frame(); }
    std::uint64_t nextFrame() const { return time_.nextFrame(); }

    void start(Component& owner, std::string name, Routine r);
    void stop(const Component& owner, std::string_view name);
    void stopAll(const Component& owner);
    bool isRunning(const Component& owner, std::string_view name) const;

    void invoke(Component& owner, std::string name, double delay, double period);
    void cancelInvoke(const Component& owner, std::string_view name);   // empty: all
    void cancelAllInvokes(const Component& owner);
    bool isInvoking(const Component& owner, std::string_view name) const;

    void runDueCalls();
    void runDueRoutines();
    void clear();

    // Leaves out stopped routines that still await removal.
    std::size_t routineCount() const;

private:
    struct Running {
        Component* owner;
        std::shared_ptr<LifeToken> life;
        std::string name;
        Routine routine;
        bool stopped = false;
    };
    struct Call {
        Component* owner;
        std::shared_ptr<LifeToken> life;
        std::string name;
        // On the scaled clock, never the real one.
        double due;
        // Zero or less fires once.
        double period;
        bool cancelled = false;
    };

    bool due(const Routine& r) const;
    void resume(Running& r);
    void compact();

    const Time& time_;
    // Held by pointer so that a Running keeps its address while its routine starts others.
    std::vector<std::unique_ptr<Running>> routines_;
    std::vector<Call> calls_;
    bool walking_ = false;
};

} // namespace dt
