/*
 * Callers queue lines under mutex_, and one thread in run() swaps the whole queue out and writes
 * it with the lock released, so a slow output delays that thread alone. changed_ announces new
 * lines, the stop and a finished batch to different waiters, hence notify_all. The destructor sets
 * stopping_ and joins once run() has tried to write what was left.
 */
#include "LogQueue.h"

#include <errno.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace brumelka::server {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWaitAtEnd = std::chrono::seconds(1);

}  // namespace

LogQueue::LogQueue(int fd, std::size_t maxQueued, bool stamped)
    : fd_(fd), maxQueued_(maxQueued), stamped_(stamped) {
    thread_ = std::thread([this] { run(); });
}

LogQueue::~LogQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::string LogQueue::timestamp() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm utc{};
    gmtime_r(&now.tv_sec, &utc);
    char text[64];
    // `tm` counts years from 1900 and months from 0. Milliseconds are cut off, not rounded:
    // 42,999,999 ns gives .042.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, now.tv_nsec / 1'000'000);
    return text;
}

bool LogQueue::isJournal(int fd) {
    const char* stream = std::getenv("JOURNAL_STREAM");
    struct stat st {};
    if (!stream || fstat(fd, &st) != 0) return false;
    unsigned long long device = 0, inode = 0;
    char end = 0;
    // The `%c` must find nothing: `8:123` reads two items and passes, `8:123x` reads three and
    // fails. The numbers are compared because the variable is inherited even by a process whose
    // stderr was redirected.
    return std::sscanf(stream, "%llu:%llu%c", &device, &inode, &end) == 2 && device == st.st_dev &&
           inode == st.st_ino;
}

void LogQueue::write(std::string line) {
    // Stamped as it is logged, not as it is written: a slow stderr must not move the times.
    if (stamped_) line.insert(0, timestamp());
    {
        std::lock_guard lock(mutex_);
        // The stamp counts too. With 65,536 bytes allowed and 65,500 queued, a line of 50 is
        // dropped, yet a later one of 30 still fits.
        if (queued_ + line.size() > maxQueued_) {
            ++dropped_;
            return;
        }
        queued_ += line.size();
        lines_.push_back(std::move(line));
    }
    changed_.notify_all();
}

void LogQueue::flush() {
    std::unique_lock lock(mutex_);
    // run() empties lines_ before anything is out, so writing_ must be checked as well; broken_
    // ends the wait on a failed output.
    changed_.wait_for(lock, std::chrono::seconds(10),
                      [this] { return broken_ || (lines_.empty() && dropped_ == 0 && !writing_); });
}

// Writes all of `text` unless stderr stays full past the end's grace or fails. The descriptor is shared with
// the rest of the process and is left blocking; a write of up to PIPE_BUF bytes once poll says there is room
// does not block.
bool LogQueue::put(const std::string& text) {
    Clock::time_point giveUp = Clock::time_point::max();
    std::size_t done = 0;
    while (done < text.size()) {
        pollfd p{fd_, POLLOUT, 0};
        // The 100 ms timeout lets a full output be left to look at stopping_. The first such look
        // after the stop sets giveUp one second ahead, and later progress does not move it.
        const int ready = ::poll(&p, 1, 100);
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0) {
            std::lock_guard lock(mutex_);
            if (stopping_ && giveUp == Clock::time_point::max()) giveUp = Clock::now() + kWaitAtEnd;
            if (Clock::now() >= giveUp) return false;
            continue;
        }
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
        const std::size_t size = std::min<std::size_t>(text.size() - done, PIPE_BUF);
        const ssize_t n = ::write(fd_, text.data() + done, size);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void LogQueue::run() {
    for (;;) {
        std::deque<std::string> batch;
        std::size_t dropped = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !lines_.empty() || dropped_ > 0; });
            // When stopping, queued lines still make a last batch, but a count of dropped lines
            // alone does not.
            if (lines_.empty() && (dropped_ == 0 || stopping_)) return;
            batch.swap(lines_);
            queued_ = 0;
            dropped = dropped_;
            dropped_ = 0;
            writing_ = true;
        }
        std::string text;
        if (dropped > 0) {
            text = (stamped_ ? timestamp() : std::string()) + "log: " + std::to_string(dropped) +
                   " lines dropped, stderr was not being read\n";
        }
        for (const std::string& line : batch) text += line;
        // Only this thread changes broken_, so it may read it without the lock. After a failure
        // batches are discarded, which keeps the queue emptying.
        const bool written = broken_ || put(text);
        {
            std::lock_guard lock(mutex_);
            writing_ = false;
            if (!written) broken_ = true;
        }
        changed_.notify_all();
    }
}

}  // namespace brumelka::server
