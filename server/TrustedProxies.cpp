/*
 * Decides whether a peer is one of the configured proxies, and which client the forwarding header
 * names. Addresses are brought to 16 bytes first, IPv4 in its mapped form, so that one masked
 * comparison serves both families. The constructor parses the blocks and clears the bits past
 * their prefix, which trusts() relies on. client() does not look at the peer, so it is meant to be
 * asked only once trusts() has accepted that peer.
 */
#include "TrustedProxies.h"

#include "RequestFraming.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace brumelka::server {

namespace {

using Bytes = std::array<std::uint8_t, 16>;

// A bare IPv4 or IPv6 address, IPv4 as its mapped IPv6 form; `v4` tells which it was.
std::optional<Bytes> parseAddress(std::string_view text, bool& v4) {
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return std::nullopt;
    const std::string s(text);
    Bytes bytes{};
    in_addr a4{};
    if (inet_pton(AF_INET, s.c_str(), &a4) == 1) {
        bytes[10] = bytes[11] = 0xFF;
        std::memcpy(&bytes[12], &a4, 4);
        v4 = true;
        return bytes;
    }
    in6_addr a6{};
    if (inet_pton(AF_INET6, s.c_str(), &a6) == 1) {
        std::memcpy(bytes.data(), &a6, 16);
        v4 = false;
        return bytes;
    }
    return std::nullopt;
}

// An IPv4 address comes out as a mapped AF_INET6 one too, not as AF_INET; the port stays 0.
sockaddr_storage socketAddress(const Bytes& bytes) {
    sockaddr_storage out{};
    auto& a = reinterpret_cast<sockaddr_in6&>(out);
    a.sin6_family = AF_INET6;
    std::memcpy(&a.sin6_addr, bytes.data(), 16);
    return out;
}

// The values of every header line named `name` in `head`, in order.
std::vector<std::string_view> headerValues(std::string_view head, std::string_view name) {
    std::vector<std::string_view> values;
    // The first CRLF ends the request line, which is thus skipped; the empty line after the
    // headers stops the loop.
    std::size_t pos = head.find("\r\n");
    while (pos != std::string_view::npos) {
        pos += 2;
        const std::size_t end = head.find("\r\n", pos);
        if (end == std::string_view::npos || end == pos) break;
        const std::string_view line = head.substr(pos, end - pos);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && equalsIgnoringCase(line.substr(0, colon), name)) {
            values.push_back(trimHeaderValue(line.substr(colon + 1)));
        }
        pos = end;
    }
    return values;
}

}  // namespace

TrustedProxies::TrustedProxies(const std::vector<std::string>& blocks, Header header) : header_(header) {
    for (const std::string& text : blocks) {
        const std::size_t slash = text.find('/');
        bool v4 = false;
        const auto address = parseAddress(std::string_view(text).substr(0, slash), v4);
        if (!address) throw std::invalid_argument("not an address or block: " + text);
        int bits = v4 ? 32 : 128;
        if (slash != std::string::npos) {
            const char* first = text.data() + slash + 1;
            const char* last = text.data() + text.size();
            const auto [end, error] = std::from_chars(first, last, bits);
            // std::from_chars reads a minus sign, so the range is checked at both ends; end !=
            // last refuses a text such as 8x.
            if (first == last || error != std::errc() || end != last || bits < 0 || bits > (v4 ? 32 : 128)) {
                throw std::invalid_argument("not an address or block: " + text);
            }
        }
        // The IPv4 part of a mapped address starts after 96 bits: /8 is kept as 104, so bytes 0 to
        // 12 are compared whole and the last three not at all.
        Block block{*address, v4 ? bits + 96 : bits};
        // Bits past the prefix say nothing; cleared, so that 10.1.2.3/8 is 10.0.0.0/8.
        for (int i = 0; i < 16; ++i) {
            // The low byte of 0xFF00 >> kept has its top kept bits set: 3 gives 0x1FE0, cut to
            // 0xE0, while 0 gives 0 and 8 gives 0xFF.
            const int kept = std::clamp(block.bits - i * 8, 0, 8);
            block.bytes[i] &= static_cast<std::uint8_t>(0xFF00 >> kept);
        }
        blocks_.push_back(block);
    }
}

bool TrustedProxies::trusts(const Bytes& address) const {
    return std::any_of(blocks_.begin(), blocks_.end(), [&](const Block& b) {
        for (int i = 0; i < 16; ++i) {
            const int kept = std::clamp(b.bits - i * 8, 0, 8);
            const auto mask = static_cast<std::uint8_t>(0xFF00 >> kept);
            if ((address[i] & mask) != b.bytes[i]) return false;
        }
        return true;
    });
}

// An IPv4 peer matches the same block whether it comes as AF_INET or as a mapped address on an
// IPv6 socket. Other families are not trusted.
bool TrustedProxies::trusts(const sockaddr_storage& peer) const {
    Bytes bytes{};
    if (peer.ss_family == AF_INET) {
        bytes[10] = bytes[11] = 0xFF;
        std::memcpy(&bytes[12], &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, 4);
    } else if (peer.ss_family == AF_INET6) {
        std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr, 16);
    } else {
        return false;
    }
    return trusts(bytes);
}

std::optional<sockaddr_storage> TrustedProxies::client(std::string_view head) const {
    bool v4 = false;
    if (header_ == Header::RealIp) {
        const auto values = headerValues(head, "X-Real-IP");
        if (values.size() != 1) return std::nullopt;
        const auto address = parseAddress(values[0], v4);
        if (!address) return std::nullopt;
        return socketAddress(*address);
    }
    // Each proxy appends the address it was reached from, so the right end is the one written by the nearest
    // trusted proxy, and everything left of the first untrusted address is whatever the client made up.
    std::vector<std::string_view> hops;
    for (std::string_view value : headerValues(head, "X-Forwarded-For")) {
        for (;;) {
            const std::size_t comma = value.find(',');
            // Several header lines become one list, in order. An empty piece is kept, and ends the
            // walk below if it is reached.
            hops.push_back(trimHeaderValue(value.substr(0, comma)));
            if (comma == std::string_view::npos) break;
            value.remove_prefix(comma + 1);
        }
    }
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        const auto address = parseAddress(*hop, v4);
        if (!address) return std::nullopt;
        if (!trusts(*address)) return socketAddress(*address);
    }
    return std::nullopt;
}

}  // namespace brumelka::server
