#pragma once
// What the connection files share: Connections.cpp runs the threads, ConnectionPhases.cpp takes one
// connection from its request to its close, ConnectionLimits.cpp keeps the caps and deadlines, and
// ConnectionIo.cpp reads and writes sockets and TLS.
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Connections.h"

namespace brumelka::server {

struct ConnectionState {
    // Waiting: for a slot, unread. Queued: a request a trusted proxy forwarded, read whole, waiting for a
    // slot of the client it was forwarded for.
    enum class Phase { Waiting, Handshake, Reading, Queued, Serving, Writing, Lingering, Closed };
    using Clock = std::chrono::steady_clock;

    int fd = -1;
    SSL* ssl = nullptr;
    std::string address;  // as counted against the per-address cap
    AddressShare* share = nullptr;
    // From a trusted proxy: between requests it is the proxy's; each request it forwards takes a slot of the
    // client its forwarding header names.
    bool proxied = false;
    std::string remoteIp, localIp;
    int remotePort = 0, localPort = 0;
    Phase phase = Phase::Reading;
    // When it began to wait for its current request: when it got its slot, or its last reply; while it
    // waits for a slot, its opening.
    Clock::time_point since;
    Clock::time_point deadline;
    std::uint32_t watching = 0;
    std::string in;  // received and not yet answered; a request is handed out only whole
    std::string out;
    std::size_t outSent = 0;
    std::size_t requestEnd = 0;  // while serving: the bytes of `in` that make the request
    bool bodyUnread = false;
    bool continueSent = false;
    bool closeAfter = false;
    bool yield = false;  // others of its address wait for a turn: the reply closes the connection
    std::size_t requests = 0;
};

using Phase = ConnectionState::Phase;

enum class Io { Done, WantRead, WantWrite, Closed, Failed };
struct IoResult {
    Io kind;
    std::size_t bytes = 0;
};

IoResult tlsResult(SSL* ssl, int rc);
IoResult receive(ConnectionState& c, char* buffer, std::size_t size);
IoResult transmit(ConnectionState& c, const char* data, std::size_t size);

// IPv4 addresses count one by one; IPv6 ones by their /64, the block one subscriber usually holds.
std::string addressKey(const sockaddr_storage& peer, std::string& ip, int& port);
void localAddress(int fd, std::string& ip, int& port);

}  // namespace brumelka::server
