#include "Connections.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace brumelka::server {

struct ConnectionState {
    enum class Phase { Handshake, Reading, Serving, Writing, Lingering, Closed };
    using Clock = std::chrono::steady_clock;

    int fd = -1;
    SSL* ssl = nullptr;
    std::string address;  // as counted against the per-address cap
    std::string remoteIp, localIp;
    int remotePort = 0, localPort = 0;
    Phase phase = Phase::Reading;
    Clock::time_point since;  // when it began to wait for its current request
    Clock::time_point deadline;
    std::uint32_t watching = 0;
    std::string in;  // received and not yet answered; a request is handed out only whole
    std::string out;
    std::size_t outSent = 0;
    std::size_t requestEnd = 0;  // while serving: the bytes of `in` that make the request
    bool bodyUnread = false;
    bool continueSent = false;
    bool closeAfter = false;
    std::size_t requests = 0;
};

namespace {

using Phase = ConnectionState::Phase;

// A reply is at most the news plus its headers; anything larger is a fault, not something to buffer.
constexpr std::size_t kReplyBufferMax = 1024 * 1024;
constexpr std::size_t kReadChunk = 16 * 1024;
constexpr auto kNoticeEvery = std::chrono::seconds(10);

// The complete request, as the library reads it, and the reply it writes, kept for the reactor to send.
class RequestStream final : public httplib::Stream {
  public:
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

enum class Io { Done, WantRead, WantWrite, Closed, Failed };
struct IoResult {
    Io kind;
    std::size_t bytes = 0;
};

IoResult tlsResult(SSL* ssl, int rc) {
    switch (SSL_get_error(ssl, rc)) {
        case SSL_ERROR_WANT_READ:
            return {Io::WantRead};
        case SSL_ERROR_WANT_WRITE:
            return {Io::WantWrite};
        case SSL_ERROR_ZERO_RETURN:
            return {Io::Closed};
        default:
            ERR_clear_error();
            return {Io::Failed};
    }
}

IoResult socketResult(ssize_t n, Io wouldBlock) {
    if (n > 0) return {Io::Done, static_cast<std::size_t>(n)};
    if (n == 0) return {Io::Closed};
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {wouldBlock};
    return {Io::Failed};
}

IoResult receive(ConnectionState& c, char* buffer, std::size_t size) {
    if (c.ssl) {
        ERR_clear_error();
        const int n = SSL_read(c.ssl, buffer, static_cast<int>(size));
        if (n > 0) return {Io::Done, static_cast<std::size_t>(n)};
        return tlsResult(c.ssl, n);
    }
    return socketResult(::recv(c.fd, buffer, size, 0), Io::WantRead);
}

IoResult transmit(ConnectionState& c, const char* data, std::size_t size) {
    if (c.ssl) {
        ERR_clear_error();
        const int n = SSL_write(c.ssl, data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)));
        if (n > 0) return {Io::Done, static_cast<std::size_t>(n)};
        return tlsResult(c.ssl, n);
    }
    return socketResult(::send(c.fd, data, size, MSG_NOSIGNAL), Io::WantWrite);
}

const char* reasonPhrase(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 413:
            return "Payload Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 501:
            return "Not Implemented";
        default:
            return "Error";
    }
}

// IPv4 addresses count one by one; IPv6 ones by their /64, the block one subscriber usually holds.
std::string addressKey(const sockaddr_storage& peer, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (peer.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(peer);
        inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        ip = text;
        port = ntohs(a.sin_port);
        return ip;
    }
    if (peer.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(peer);
        inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
        ip = text;
        port = ntohs(a.sin6_port);
        if (IN6_IS_ADDR_V4MAPPED(&a.sin6_addr)) {
            inet_ntop(AF_INET, &a.sin6_addr.s6_addr[12], text, sizeof text);
            return text;
        }
        in6_addr block = a.sin6_addr;
        std::memset(&block.s6_addr[8], 0, 8);
        inet_ntop(AF_INET6, &block, text, sizeof text);
        return std::string(text) + "/64";
    }
    return "unknown";
}

