// One connection from its first byte to its close: the TLS handshake, a request read and framed whole, handed
// to a worker or refused here, the reply written, then the next request or a linger before the close.
#include <errno.h>
#include <openssl/err.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

#include "ConnectionState.h"

namespace brumelka::server {

namespace {

constexpr std::size_t kReadChunk = 16 * 1024;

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
        case 503:
            return "Service Unavailable";
        default:
            return "Error";
    }
}

}  // namespace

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
        case Phase::Waiting:
        case Phase::Queued:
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
    if (c.proxied) {
        // Its connection is the proxy's, not the client's: a turn ends with the request, not the connection.
        c.yield = false;
        if (!seat(c, f.headEnd, Clock::now())) return false;
    } else {
        c.yield = !c.share->waiting.empty();
    }
    dispatch(c);
    return false;
}

void Connections::dispatch(ConnectionState& c) {
    c.phase = Phase::Serving;
    watch(c, 0);
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(&c);
    }
    jobReady_.notify_one();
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
    if (c.proxied && !c.share->proxy) goHome(c);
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
    // Done with its slot: what is left is to let the client read the reply.
    release(c);
    c.phase = Phase::Lingering;
    c.share->lingering.push_back(&c);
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
    release(c);
    c.share = nullptr;
    if (c.watching) epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
    c.watching = 0;
    if (c.ssl) SSL_free(c.ssl);
    c.ssl = nullptr;
    ::close(c.fd);
    c.phase = Phase::Closed;
    // Kept until the end of this turn of the loop, so that callers up the stack still hold a valid object.
    auto it = open_.find(c.fd);
    if (it != open_.end()) {
        graveyard_.push_back(std::move(it->second));
        open_.erase(it);
    }
}

}  // namespace brumelka::server
