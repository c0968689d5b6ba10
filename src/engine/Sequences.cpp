// The world's timed sequences: started, resumed when their wait ends, awaited, stopped, and ended with
// their owner or the objects they act on.
#include <algorithm>
#include <limits>

#include "World.h"

namespace eng {

namespace {
// Waits compare game time that is a sum of frame steps; allow for the rounding of that sum.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// Takes the coroutine frame out of the task, so from here the list entry is what gets it
// destroyed. An empty task gives an empty handle.
Coroutine World::StartCoroutine(Component& owner, Task task, std::initializer_list<Life> targets) {
    Task::Handle h = task.Release();
    if (!h) return {};
    h.promise().owner = &owner;
    uint64_t id = nextSequenceId_++;
    // Listed before it first runs, since its body may ask about, stop or start sequences while
    // still inside this call. List iterators stay valid when others are added.
    sequences_.push_back(Sequence{h, &owner, owner.Life(), std::vector<Life>(targets), id, false});
    ResumeSequence(std::prev(sequences_.end()));
    // The sequence may already have ended and left the list; an id, unlike a pointer to the entry,
    // can still be asked about.
    return Coroutine(this, id);
}

bool World::SequenceRunning(uint64_t id) const {
    for (auto& s : sequences_)
        if (s.id == id) return !s.stopped;
    return false;
}

// Only marks the entry. Destroying the frame here would be undefined behaviour for a sequence
// stopping itself, and erasing could invalidate the iterators of a loop whose work led to this
// call.
void World::StopSequence(uint64_t id) {
    for (auto& s : sequences_)
        if (s.id == id) s.stopped = true;
}

bool Coroutine::Running() const {
    return world_ && world_->SequenceRunning(id_);
}

void Coroutine::Stop() {
    if (world_) world_->StopSequence(id_);
}

bool World::SequenceGone(const Sequence& s) const {
    if (s.stopped || s.ownerLife.expired()) return true;
    for (const Life& t : s.targets)
        if (t.expired()) return true;
    return false;
}

// Resumes the deepest sequence of the chain, then climbs for as long as the innermost one has
// finished. The entry may be erased on return, so a caller must not use its iterator afterwards.
void World::ResumeSequence(std::list<Sequence>::iterator it) {
    Task::Handle root = it->handle;
    Task::Handle h = Innermost(root);
    // Cleared before resuming, because the next co_await inside resume() writes the new wait to
    // the same place.
    h.promise().wait = WaitState{};
    h.resume();
    // An awaited sequence that ended hands back to the one awaiting it, at once.
    for (;;) {
        h = Innermost(root);
        // An error at any depth ends the whole chain: if A awaits B and B throws, A is destroyed
        // with B and cannot catch it at its co_await.
        if (h.promise().error) {
            std::exception_ptr e = h.promise().error;
            CallSafely("sequence", [&] { std::rethrow_exception(e); });
            root.destroy();
            sequences_.erase(it);
            return;
        }
        if (!h.done() || h == root) break;
        Task::Handle parent = h.promise().parent;
        // Detached first, or the parent's promise would destroy the child a second time and
        // Innermost would follow a dead handle.
        parent.promise().child = {};
        h.destroy();
        parent.promise().wait = WaitState{};
        parent.resume();
    }
    if (root.done() || it->stopped) {
        root.destroy();
        sequences_.erase(it);
    }
}

void World::RunSequences() {
    for (auto it = sequences_.begin(); it != sequences_.end();) {
        // Taken first, as ResumeSequence may erase the current entry.
        auto next = std::next(it);
        // A sequence whose owner or target is gone, or that was stopped, ends quietly.
        if (SequenceGone(*it)) {
            it->handle.destroy();
            sequences_.erase(it);
            it = next;
            continue;
        }
        const WaitState& w = Innermost(it->handle).promise().wait;
        // Read only after SequenceGone has ruled out an expired owner, whose pointer must not be
        // followed. A sequence whose owner is pending destruction stays listed but is not resumed.
        bool ownerLive = !it->owner->object()->PendingDestroy();
        bool ready = false;
        if (ownerLive && clock_.frame > w.startFrame) {
            switch (w.kind) {
                case WaitState::Kind::Seconds:
                    // Ten steps of 0.1 add up to 0.9999999999999999, which without the tolerance
                    // would hold Wait{1} back one more frame.
                    ready = clock_.time - w.start + kTimeEpsilon >= w.seconds;
                    break;
                case WaitState::Kind::Frame:
                    ready = true;
                    break;
                case WaitState::Kind::Request:
                    ready = w.request && w.request->done();
                    break;
                case WaitState::Kind::Condition:
                    ready = !w.condition || w.condition();
                    break;
                case WaitState::Kind::None:
                    ready = true;
                    break;
            }
        }
        if (ready) ResumeSequence(it);
        it = next;
    }
}

// Ends the sequences owned by root or by an object below it, found by climbing from each owner.
// Frames are destroyed on the spot, so none of those sequences may be executing during the call.
void World::DropSequencesOf(Object* root) {
    for (auto it = sequences_.begin(); it != sequences_.end();) {
        bool mine = it->ownerLife.expired();
        if (!mine)
            for (Object* o = it->owner->object(); o; o = o->parent_)
                if (o == root) mine = true;
        if (mine) {
            it->handle.destroy();
            it = sequences_.erase(it);
        } else {
            ++it;
        }
    }
}

void WaitAny::Add(const Wait& w) {
    Entry& e = entries_.emplace_back();
    e.kind = WaitState::Kind::Seconds;
    e.seconds = w.seconds;
}

void WaitAny::Add(WaitUntil w) {
    Entry& e = entries_.emplace_back();
    e.kind = WaitState::Kind::Condition;
    e.condition = std::move(w.condition);
}

// Keeps the address only: the request must outlive the wait.
void WaitAny::Add(const WebRequest& r) {
    Entry& e = entries_.emplace_back();
    e.kind = WaitState::Kind::Request;
    e.request = &r;
}

void WaitAny::Add(Task& t) {
    Entry& e = entries_.emplace_back();
    e.task = std::move(t);
    e.isTask = true;
}

bool WaitAny::Ended(const Entry& e) const {
    if (e.isTask) return !e.running.Running();
    switch (e.kind) {
        case WaitState::Kind::Seconds:
            return CurrentClock().time - start_ + kTimeEpsilon >= e.seconds;
        case WaitState::Kind::Request:
            return e.request->done();
        case WaitState::Kind::Condition:
            return !e.condition || e.condition();
        default:
            return true;
    }
}

// Runs both when the wait ends and when the WaitAny is destroyed; stopping an ended or never
// started task does nothing.
void WaitAny::StopTasks() {
    for (Entry& e : entries_) e.running.Stop();
}

void WaitAny::await_suspend(Task::Handle h) {
    start_ = CurrentClock().time;
    first_ = -1;
    WaitState& w = h.promise().wait;
    w.kind = WaitState::Kind::Condition;
    w.startFrame = CurrentClock().frame;
    // Captures this, so the WaitAny must stay where it is until the wait ends. The scheduler's
    // call stores the index that await_resume later returns.
    w.condition = [this] {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (Ended(entries_[i])) {
                first_ = static_cast<int>(i);
                return true;
            }
        return false;
    };
    // Started after the wait is set: a task that runs to its end at once is seen next frame, as any wait is.
    Component* owner = h.promise().owner;
    for (Entry& e : entries_)
        if (e.isTask && owner) e.running = owner->world().StartCoroutine(*owner, std::move(e.task));
}

// With *value 0, by 1 and more meaning below 3, apply gets 1, 2 and 3, and the sequence ends one
// period after the 3. value must stay valid throughout, as more reads it before alive is asked.
Task Steps(float* value, float by, std::function<bool(float)> more, double period,
           std::function<void(float)> apply, std::function<bool()> alive) {
    while (more(*value)) {
        if (alive && !alive()) co_return;
        *value += by;
        apply(*value);
        co_await Wait{period};
    }
}

Task Tween(double seconds, std::function<void(float)> apply, std::function<bool()> alive) {
    const double start = CurrentClock().time;
    for (;;) {
        if (alive && !alive()) co_return;
        // The argument order matters: with seconds 0 the first division is 0/0, and std::min
        // returns its first argument when the second is NaN, so t is 1 and the tween ends at once.
        const float t = std::min(1.0f, static_cast<float>((CurrentClock().time - start) / seconds));
        apply(t);
        if (t >= 1) co_return;
        co_await Wait{0.0001};  // the next frame
    }
}

// The earliest game time at which a wait can end: waits of 2 s from 10 and 0.5 s from 11 give
// 11.5. Other kinds have no known end and must be checked every frame, so one of them makes the
// answer the current time. With nothing pending it is infinity.
double World::NextWaitDeadline() const {
    double best = input.settling() ? input.settleUntil() : std::numeric_limits<double>::infinity();
    for (auto& s : sequences_) {
        const WaitState& w = Innermost(s.handle).promise().wait;
        if (w.kind == WaitState::Kind::Seconds)
            best = std::min(best, w.start + w.seconds);
        else
            return clock_.time;
    }
    return best;
}

}  // namespace eng