void localAddress(int fd, std::string& ip, int& port) {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0) addressKey(local, ip, port);
}

}  // namespace

Connections::Connections(ConnectionLimits limits, SSL_CTX* tls, Serve serve, Log log)
    : limits_(std::move(limits)), tls_(tls), serve_(std::move(serve)), log_(std::move(log)) {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    wakeup_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epoll_ < 0 || wakeup_ < 0) {
        if (epoll_ >= 0) ::close(epoll_);
        if (wakeup_ >= 0) ::close(wakeup_);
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
    for (auto& worker : workers_) {
        if (worker.joinable()) worker.join();
    }
    if (reactor_.joinable()) reactor_.join();
    for (auto& [fd, c] : open_) {
        if (c->ssl) SSL_free(c->ssl);
        ::close(fd);
    }
    open_.clear();
    perAddress_.clear();
    graveyard_.clear();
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
        Clock::time_point wakeAt = nextExpiry_;
        if (refusedCount_ || evictedCount_ || expiredCount_)
            wakeAt = std::min(wakeAt, noticeSince_ + kNoticeEvery);
        if (wakeAt != Clock::time_point::max()) {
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
        }
        for (ConnectionState* c : done) served(*c);
        for (const int fd : accepted) admit(fd);
        const auto now = Clock::now();
        if (now >= nextExpiry_) expire(now);
        if ((refusedCount_ || evictedCount_ || expiredCount_) && now - noticeSince_ >= kNoticeEvery) {
            // A summary every 10 s at most: under attack a line per connection would flood the log.
            std::fprintf(
                stderr,
                "connections in the last 10 s: %zu refused at the caps, %zu closed to make room, %zu "
                "closed for not sending a whole request in time\n",
                refusedCount_, evictedCount_, expiredCount_);
            refusedCount_ = evictedCount_ = expiredCount_ = 0;
        }
        graveyard_.clear();
    }
}

// The oldest connection that is only waiting (for its request, or lingering), of one address or of all.
bool Connections::evict(const std::string* address) {
    ConnectionState* victim = nullptr;
    for (auto& [fd, c] : open_) {
        const bool waiting = c->phase == Phase::Handshake || c->phase == Phase::Reading;
        if ((!waiting && c->phase != Phase::Lingering) || (address && c->address != *address)) continue;
        const bool better = !victim || (c->phase == Phase::Lingering) > (victim->phase == Phase::Lingering) ||
                            ((c->phase == Phase::Lingering) == (victim->phase == Phase::Lingering) &&
                             c->since < victim->since);
        if (better) victim = c.get();
    }
    if (!victim) return false;
    tally(evictedCount_);
    close(*victim);
    return true;
}

void Connections::tally(std::size_t& counter) {
    if (!refusedCount_ && !evictedCount_ && !expiredCount_) noticeSince_ = Clock::now();
    ++counter;
}

