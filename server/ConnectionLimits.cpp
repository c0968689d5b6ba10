// The shares of the connection slots, per client address and in all, and the deadlines that close those that
// wait too long. A connection never loses its place to a newer one while it is young enough to be at work:
// over its address's slots the newcomer waits its turn unread, and the slots go round.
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

namespace {

template <class List>
void eraseOne(List& list, ConnectionState* c) {
    const auto it = std::find(list.begin(), list.end(), c);
    if (it != list.end()) list.erase(it);
}

bool awaitsRequest(const ConnectionState& c) {
    return c.phase == Phase::Handshake || c.phase == Phase::Reading;
}

}  // namespace

void Connections::tally(std::size_t& counter) {
    if (!refusedCount_ && !waitedCount_ && !evictedCount_ && !expiredCount_) noticeSince_ = Clock::now();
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
    const bool known = getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0;
    c->address = known ? addressKey(peer, c->remoteIp, c->remotePort) : "unknown";
    c->proxied = known && proxies_.any() && proxies_.trusts(peer);
    localAddress(fd, c->localIp, c->localPort);

    // A proxy's share has a key no address has: a request it forwards for nobody counts as its own address.
    AddressShare& share = this->share(c->proxied ? "proxy " + c->address : c->address);
    share.proxy = c->proxied;
    if (!makeRoom(share)) {
        tally(refusedCount_);
        ::close(fd);
        if (share.held() == 0) emptied_.push_back(share.key);
        return;
    }
    const auto now = Clock::now();
    c->since = now;
    c->share = &share;
    c->phase = Phase::Waiting;
    ConnectionState& state = *c;
    open_.emplace(fd, std::move(c));
    setDeadline(state, now + limits_.requestDeadline);
    if (share.proxy) {
        activate(state, now);
        return;
    }
    if (share.waiting.empty()) {
        if (share.slots.size() >= limits_.perAddress) {
            if (ConnectionState* victim = stalled(share, now)) {
                tally(evictedCount_);
                close(*victim);
            }
        }
        if (share.slots.size() < limits_.perAddress) {
            activate(state, now);
            return;
        }
    }
    // Not read at all until its turn: a waiting connection costs its socket and nothing else.
    share.waiting.push_back(&state);
    press(share);
}

// At the cap of all connections the address that holds the most gives way (the newcomer counted with its
// own): one of its finished connections, else its newest waiting one, else a stalled one. When that is the
// newcomer's own address and it has neither of the first and last, the newcomer is the one refused.
bool Connections::makeRoom(AddressShare& share) {
    if (open_.size() < limits_.total) return true;
    AddressShare* biggest = &share;
    std::size_t most = share.held() + 1;
    for (auto& [key, other] : addresses_) {
        if (other.held() > most) {
            most = other.held();
            biggest = &other;
        }
    }
    ConnectionState* victim = nullptr;
    if (!biggest->lingering.empty()) {
        victim = biggest->lingering.front();
    } else if (biggest != &share && !biggest->waiting.empty()) {
        victim = biggest->waiting.back();
    } else {
        victim = stalled(*biggest, Clock::now());
    }
    if (!victim) return false;
    tally(evictedCount_);
    close(*victim);
    return true;
}

