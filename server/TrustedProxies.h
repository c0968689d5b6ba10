#pragma once

#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brumelka::server {

// The proxies (a reverse proxy such as nginx) whose word on a request's client is taken: a request from one
// of them is counted against the address its forwarding header names, any other request against its peer.
// The header is one, chosen as nginx's real_ip_header is: the proxy sets that one, and a client's own copy of
// the other would pass through it untouched.
class TrustedProxies {
  public:
    enum class Header { ForwardedFor, RealIp };

    TrustedProxies() = default;
    // `blocks`: addresses or blocks (127.0.0.1, 10.0.0.0/8, ::1, fd00::/8). Throws std::invalid_argument
    // naming one that is not.
    TrustedProxies(const std::vector<std::string>& blocks, Header header);

    bool any() const { return !blocks_.empty(); }
    Header header() const { return header_; }
    bool trusts(const sockaddr_storage& peer) const;

    // The client that the forwarding header of `head` (a request head, blank line included) names, for a
    // request a trusted proxy sent. X-Forwarded-For is read from the right, past the trusted proxies it
    // lists, to the first address that is not one; X-Real-IP must be one header of one address. Nothing when
    // the header is missing or names no usable address: the request then counts as the proxy's own.
    std::optional<sockaddr_storage> client(std::string_view head) const;

  private:
    struct Block {
        std::array<std::uint8_t, 16> bytes{};  // IPv6; an IPv4 block as its mapped form
        int bits = 0;
    };
    bool trusts(const std::array<std::uint8_t, 16>& address) const;

    std::vector<Block> blocks_;
    Header header_ = Header::ForwardedFor;
};

}  // namespace brumelka::server
