#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace eng {

class WebRequest;

// What a suspended sequence waits for; the scheduler checks it once a frame.
struct WaitState {
    enum class Kind { None, Seconds, Frame, Request } kind = Kind::None;
    double start = 0;         // game time when the wait began
    double seconds = 0;       // for Seconds
    uint64_t startFrame = 0;  // the frame in which the wait began; a wait never ends in that frame
    const WebRequest* request = nullptr;
};

// A timed sequence: a C++20 coroutine owned by a scene object's component. Move-only; hand it to
// Component::StartCoroutine, which runs it to its first wait at once.
class [[nodiscard]] Task {
  public:
    struct promise_type {
        WaitState wait;
        std::exception_ptr error;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : h_(h) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (h_) h_.destroy();
    }
    Handle Release() { return std::exchange(h_, {}); }

  private:
    Handle h_;
};

// The clock the awaiters read; set by the world that runs the sequences.
struct SequenceClock {
    double time = 0;
    uint64_t frame = 0;
};
SequenceClock& CurrentClock();

// co_await Wait(s): ends at the first later frame on which s seconds of game time have passed.
struct Wait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept {
        auto& w = h.promise().wait;
        w.kind = WaitState::Kind::Seconds;
        w.start = CurrentClock().time;
        w.seconds = seconds;
        w.startFrame = CurrentClock().frame;
    }
    void await_resume() const noexcept {}
};

// co_await NextFrame(): ends on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept {
        auto& w = h.promise().wait;
        w.kind = WaitState::Kind::Frame;
        w.startFrame = CurrentClock().frame;
    }
    void await_resume() const noexcept {}
};

}  // namespace eng
