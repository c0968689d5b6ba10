#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace brumelka::server {

// The server's log lines, written to stderr by a thread of their own, so that a reader of stderr that is slow
// or gone (a pipe nobody reads) never holds up a connection. Lines wait in a bounded queue; when it is full
// they are dropped and counted, and the count is logged once stderr takes lines again. Each line starts with
// the time it was logged (UTC, to the millisecond) unless the reader stamps lines itself, as the journal
// does.
class LogQueue {
  public:
    static constexpr std::size_t kMaxQueued = 64 * 1024;  // bytes of lines waiting to be written

    explicit LogQueue(int fd = 2, std::size_t maxQueued = kMaxQueued, bool stamped = true);
    // Writes what is left for a second at most, then ends the thread.
    ~LogQueue();
    LogQueue(const LogQueue&) = delete;
    LogQueue& operator=(const LogQueue&) = delete;

    // Any thread; never waits for the output. `line` ends with a line break.
    void write(std::string line);
    // Waits (10 s at most) until every line so far is out or dropped.
    void flush();

    // `2026-12-25T17:30:05.042Z `: ISO 8601 in UTC, so that lines from servers in other zones compare.
    static std::string timestamp();
    // Whether `fd` is the stream systemd connected to the journal (JOURNAL_STREAM), whose lines carry the
    // journal's own time.
    static bool isJournal(int fd);

  private:
    void run();
    bool put(const std::string& text);

    const int fd_;
    const std::size_t maxQueued_;
    const bool stamped_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> lines_;
    std::size_t queued_ = 0;   // bytes in `lines_`
    std::size_t dropped_ = 0;  // since the last notice of them
    bool writing_ = false;     // a batch is on its way out
    bool broken_ = false;      // stderr failed (closed, or full at the end): nothing more is written
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace brumelka::server
