#include "DecoderPool.h"

#include <SDL.h>

#include <algorithm>
#include <deque>
#include <thread>
#include <vector>

namespace eng::decoders {

namespace {

class Pool {
  public:
    void Post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            if (threads_.empty())
                for (int i = 0, n = Threads(); i < n; ++i) threads_.emplace_back([this] { Work(); });
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }
    // At the program's end: what is queued is still done (its owners wait for it), then the threads end.
    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

  private:
    void Work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
            // SDL keeps each thread's error text until the thread says it is done with it.
            SDL_TLSCleanup();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    bool stop_ = false;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

int Threads() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 2, 4);
}

void Post(std::function<void()> job) {
    ThePool().Post(std::move(job));
}

}  // namespace eng::decoders