void Connections::admit(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto c = std::make_unique<ConnectionState>();
    c->fd = fd;
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    c->address = getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0
                     ? addressKey(peer, c->remoteIp, c->remotePort)
                     : "unknown";
    localAddress(fd, c->localIp, c->localPort);

    const auto count = perAddress_.find(c->address);
    const bool roomForAddress =
        count == perAddress_.end() || count->second < limits_.perAddress || evict(&c->address);
    if (!roomForAddress || (open_.size() >= limits_.total && !evict(nullptr))) {
        tally(refusedCount_);
        ::close(fd);
        return;
    }
    if (tls_) {
        c->ssl = SSL_new(tls_);
        if (!c->ssl || SSL_set_fd(c->ssl, fd) != 1) {
            if (c->ssl) SSL_free(c->ssl);
            ERR_clear_error();
            ::close(fd);
            return;
        }
        SSL_set_accept_state(c->ssl);
        SSL_set_mode(c->ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        c->phase = Phase::Handshake;
    }
    const auto now = Clock::now();
    c->since = now;
    ConnectionState& state = *c;
    open_.emplace(fd, std::move(c));
    ++perAddress_[state.address];
    setDeadline(state, now + limits_.requestDeadline);
    watch(state, EPOLLIN);
}

void Connections::watch(ConnectionState& c, std::uint32_t events) {
    if (events == c.watching || c.phase == Phase::Closed) return;
    // A socket left registered while a worker serves it would report a hang-up on every wait.
    epoll_event event{};
    event.events = events;
    event.data.fd = c.fd;
    const int op = c.watching == 0 ? EPOLL_CTL_ADD : events == 0 ? EPOLL_CTL_DEL : EPOLL_CTL_MOD;
    epoll_ctl(epoll_, op, c.fd, &event);
    c.watching = events;
}

void Connections::setDeadline(ConnectionState& c, Clock::time_point deadline) {
    c.deadline = deadline;
    nextExpiry_ = std::min(nextExpiry_, deadline);
}

void Connections::expire(Clock::time_point now) {
    nextExpiry_ = Clock::time_point::max();
    std::vector<ConnectionState*> late;
    for (auto& [fd, c] : open_) {
        if (c->phase == Phase::Serving) continue;
        if (c->deadline <= now) {
            late.push_back(c.get());
        } else {
            nextExpiry_ = std::min(nextExpiry_, c->deadline);
        }
    }
    for (ConnectionState* c : late) {
        // An idle kept-alive connection running out is the normal end; a request cut short is not.
        if (c->phase == Phase::Handshake || (c->phase == Phase::Reading && !c->in.empty()))
            tally(expiredCount_);
        close(*c);
    }
}

void Connections::onEvent(ConnectionState& c, std::uint32_t) {
    switch (c.phase) {
        case Phase::Handshake:
            handshake(c);
            break;
        case Phase::Reading:
            if (c.outSent < c.out.size()) flush(c);
            if (c.phase == Phase::Reading) readRequest(c);
            break;
        case Phase::Writing:
            flush(c);
            break;
        case Phase::Lingering:
            drain(c);
            break;
        case Phase::Serving:
        case Phase::Closed:
            break;
    }
}

void Connections::handshake(ConnectionState& c) {
    ERR_clear_error();
    const int rc = SSL_do_handshake(c.ssl);
    if (rc == 1) {
        c.phase = Phase::Reading;
        watch(c, EPOLLIN);
        readRequest(c);
        return;
    }
    const IoResult r = tlsResult(c.ssl, rc);
    if (r.kind == Io::WantRead) {
        watch(c, EPOLLIN);
    } else if (r.kind == Io::WantWrite) {
        watch(c, EPOLLOUT);
    } else {
        close(c);
    }
}

void Connections::readRequest(ConnectionState& c) {
    char buffer[kReadChunk];
    while (c.phase == Phase::Reading) {
        const IoResult r = receive(c, buffer, sizeof buffer);
        switch (r.kind) {
            case Io::Done:
                c.in.append(buffer, r.bytes);
                if (!frame(c)) return;
                break;
            case Io::WantRead:
                watch(c, EPOLLIN | (c.outSent < c.out.size() ? std::uint32_t{EPOLLOUT} : 0u));
                return;
            case Io::WantWrite:
                watch(c, EPOLLOUT);
                return;
            case Io::Closed:
            case Io::Failed:
                close(c);
                return;
        }
    }
}

bool Connections::frame(ConnectionState& c) {
    if (c.in.empty()) return true;
    RequestFrame f = FrameRequest(c.in, limits_.framing);
    switch (f.kind) {
        case RequestFrame::Kind::Incomplete:
            if (f.expectContinue && !c.continueSent) {
                c.continueSent = true;
                c.out += "HTTP/1.1 100 Continue\r\n\r\n";
                flush(c);
            }
            return c.phase == Phase::Reading;
        case RequestFrame::Kind::Refused:
            if (log_) log_(f.method, f.target, f.status);
            refuse(c, f.status, f.reason);
            return false;
        case RequestFrame::Kind::Complete:
            break;
    }
    // The interim reply is sent here or was never asked for, so the library must not send one too.
    if (f.expectContinue) {
        const std::size_t length = f.expectLineEnd - f.expectLineStart;
        c.in.erase(f.expectLineStart, length);
        f.end -= length;
    }
    c.requestEnd = f.end;
    c.bodyUnread = f.bodyUnread;
    c.phase = Phase::Serving;
    watch(c, 0);
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(&c);
    }
    jobReady_.notify_one();
    return false;
}

