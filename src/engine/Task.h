#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>
#include "Coroutines.h"

namespace eng {

class Component;
class WebRequest;
class World;

// What a suspended sequence waits for; the scheduler checks it once a frame.
struct WaitState {
    enum class Kind { None, Seconds, Frame, Request, Condition } kind = Kind::None;
    double start = 0;         // game time when the wait began
    double seconds = 0;       // for Seconds
    uint64_t startFrame = 0;  // the frame in which the wait began; a wait never ends in that frame
    const WebRequest* request = nullptr;
    std::function<bool()> condition;  // for Condition
};

// A timed sequence: a C++20 coroutine owned by a scene object's component. Move-only; hand it to
// Component::StartCoroutine, which runs it to its first wait at once, or co_await it from another sequence,
// which runs it to its end before going on. An awaited sequence lives and dies with the one awaiting it.
class [[nodiscard]] Task {
  public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;
    struct promise_type {
        WaitState wait;
        std::exception_ptr error;
        Handle child;                // the sequence this one awaits, if any
        Handle parent;               // the sequence that awaits this one, if any
        Component* owner = nullptr;  // the component that started the chain, once started
        ~promise_type() {
            if (child) child.destroy();
        }
        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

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

    // co_await task: the awaiting sequence goes on when the awaited one has ended. Only a named task can be
    // awaited (`Task t = F(); co_await t;`): GCC 12 may destroy twice the temporaries of a co_await
    // expression, and a task's arguments often hold closures and shared pictures.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        // The child runs to its first wait now, resumed from here rather than by symmetric transfer, which
        // WebAssembly can only do with tail calls that not every browser has.
        void await_suspend(Handle parent) noexcept {
            parent.promise().child = child;
            child.promise().parent = parent;
            child.promise().owner = parent.promise().owner;
            child.resume();
        }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() & { return Awaiter{Release()}; }
    Awaiter operator co_await() && = delete;

  private:
    Handle h_;
};

// The innermost sequence that a chain of awaits is waiting in.
inline Task::Handle Innermost(Task::Handle h) {
    while (h && h.promise().child) h = h.promise().child;
    return h;
}

// A running sequence, as StartCoroutine hands it back: it can be asked whether it still runs, and stopped.
// An empty or ended handle is harmless.
class Coroutine {
  public:
    Coroutine() = default;
    Coroutine(World* world, uint64_t id) : world_(world), id_(id) {}
    bool Running() const;
    // Ends the sequence; it never resumes. From inside itself it ends at its next wait.
    void Stop();

  private:
    World* world_ = nullptr;
    uint64_t id_ = 0;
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

// co_await WaitUntil{f}: ends on the first later frame on which f() is true, checked once a frame. Keep
// f's captures plain (pointers, numbers): see Task's co_await.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) noexcept {
        auto& w = h.promise().wait;
        w.kind = WaitState::Kind::Condition;
        w.condition = std::move(condition);
        w.startFrame = CurrentClock().frame;
    }
    void await_resume() const noexcept {}
};

// co_await a named WaitAny: ends on the first later frame on which one of its waits has ended, and gives that
// wait's place in the list (the earliest place when several end in one frame). A wait is a Wait, a WaitUntil,
// a web request, or a Task: the task runs beside the awaiting sequence from the co_await on, started by the
// same component, and is stopped as soon as the WaitAny ends or goes. Awaited outside a started sequence,
// a task counts as ended. Like WaitUntil it is checked every frame, so the loop does not sleep through it.
class WaitAny {
  public:
    template <class... W>
    explicit WaitAny(W&&... waits) {
        (Add(std::forward<W>(waits)), ...);
    }
    WaitAny(const WaitAny&) = delete;
    WaitAny& operator=(const WaitAny&) = delete;
    ~WaitAny() { StopTasks(); }

    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h);
    int await_resume() {
        StopTasks();
        return first_;
    }

  private:
    struct Entry {
        WaitState::Kind kind = WaitState::Kind::None;
        double seconds = 0;
        std::function<bool()> condition;
        const WebRequest* request = nullptr;
        Task task;
        Coroutine running;
        bool isTask = false;
    };
    void Add(const Wait& w);
    void Add(WaitUntil w);
    void Add(const WebRequest& r);
    void Add(Task& t);
    bool Ended(const Entry& e) const;
    void StopTasks();
    std::vector<Entry> entries_;
    double start_ = 0;
    int first_ = -1;
};

// co_await a named Steps(...) (see Task's co_await): `*value` moves by `by` and `apply` gets the new value,
// at once and then every `period` seconds of game time, for as long as more(*value) holds before the step.
// The check that fails ends it without a wait, so what follows runs in that frame. With `alive` given, it
// ends before any step at which alive() is false (the object it moves is gone); the awaiting sequence asks
// again.
Task Steps(float* value, float by, std::function<bool(float)> more, double period,
           std::function<void(float)> apply, std::function<bool()> alive = {});

// co_await a named Tween(...): apply(t) at once and then every frame, t being the share of `seconds` of game
// time gone by (at most 1), ending after the call with 1. With `alive` given, it ends before any call at
// which alive() is false.
Task Tween(double seconds, std::function<void(float)> apply, std::function<bool()> alive = {});

}  // namespace eng
