/*
 * Sockets given to add() wait in accepted_ until the reactor, woken through an eventfd, admits
 * them. A request goes to a worker as a pointer in jobs_, is answered from memory by serve_, and
 * returns through done_ for the reactor to send. mutex_ guards these queues, nextTls_ and the
 * start and stop flags. The other connection lists belong to the reactor and need no lock, so
 * stop() joins the threads before it empties them.
 */
#include "Connections.h"

#include <errno.h>
#include <httplib.h>
#include <openssl/ssl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "ConnectionState.h"

namespace brumelka::server {

namespace {

// A reply is at most the news plus its headers; anything larger is a fault, not something to buffer.
constexpr std::size_t kReplyBufferMax = 1024 * 1024;
constexpr auto kNoticeEvery = std::chrono::seconds(10);

// The complete request, as the library reads it, and the reply it writes, kept for the reactor to send.
class RequestStream final : public httplib::Stream {
  public:
    // The view points into `c.in`, so that buffer must not change while the stream is in use. It
    // ends at requestEnd, which hides any bytes of a following request.
    explicit RequestStream(ConnectionState& c) : c_(c), request_(c.in.data(), c.requestEnd) {}

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const std::size_t n = std::min(size, request_.size() - pos_);
        std::memcpy(ptr, request_.data() + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        // All or nothing: with 1,048,000 bytes kept, 600 more would make 1,048,600, over the
        // 1,048,576 allowed, so none are added and the write fails.
        if (c_.out.size() + size > kReplyBufferMax) return -1;
        c_.out.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.remoteIp;
        port = c_.remotePort;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.localIp;
        port = c_.localPort;
    }
    socket_t socket() const override { return c_.fd; }

  private:
    ConnectionState& c_;
    std::string_view request_;
    std::size_t pos_ = 0;
};

}  // namespace

Connections::Connections(ConnectionLimits limits, SSL_CTX* tls, Serve serve, Log log, Note note,
                         TrustedProxies proxies)
    : limits_(std::move(limits)),
      tls_(tls),
      serve_(std::move(serve)),
      log_(std::move(log)),
      note_(std::move(note)),
      proxies_(std::move(proxies)) {
    if (tls_) SSL_CTX_up_ref(tls_);
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    wakeup_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epoll_ < 0 || wakeup_ < 0) {
        // A constructor that throws gets no destructor call, so the descriptors and the TLS
        // reference taken above are given back by hand.
        if (epoll_ >= 0) ::close(epoll_);
        if (wakeup_ >= 0) ::close(wakeup_);
        SSL_CTX_free(tls_);
        throw std::runtime_error(std::string("cannot set up the connection loop: ") + std::strerror(errno));
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = wakeup_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, wakeup_, &event);
}

Connections::~Connections() {
    stop();
    ::close(wakeup_);
    ::close(epoll_);
    SSL_CTX_free(tls_);
    SSL_CTX_free(nextTls_);
}

void Connections::replaceTls(SSL_CTX* tls) {
    SSL_CTX_up_ref(tls);
    {
        std::lock_guard lock(mutex_);
        // Afterwards `tls` holds a context the reactor never took up, or null, which SSL_CTX_free
        // ignores; it is freed outside the lock.
        std::swap(nextTls_, tls);
    }
    SSL_CTX_free(tls);
    wake();
}

void Connections::start() {
    std::lock_guard lock(mutex_);
    if (started_ || stopping_) return;
    started_ = true;
    reactor_ = std::thread([this] { loop(); });
    for (std::size_t i = 0; i < std::max<std::size_t>(1, limits_.workers); ++i) {
        workers_.emplace_back([this] { work(); });
    }
}

void Connections::add(int fd) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            accepted_.push_back(fd);
            fd = -1;
        }
    }
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    wake();
}

void Connections::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    jobReady_.notify_all();
    wake();
    // Joining waits for a request still being answered, so stop() must not run on a worker or the
    // reactor. A second call finds nothing joinable and empty containers.
    for (auto& worker : workers_) {
        if (worker.joinable()) worker.join();
    }
    if (reactor_.joinable()) reactor_.join();
    for (auto& [fd, c] : open_) {
        if (c->ssl) SSL_free(c->ssl);
        ::close(fd);
    }
    open_.clear();
    addresses_.clear();
    pressed_.clear();
    emptied_.clear();
    graveyard_.clear();
    // Another thread may still be in add(), hence the lock; with stopping_ set, add() closes what
    // it gets and accepted_ grows no more.
    std::lock_guard lock(mutex_);
    for (const int fd : accepted_) ::close(fd);
    accepted_.clear();
    jobs_.clear();
    done_.clear();
}