void Connections::refuse(ConnectionState& c, int status, const std::string& reason) {
    const std::string body = reason + "\n";
    c.out += "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) +
             "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
             "\r\nConnection: close\r\n\r\n" + body;
    c.closeAfter = true;
    c.phase = Phase::Writing;
    setDeadline(c, Clock::now() + limits_.replyDeadline);
    flush(c);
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
        const bool close = c->bodyUnread || c->requests + 1 >= limits_.requestsPerConnection;
        bool closed = false;
        bool answered = false;
        try {
            RequestStream stream(*c);
            answered = serve_(stream, close, closed);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "request failed: %s\n", e.what());
        }
        c->closeAfter = close || closed || !answered;
        {
            std::lock_guard lock(mutex_);
            done_.push_back(c);
        }
        wake();
    }
}

void Connections::served(ConnectionState& c) {
    c.in.erase(0, c.requestEnd);
    c.requestEnd = 0;
    ++c.requests;
    c.phase = Phase::Writing;
    setDeadline(c, Clock::now() + limits_.replyDeadline);
    flush(c);
}

void Connections::flush(ConnectionState& c) {
    while (c.outSent < c.out.size()) {
        const IoResult r = transmit(c, c.out.data() + c.outSent, c.out.size() - c.outSent);
        switch (r.kind) {
            case Io::Done:
                c.outSent += r.bytes;
                break;
            case Io::WantWrite:
                watch(c, EPOLLOUT | (c.phase == Phase::Reading ? std::uint32_t{EPOLLIN} : 0u));
                return;
            case Io::WantRead:
                watch(c, EPOLLIN);
                return;
            case Io::Closed:
            case Io::Failed:
                close(c);
                return;
        }
    }
    c.out.clear();
    c.outSent = 0;
    if (c.phase == Phase::Writing) {
        sent(c);
    } else if (c.phase == Phase::Reading) {
        watch(c, EPOLLIN);
    }
}

void Connections::sent(ConnectionState& c) {
    if (c.closeAfter) {
        linger(c);
        return;
    }
    const auto now = Clock::now();
    c.phase = Phase::Reading;
    c.continueSent = false;
    c.since = now;
    setDeadline(c, now + limits_.keepAliveDeadline);
    watch(c, EPOLLIN);
    // A pipelined request may be here already, and TLS may hold bytes that the socket no longer signals.
    if (frame(c)) readRequest(c);
}

void Connections::linger(ConnectionState& c) {
    if (c.ssl) {
        ERR_clear_error();
        SSL_shutdown(c.ssl);
        ERR_clear_error();
    }
    ::shutdown(c.fd, SHUT_WR);
    c.phase = Phase::Lingering;
    setDeadline(c, Clock::now() + limits_.linger);
    watch(c, EPOLLIN);
    drain(c);
}

// Whatever the client still sends is read and dropped, a bounded amount per turn so that others go on.
void Connections::drain(ConnectionState& c) {
    thread_local char sink[64 * 1024];
    for (int turn = 0; turn < 4; ++turn) {
        const ssize_t n = ::recv(c.fd, sink, sizeof sink, 0);
        if (n > 0) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        close(c);
        return;
    }
}

void Connections::close(ConnectionState& c) {
    if (c.phase == Phase::Closed) return;
    if (c.watching) epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
    c.watching = 0;
    if (c.ssl) SSL_free(c.ssl);
    c.ssl = nullptr;
    ::close(c.fd);
    c.phase = Phase::Closed;
    auto count = perAddress_.find(c.address);
    if (count != perAddress_.end() && --count->second == 0) perAddress_.erase(count);
    // Kept until the end of this turn of the loop, so that callers up the stack still hold a valid object.
    auto it = open_.find(c.fd);
    if (it != open_.end()) {
        graveyard_.push_back(std::move(it->second));
        open_.erase(it);
    }
}

}  // namespace brumelka::server
