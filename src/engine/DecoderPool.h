#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace eng {

// The program's few worker threads that decode pictures and recordings ahead of their use, started when
// first needed and shared by every screen: however fast screens change, no more threads run and no more
// decoded pictures are held at once. Jobs run in the order they were posted. The browser build has none.
namespace decoders {
// Two to four: the main thread takes an unbegun picture itself, so a screen's first frame decodes on all.
int Threads();
void Post(std::function<void()> job);
}  // namespace decoders

// One decoding on the pool. The one who needs it and finds it not begun runs it on the spot rather than
// wait for its turn; one no longer wanted is dropped unbegun, or its result released once it is made.
template <class R>
class Decoding {
  public:
    Decoding() = default;
    explicit Decoding(std::function<R()> work) : state_(std::make_shared<State>()) {
        state_->work = std::move(work);
        decoders::Post([s = state_] {
            std::function<R()> work;
            {
                std::lock_guard lock(s->mutex);
                if (s->phase != Phase::Queued) return;
                s->phase = Phase::Running;
                work = std::move(s->work);
            }
            R r = work();
            std::lock_guard lock(s->mutex);
            if (s->release) {
                s->release(r);
                s->phase = Phase::Dropped;
            } else {
                s->result = std::move(r);
                s->phase = Phase::Done;
            }
            s->done.notify_all();
        });
    }
    Decoding(Decoding&&) noexcept = default;
    Decoding& operator=(Decoding&&) noexcept = default;
    ~Decoding() { Abandon(); }

    bool valid() const { return state_ != nullptr; }
    bool Ready() const {
        std::lock_guard lock(state_->mutex);
        return state_->phase == Phase::Done;
    }
    // The result: made here when no worker has begun it, else waited for. Once only.
    R Get() {
        auto s = std::exchange(state_, nullptr);
        std::unique_lock lock(s->mutex);
        if (s->phase == Phase::Queued) {
            s->phase = Phase::Dropped;
            std::function<R()> work = std::move(s->work);
            lock.unlock();
            return work();
        }
        s->done.wait(lock, [&] { return s->phase == Phase::Done; });
        s->phase = Phase::Dropped;
        return std::move(*s->result);
    }
    // Not wanted: an unbegun one never runs, a made result goes to release, at once or when it is made.
    void Cancel(std::function<void(R&)> release) {
        if (!state_) return;
        auto s = std::exchange(state_, nullptr);
        std::lock_guard lock(s->mutex);
        if (s->phase == Phase::Queued) {
            s->phase = Phase::Dropped;
            s->work = nullptr;
        } else if (s->phase == Phase::Running) {
            s->release = std::move(release);
        } else if (s->phase == Phase::Done) {
            if (release) release(*s->result);
            s->result.reset();
            s->phase = Phase::Dropped;
        }
        keep_ = std::move(s);
    }
    // Until a worker that has begun it is done (what it reads must outlive it).
    void Wait() {
        auto s = state_ ? state_ : keep_;
        if (!s) return;
        std::unique_lock lock(s->mutex);
        s->done.wait(lock, [&] { return s->phase != Phase::Running; });
    }

  private:
    enum class Phase { Queued, Running, Done, Dropped };
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        Phase phase = Phase::Queued;
        std::function<R()> work;
        std::optional<R> result;
        std::function<void(R&)> release;
    };
    void Abandon() {
        if (state_) Cancel(nullptr);
    }
    std::shared_ptr<State> state_;
    std::shared_ptr<State> keep_;  // a cancelled one, for Wait
};

}  // namespace eng
