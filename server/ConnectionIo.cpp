// Reads and writes of one connection, over TLS or the bare socket, and the addresses it is counted by.
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <openssl/err.h>

#include <algorithm>
#include <cstring>

#include "ConnectionState.h"

namespace brumelka::server {

namespace {

// A would-block errno does not say which direction stalled, so the caller passes the readiness to
// wait for. EINTR counts as not ready too: the call is retried on the next event.
IoResult socketResult(ssize_t n, Io wouldBlock) {
    if (n > 0) return {Io::Done, static_cast<std::size_t>(n)};
    if (n == 0) return {Io::Closed};
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {wouldBlock};
    return {Io::Failed};
}

}  // namespace

// Call it straight after the failed SSL call on the same thread, since SSL_get_error also reads
// that thread's error queue.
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

IoResult receive(ConnectionState& c, char* buffer, std::size_t size) {
    if (c.ssl) {
        // An error left in the queue by another connection would make SSL_get_error misreport this
        // one.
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
        // The cap of 1048576 bytes keeps the length within an int; the caller advances by the
        // bytes reported and calls again for the rest.
        const int n = SSL_write(c.ssl, data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)));
        if (n > 0) return {Io::Done, static_cast<std::size_t>(n)};
        return tlsResult(c.ssl, n);
    }
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE and by
    // default end the process.
    return socketResult(::send(c.fd, data, size, MSG_NOSIGNAL), Io::WantWrite);
}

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
        // An IPv4 client reaching an IPv6 socket gets the same key as over plain IPv4, while ip
        // keeps the mapped form.
        if (IN6_IS_ADDR_V4MAPPED(&a.sin6_addr)) {
            inet_ntop(AF_INET, &a.sin6_addr.s6_addr[12], text, sizeof text);
            return text;
        }
        in6_addr block = a.sin6_addr;
        // Zeroing bytes 8 to 15 leaves the 64-bit prefix, so hosts within one such block share a
        // key.
        std::memset(&block.s6_addr[8], 0, 8);
        inet_ntop(AF_INET6, &block, text, sizeof text);
        return std::string(text) + "/64";
    }
    return "unknown";
}

void localAddress(int fd, std::string& ip, int& port) {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    // Only ip and port matter here, so the key is dropped; if getsockname fails both keep their
    // earlier values.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0) addressKey(local, ip, port);
}

}  // namespace brumelka::server
