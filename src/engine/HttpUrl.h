#pragma once
#include <algorithm>
#include <cctype>
#include <string>

namespace eng {

// A host under .invalid, which by RFC 6761 never resolves (the endpoint of a build that has none): such a
// request fails at once, without opening the library or asking DNS.
inline bool NeverResolves(const std::string& url) {
    size_t at = url.find("://");
    at = at == std::string::npos ? 0 : at + 3;
    std::string host = url.substr(at, url.find_first_of("/?#", at) - at);
    if (size_t user = host.rfind('@'); user != std::string::npos) host.erase(0, user + 1);
    if (!host.empty() && host[0] != '[') host = host.substr(0, host.find(':'));
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    while (!host.empty() && host.back() == '.') host.pop_back();
    return host == "invalid" || (host.size() > 8 && host.compare(host.size() - 8, 8, ".invalid") == 0);
}

}  // namespace eng