void Connections::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeup_, &one, sizeof one);
}

void Connections::loop() {
    std::vector<epoll_event> events(256);
    for (;;) {
        int timeout = -1;
        Clock::time_point wakeAt = std::min(nextExpiry_, nextTurn_);
        const bool counted = refusedCount_ || waitedCount_ || evictedCount_ || expiredCount_;
        if (counted) wakeAt = std::min(wakeAt, noticeSince_ + kNoticeEvery);
        if (wakeAt != Clock::time_point::max()) {
            // Rounded up, since rounding down would turn the last 0.4 ms before a deadline into a
            // timeout of 0 and spin until it passed. A deadline already past is negative and
            // becomes 0; with none, the timeout stays -1 and only an event or wake() ends the
            // wait.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - Clock::now());
            timeout = static_cast<int>(std::clamp<long long>(wait.count(), 0, 60'000));
        }
        const int n = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), timeout);
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == wakeup_) {
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t r = ::read(wakeup_, &count, sizeof count);
                continue;
            }
            // An event whose connection is no longer open finds nothing. New sockets are admitted
            // only after the batch, so a stale event cannot reach a newcomer with the same
            // descriptor number.
            auto it = open_.find(fd);
            if (it != open_.end()) onEvent(*it->second, events[i].events);
        }
        std::vector<int> accepted;
        std::vector<ConnectionState*> done;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            accepted.swap(accepted_);
            done.swap(done_);
            if (nextTls_) {
                // Each open connection's SSL holds its own reference to the one it began with.
                SSL_CTX_free(tls_);
                tls_ = nextTls_;
                nextTls_ = nullptr;
            }
        }
        for (ConnectionState* c : done) served(*c);
        for (const int fd : accepted) admit(fd);
        const auto now = Clock::now();
        if (now >= nextExpiry_) expire(now);
        nextTurn_ = Clock::time_point::max();
        std::vector<AddressShare*> pressed;
        // The list is swapped out and all its flags cleared before the first balance(), so an
        // address pressed during this pass is listed afresh for the next one.
        pressed.swap(pressed_);
        for (AddressShare* share : pressed) share->pressed = false;
        for (AddressShare* share : pressed) {
            balance(*share, now);
            if (!share->waiting.empty()) press(*share);
            if (share->held() == 0) emptied_.push_back(share->key);
        }
        for (const std::string& key : emptied_) {
            const auto it = addresses_.find(key);
            // Checked again, as the address may have gained a connection since it was listed. A
            // pressed one must stay, because pressed_ holds a pointer to it.
            if (it != addresses_.end() && it->second.held() == 0 && !it->second.pressed) addresses_.erase(it);
        }
        emptied_.clear();
        if ((refusedCount_ || waitedCount_ || evictedCount_ || expiredCount_) &&
            now - noticeSince_ >= kNoticeEvery) {
            // A summary every 10 s at most: under attack a line per connection would flood the log.
            char line[400];
            std::snprintf(
                line, sizeof line,
                "connections in the last 10 s: %zu refused at the cap of all, %zu closed unread after "
                "waiting for their turn, %zu stalled ones closed to make room, %zu closed for not "
                "sending a whole request in time\n",
                refusedCount_, waitedCount_, evictedCount_, expiredCount_);
            if (note_) note_(line);
            refusedCount_ = waitedCount_ = evictedCount_ = expiredCount_ = 0;
        }
        // Freed only now, when the events, replies and balancing of this pass are done with their
        // pointers.
        graveyard_.clear();
    }
}

void Connections::work() {
    for (;;) {
        ConnectionState* c = nullptr;
        {
            std::unique_lock lock(mutex_);
            jobReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            c = jobs_.front();
            jobs_.pop_front();
        }
        // Decided before the answer, so that the reply can announce it. With a limit of 100 and
        // `requests` at 99, 99 + 1 >= 100 closes the connection after this reply.
        const bool close = c->bodyUnread || c->yield || c->requests + 1 >= limits_.requestsPerConnection;
        bool closed = false;
        bool answered = false;
        try {
            RequestStream stream(*c);
            answered = serve_(stream, close, closed);
        } catch (const std::exception& e) {
            if (note_) note_(std::string("request failed: ") + e.what() + "\n");
        }
        // An exception leaves `answered` false, so a failed request also ends its connection.
        c->closeAfter = close || closed || !answered;
        {
            std::lock_guard lock(mutex_);
            // From here the connection is the reactor's again and this worker must not touch it;
            // the lock also makes the reply written above visible there.
            done_.push_back(c);
        }
        wake();
    }
}

}  // namespace brumelka::server
