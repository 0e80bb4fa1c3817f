#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

// A routine is a C++20 coroutine run by the frame loop on behalf of a component
// (Component::StartCoroutine). Inside it:
//   co_await NextFrame();          resume in the next frame
//   co_await Seconds(s);           after s seconds of game (scaled) time
//   co_await RealSeconds(s);       after s seconds of real time
//   co_await Until(pred);          in the first frame where pred() holds
//   co_await OtherRoutine();       run another routine to its end, then continue
// Waits resume after the frame's updates. With GCC 12 a lambda built inside the co_await
// operand must capture only by reference or `this`: by-value captures are destroyed twice
// (scripts/check_coroutine_lambdas.py, run by ctest, flags them). Build such a lambda in a
// statement of its own and pass it in. A routine ends when its component's object is
// deactivated or destroyed, when it is stopped, or when it returns; an exception inside it is
// logged and ends it.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class WaitKind { None, Frame, GameTime, RealTime, Until, Child };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;                 // deadline for GameTime / RealTime
        std::function<bool()> predicate;  // for Until
        Handle child;                     // nested routine being awaited
        Handle parent;                    // set on a nested routine
        uint64_t waitFrame = 0;           // frame in which the wait began
        bool failed = false;              // ended by an exception

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    Handle release() { return std::exchange(h_, {}); }

    // Awaiting a routine runs it as a child of the awaiting one.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    void await_suspend(Handle awaiting) noexcept;
    void await_resume() const noexcept {}

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

namespace detail {
double GameTimeNow();
double RealTimeNow();
uint64_t FrameNow();
}  // namespace detail

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::WaitKind::Frame;
        h.promise().waitFrame = detail::FrameNow();
    }
    void await_resume() const noexcept {}
};

struct Seconds {
    double seconds;
    explicit Seconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::WaitKind::GameTime;
        h.promise().until = detail::GameTimeNow() + seconds;
        h.promise().waitFrame = detail::FrameNow();
    }
    void await_resume() const noexcept {}
};

struct RealSeconds {
    double seconds;
    explicit RealSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::WaitKind::RealTime;
        h.promise().until = detail::RealTimeNow() + seconds;
        h.promise().waitFrame = detail::FrameNow();
    }
    void await_resume() const noexcept {}
};

struct Until {
    std::function<bool()> predicate;
    explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = Routine::WaitKind::Until;
        h.promise().predicate = std::move(predicate);
        h.promise().waitFrame = detail::FrameNow();
    }
    void await_resume() const noexcept {}
};

inline void Routine::await_suspend(Handle awaiting) noexcept {
    awaiting.promise().wait = WaitKind::Child;
    awaiting.promise().child = h_;
    h_.promise().parent = awaiting;
}

}  // namespace engine
