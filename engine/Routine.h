#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace dt {

class Scheduler;

enum class WaitKind { None, Scaled, Real, Frame };

// A timed routine: a coroutine that waits in scaled seconds, real seconds or frames.
// It does nothing until the scheduler starts it; then it runs at once up to its first wait.
class Routine {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        WaitKind wait = WaitKind::None;
        double until = 0.0;        // clock value for Scaled and Real
        std::uint64_t notBefore = 0;   // a timed wait never ends in the frame it began in
        std::uint64_t untilFrame = 0;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept
    {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }
    void reset()
    {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

private:
    Handle handle_;
};

struct WaitSeconds {
    double seconds;
    bool real;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits in scaled time: halts while the time scale is 0.
inline WaitSeconds seconds(double t) { return {t, false}; }
// Waits in real time: goes on while the game is paused.
inline WaitSeconds realSeconds(double t) { return {t, true}; }
inline WaitNextFrame nextFrame() { return {}; }

} // namespace dt
