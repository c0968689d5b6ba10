// Whose word on a request's client is taken, and what it says: only a trusted proxy's, only its own header,
// read from the right past the proxies, and nothing made of a value that is not one address.
#include "TrustedProxies.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ConnectionState.h"

namespace brumelka::server {
namespace {

using Header = TrustedProxies::Header;

sockaddr_storage peer(const std::string& text) {
    sockaddr_storage out{};
    auto& v4 = reinterpret_cast<sockaddr_in&>(out);
    auto& v6 = reinterpret_cast<sockaddr_in6&>(out);
    if (inet_pton(AF_INET, text.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
    } else if (inet_pton(AF_INET6, text.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
    } else {
        ADD_FAILURE() << "not an address: " << text;
    }
    return out;
}

// The address key the request counts against, or "proxy" when it counts as the proxy's own.
std::string clientOf(const TrustedProxies& proxies, const std::string& headers) {
    const std::string head = "POST /register.php HTTP/1.1\r\nHost: a\r\n" + headers + "\r\n";
    const auto client = proxies.client(head);
    if (!client) return "proxy";
    std::string ip;
    int port = 0;
    return addressKey(*client, ip, port);
}

const std::vector<std::string> kProxies = {"127.0.0.5", "10.0.0.0/8", "fd00::/8"};

TEST(TrustedProxies, TrustsItsAddressesAndBlocksOnly) {
    const TrustedProxies proxies(kProxies, Header::ForwardedFor);
    const std::vector<std::pair<const char*, bool>> cases = {
        {"127.0.0.5", true}, {"127.0.0.6", false},       {"10.255.0.1", true},
        {"11.0.0.1", false}, {"::ffff:127.0.0.5", true},  // the same proxy on a dual-stack socket
        {"fd12::1", true},   {"fe80::1", false},         {"::1", false},
    };
    for (const auto& [address, trusted] : cases) EXPECT_EQ(proxies.trusts(peer(address)), trusted) << address;
    EXPECT_FALSE(TrustedProxies().trusts(peer("127.0.0.5"))) << "none is trusted unless named";
    EXPECT_TRUE(TrustedProxies({"10.1.2.3/8"}, Header::ForwardedFor).trusts(peer("10.200.0.1")));
    EXPECT_TRUE(TrustedProxies({"0.0.0.0/0"}, Header::ForwardedFor).trusts(peer("203.0.113.7")));
}

TEST(TrustedProxies, RefusesWhatIsNotAnAddressOrBlock) {
    for (const char* bad : {"10.0.0.0/33", "::1/129", "example.com", "10.0.0.0/", "/8", "10.0.0.1/8x",
                            "10.0.0.1/-1", "", "127.0.0.1:80", "[::1]"}) {
        EXPECT_THROW(TrustedProxies({bad}, Header::ForwardedFor), std::invalid_argument) << bad;
    }
}

TEST(TrustedProxies, TheClientIsTheFirstAddressFromTheRightThatIsNoProxy) {
    const TrustedProxies proxies(kProxies, Header::ForwardedFor);
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"X-Forwarded-For: 203.0.113.7\r\n", "203.0.113.7"},
        // What the client wrote itself comes first, and the proxy appends the address it was reached from.
        {"X-Forwarded-For: 198.51.100.1, 203.0.113.7\r\n", "203.0.113.7"},
        {"X-Forwarded-For: 203.0.113.7, 10.1.2.3\r\n", "203.0.113.7"},
        {"X-Forwarded-For: 203.0.113.7\r\nX-Forwarded-For: 10.1.2.3,127.0.0.5\r\n", "203.0.113.7"},
        {"x-forwarded-for:\t2001:db8:1:2:3:4:5:6 \r\n", "2001:db8:1:2::/64"},
        {"X-Forwarded-For: ::ffff:203.0.113.7\r\n", "203.0.113.7"},
        // Nothing usable: the request counts as the proxy's own.
        {"X-Forwarded-For: 10.1.2.3, 127.0.0.5\r\n", "proxy"},
        {"X-Forwarded-For: 203.0.113.7, unknown\r\n", "proxy"},
        {"X-Forwarded-For: 203.0.113.7:4711\r\n", "proxy"},
        {"X-Forwarded-For: 203.0.113.7,\r\n", "proxy"},
        {"X-Forwarded-For:\r\n", "proxy"},
        {"", "proxy"},
        {"X-Real-IP: 203.0.113.7\r\n", "proxy"},  // not the header it was told to read
        {"X-Forwarded-For-Not: 203.0.113.7\r\n", "proxy"},
    };
    for (const auto& [headers, client] : cases) EXPECT_EQ(clientOf(proxies, headers), client) << headers;
}

TEST(TrustedProxies, XRealIpIsOneHeaderOfOneAddress) {
    const TrustedProxies proxies(kProxies, Header::RealIp);
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"X-Real-IP: 203.0.113.7\r\n", "203.0.113.7"},
        {"x-real-ip: 2001:db8::1\r\n", "2001:db8::/64"},
        {"X-Real-IP: 203.0.113.7, 198.51.100.1\r\n", "proxy"},
        {"X-Real-IP: 203.0.113.7\r\nX-Real-IP: 198.51.100.1\r\n", "proxy"},
        {"X-Real-IP: nobody\r\n", "proxy"},
        {"X-Forwarded-For: 203.0.113.7\r\n", "proxy"},  // a client's own, passed through
    };
    for (const auto& [headers, client] : cases) EXPECT_EQ(clientOf(proxies, headers), client) << headers;
}

}  // namespace
}  // namespace brumelka::server