// Gives a connection its slot, and with it the whole stall time to send its request, however long it waited
// for it; its first bytes are usually here already.
void Connections::activate(ConnectionState& c, Clock::time_point now) {
    c.since = now;
    c.share->slots.push_back(&c);
    if (c.phase == Phase::Queued) {
        dispatch(c);
        return;
    }
    if (!tls_) {
        c.phase = Phase::Reading;
        watch(c, EPOLLIN);
        readRequest(c);
        return;
    }
    c.phase = Phase::Handshake;
    c.ssl = SSL_new(tls_);
    if (!c.ssl || SSL_set_fd(c.ssl, c.fd) != 1) {
        ERR_clear_error();
        close(c);
        return;
    }
    SSL_set_accept_state(c.ssl);
    SSL_set_mode(c.ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    watch(c, EPOLLIN);
    handshake(c);
}

AddressShare& Connections::share(const std::string& key) {
    auto [entry, added] = addresses_.try_emplace(key);
    if (added) entry->second.key = key;
    return entry->second;
}

// A request a trusted proxy forwarded leaves the proxy's share for its client's, and takes a slot there as a
// connection of that client would: at once when one is free and nobody of the client waits, else in its turn.
// Returns whether it has its slot.
bool Connections::seat(ConnectionState& c, std::size_t headEnd, Clock::time_point now) {
    std::string key = c.address;
    if (const auto client = proxies_.client(std::string_view(c.in).substr(0, headEnd))) {
        std::string ip;
        int port = 0;
        key = addressKey(*client, ip, port);
    }
    release(c);
    AddressShare& client = share(key);
    c.share = &client;
    if (client.waiting.empty() && client.slots.size() < limits_.perAddress) {
        client.slots.push_back(&c);
        return true;
    }
    c.phase = Phase::Queued;
    c.since = now;
    watch(c, 0);
    client.waiting.push_back(&c);
    press(client);
    return false;
}

// Back from its client's share to its proxy's, once its reply is out or refused.
void Connections::goHome(ConnectionState& c) {
    release(c);
    c.share = &share("proxy " + c.address);
    c.share->proxy = true;
    c.share->slots.push_back(&c);
}

void Connections::press(AddressShare& share) {
    if (share.pressed) return;
    share.pressed = true;
    pressed_.push_back(&share);
}

// The oldest of the address's connections that has waited for its request past the stall time.
ConnectionState* Connections::stalled(AddressShare& share, Clock::time_point now) {
    ConnectionState* oldest = nullptr;
    for (ConnectionState* c : share.slots) {
        if (awaitsRequest(*c) && now - c->since >= limits_.stallAfter &&
            (!oldest || c->since < oldest->since))
            oldest = c;
    }
    return oldest;
}

// Hands the address's free slots, and those of its stalled connections, to its waiting ones, oldest first.
// While any wait, each reply closes its connection, so that every connection
// of the address gets a request in turn. One that has waited past the stall time with no slot to be had is
// closed unread.
void Connections::balance(AddressShare& share, Clock::time_point now) {
    while (!share.waiting.empty()) {
        ConnectionState& next = *share.waiting.front();
        if (share.slots.size() < limits_.perAddress) {
            share.waiting.pop_front();
            activate(next, now);
            continue;
        }
        ConnectionState* victim = stalled(share, now);
        if (!victim) break;
        tally(evictedCount_);
        close(*victim);
    }
    while (!share.waiting.empty() && now - share.waiting.front()->since >= limits_.stallAfter) {
        ConnectionState& late = *share.waiting.front();
        if (late.phase != Phase::Queued) {
            tally(waitedCount_);
            close(late);
            continue;
        }
        // Read already, and the proxy would turn a closed connection into its own error: it is told why.
        share.waiting.pop_front();
        late.phase = Phase::Reading;
        goHome(late);
        const RequestFrame request = FrameRequest(late.in, limits_.framing);
        if (log_) log_(request.method, request.target, 503);
        late.in.clear();
        late.requestEnd = 0;
        refuse(late, 503, "busy: too many requests from one address at once");
    }
    if (share.waiting.empty()) return;
    Clock::time_point again = share.waiting.front()->since + limits_.stallAfter;
    for (const ConnectionState* c : share.slots) {
        if (awaitsRequest(*c)) again = std::min(again, c->since + limits_.stallAfter);
    }
    nextTurn_ = std::min(nextTurn_, again);
}

// Takes a connection out of its address's lists, as it closes or its slot is done with.
void Connections::release(ConnectionState& c) {
    AddressShare* share = c.share;
    if (!share) return;
    switch (c.phase) {
        case Phase::Waiting:
        case Phase::Queued:
            eraseOne(share->waiting, &c);
            break;
        case Phase::Lingering:
            eraseOne(share->lingering, &c);
            break;
        case Phase::Closed:
            return;
        default:
            eraseOne(share->slots, &c);
            if (!share->waiting.empty()) press(*share);
            break;
    }
    if (share->held() == 0) emptied_.push_back(share->key);
}

void Connections::setDeadline(ConnectionState& c, Clock::time_point deadline) {
    c.deadline = deadline;
    nextExpiry_ = std::min(nextExpiry_, deadline);
}

void Connections::expire(Clock::time_point now) {
    nextExpiry_ = Clock::time_point::max();
    std::vector<ConnectionState*> late;
    for (auto& [fd, c] : open_) {
        // A request read whole is past its deadline's reach; one queued for its client's slot has the stall
        // time instead.
        if (c->phase == Phase::Serving || c->phase == Phase::Queued) continue;
        if (c->deadline <= now) {
            late.push_back(c.get());
        } else {
            nextExpiry_ = std::min(nextExpiry_, c->deadline);
        }
    }
    for (ConnectionState* c : late) {
        // An idle kept-alive connection running out is the normal end; a request cut short is not.
        if (c->phase == Phase::Waiting || c->phase == Phase::Handshake ||
            (c->phase == Phase::Reading && !c->in.empty()))
            tally(expiredCount_);
        close(*c);
    }
}

}  // namespace brumelka::server
