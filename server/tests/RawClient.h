#pragma once

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace brumelka::server::testing_support {

// A plain-HTTP client on loopback for what a well-behaved client never sends: heads without their bodies,
// endless chunks, a byte at a time.
class RawClient {
  public:
    explicit RawClient(int port, const char* from = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) throw std::runtime_error("cannot make a socket");
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            throw std::runtime_error(std::string("cannot bind to ") + from);
        }
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
            throw std::runtime_error("cannot connect");
        }
    }
    ~RawClient() { ::close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool send(std::string_view data) {
        while (!data.empty()) {
            const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Sends `piece` over and over, as a client that reads while it uploads, until the server answers, stops
    // taking bytes or `max` bytes have gone. Returns how many went.
    std::size_t sendUntilAnswered(const std::string& piece, std::size_t max) {
        std::size_t sent = 0, offset = 0;
        while (sent < max) {
            pollfd p{fd_, POLLIN | POLLOUT, 0};
            if (::poll(&p, 1, 10'000) <= 0 || (p.revents & (POLLIN | POLLERR | POLLHUP))) break;
            const ssize_t n =
                ::send(fd_, piece.data() + offset, piece.size() - offset, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
            offset = (offset + static_cast<std::size_t>(n)) % piece.size();
        }
        return sent;
    }

    // One whole reply (head and a Content-Length body), or what came before the server closed or 10 s passed.
    std::string readReply() {
        std::string& reply = pending_;
        for (;;) {
            const std::size_t headEnd = reply.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                const std::size_t length =
                    header(reply, "Content-Length").empty()
                        ? 0
                        : std::strtoul(header(reply, "Content-Length").c_str(), nullptr, 10);
                if (reply.size() >= headEnd + 4 + length) {
                    std::string one = reply.substr(0, headEnd + 4 + length);
                    reply.erase(0, one.size());  // a pipelined reply may follow
                    return one;
                }
            }
            pollfd p{fd_, POLLIN, 0};
            char buffer[4096];
            const ssize_t n = ::poll(&p, 1, 10'000) > 0 ? ::recv(fd_, buffer, sizeof buffer, 0) : 0;
            if (n <= 0) return std::exchange(reply, {});
            reply.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // Whether the server has closed the connection, waiting up to `ms` for it; bytes it sent are dropped.
    bool closedByServer(int ms) {
        pollfd p{fd_, POLLIN, 0};
        while (::poll(&p, 1, ms) > 0) {
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
        }
        return false;
    }

    // Whether nothing has come from the server (no reply, no close) so far.
    bool quiet() {
        pollfd p{fd_, POLLIN, 0};
        return pending_.empty() && ::poll(&p, 1, 0) == 0;
    }

    static int status(const std::string& reply) {
        return reply.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(reply.c_str() + 9) : 0;
    }
    static std::string header(const std::string& reply, const std::string& name) {
        const std::size_t at = reply.find("\r\n" + name + ": ");
        if (at == std::string::npos || at > reply.find("\r\n\r\n")) return "";
        const std::size_t start = at + name.size() + 4;
        return reply.substr(start, reply.find("\r\n", start) - start);
    }
    static std::string body(const std::string& reply) {
        const std::size_t headEnd = reply.find("\r\n\r\n");
        return headEnd == std::string::npos ? "" : reply.substr(headEnd + 4);
    }

  private:
    int fd_ = -1;
    std::string pending_;
};

}  // namespace brumelka::server::testing_support
