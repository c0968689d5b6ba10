#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "RequestFraming.h"
#include "TrustedProxies.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace httplib {
class Stream;
}

namespace brumelka::server {

struct ConnectionLimits {
    FramingLimits framing;
    // From opening a connection (TLS handshake included) to the last byte of its first request.
    std::chrono::milliseconds requestDeadline{10'000};
    // From a reply to the last byte of the next request on the same connection; an idle connection closes
    // then.
    std::chrono::milliseconds keepAliveDeadline{5'000};
    std::chrono::milliseconds replyDeadline{10'000};  // to send a reply
    // After a refusal the server reads on, this long at most, so that the client sees the reply rather than
    // a reset while it still sends.
    std::chrono::milliseconds linger{2'000};
    // Connections of one client address (IPv6: one /64) served at a time; the address's others wait their
    // turn, unread, oldest first.
    std::size_t perAddress = 16;
    // A connection that has had its slot this long (a kept-alive one: since its last reply) and still waits
    // for its request, the TLS handshake included, is stalled: one of its address that waits may take its
    // slot. One that has waited this long for a slot, with none to be had, is closed unread. A handshake and
    // a request take a few round trips.
    std::chrono::milliseconds stallAfter{1'000};
    // Open connections in all, waiting ones too; kept under the process's file limit.
    std::size_t total = 1000;
    // They only parse, read the store (which takes one request at a time) and format: a few are plenty.
    std::size_t workers = 4;
    std::size_t requestsPerConnection = 100;
};

struct ConnectionState;

// One client address's connections, the connection thread's own: those being served hold its slots, the
// others wait their turn.
struct AddressShare {
    std::string key;
    // A trusted proxy's connections between requests: no cap of its own, as each request then takes a slot
    // of its client.
    bool proxy = false;
    std::vector<ConnectionState*> slots;   // at most ConnectionLimits::perAddress
    std::deque<ConnectionState*> waiting;  // oldest first
    std::vector<ConnectionState*> lingering;
    bool pressed = false;  // listed to be looked at again
    std::size_t held() const { return slots.size() + waiting.size() + lingering.size(); }
};

// Every client connection of the server. One thread reads requests whole (the TLS handshake included) and
// writes replies, with no blocking read or write, so that a slow client costs a socket and a buffer but never
// a worker; a request goes to a worker only once all of it has arrived. Requests that break the limits are
// answered here (413, 431, 400, 501) and never reach the library. Each client address is served a few
// connections at a time, and its others wait their turn (ConnectionLimits.cpp).
class Connections {
  public:
    // Answers one complete request from `stream` into it; `close` asks for the connection to close after the
    // reply, and the answer sets `closed` when the request asked for that. Returns false when nothing could
    // be answered. Runs on a worker.
    using Serve = std::function<bool(httplib::Stream& stream, bool close, bool& closed)>;
    // A reply decided here: method and path as received, and the status.
    using Log = std::function<void(const std::string& method, const std::string& target, int status)>;
    // Any other line for the log (a summary, a fault); it must not block.
    using Note = std::function<void(std::string line)>;

    // `tls` may be null for plain HTTP.
    Connections(ConnectionLimits limits, SSL_CTX* tls, Serve serve, Log log, Note note,
                TrustedProxies proxies = {});
    ~Connections();
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;

    void start();
    // New connections shake hands with `tls` from now on; those open keep the one they began with. Any
    // thread; takes a reference of its own.
    void replaceTls(SSL_CTX* tls);
    // Takes over an accepted socket; any thread.
    void add(int fd);
    // Closes every connection and ends the threads; any thread, more than once.
    void stop();

  private:
    using Clock = std::chrono::steady_clock;

    void loop();
    void admit(int fd);
    bool makeRoom(AddressShare& share);
    void activate(ConnectionState& c, Clock::time_point now);
    bool seat(ConnectionState& c, std::size_t headEnd, Clock::time_point now);
    void goHome(ConnectionState& c);
    AddressShare& share(const std::string& key);
    void dispatch(ConnectionState& c);
    void press(AddressShare& share);
    void balance(AddressShare& share, Clock::time_point now);
    ConnectionState* stalled(AddressShare& share, Clock::time_point now);
    void release(ConnectionState& c);
    void onEvent(ConnectionState& c, std::uint32_t events);
    void handshake(ConnectionState& c);
    void readRequest(ConnectionState& c);
    bool frame(ConnectionState& c);
    void refuse(ConnectionState& c, int status, const std::string& reason);
    void served(ConnectionState& c);
    void flush(ConnectionState& c);
    void sent(ConnectionState& c);
    void linger(ConnectionState& c);
    void drain(ConnectionState& c);
    void close(ConnectionState& c);
    void watch(ConnectionState& c, std::uint32_t events);
    void setDeadline(ConnectionState& c, Clock::time_point deadline);
    void expire(Clock::time_point now);
    void tally(std::size_t& counter);
    void work();
    void wake();

    ConnectionLimits limits_;
    SSL_CTX* tls_;  // a reference of its own, the reactor's
    Serve serve_;
    Log log_;
    Note note_;
    TrustedProxies proxies_;

    int epoll_ = -1;
    int wakeup_ = -1;
    std::thread reactor_;
    std::vector<std::thread> workers_;
    bool started_ = false;

    // Shared with the accept thread and the workers.
    std::mutex mutex_;
    std::condition_variable jobReady_;
    std::vector<int> accepted_;
    std::deque<ConnectionState*> jobs_;
    SSL_CTX* nextTls_ = nullptr;  // for the reactor to take up
    std::vector<ConnectionState*> done_;
    bool stopping_ = false;

    // The reactor thread's own.
    std::unordered_map<int, std::unique_ptr<ConnectionState>> open_;
    std::unordered_map<std::string, AddressShare> addresses_;
    std::vector<AddressShare*> pressed_;  // with connections waiting for their turn, or a slot just freed
    std::vector<std::string> emptied_;    // addresses that may hold no connection any more
    std::vector<std::unique_ptr<ConnectionState>> graveyard_;
    Clock::time_point nextExpiry_ = Clock::time_point::max();
    Clock::time_point nextTurn_ = Clock::time_point::max();  // when a pressed address must be looked at again
    Clock::time_point noticeSince_{};                        // the first of the connections counted below
    // Connections refused at the cap of all, closed unread after waiting for their turn, stalled ones closed
    // to make room and those closed at their deadline, logged as one summary.
    std::size_t refusedCount_ = 0, waitedCount_ = 0, evictedCount_ = 0, expiredCount_ = 0;
};

}  // namespace brumelka::server
