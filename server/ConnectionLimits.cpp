// The caps on open connections, of one address and in all, and the deadlines that close those that wait
// too long.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "ConnectionState.h"

namespace brumelka::server {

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

}  // namespace brumelka::server
