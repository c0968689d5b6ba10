#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brumelka::server {

// The pages that may read the endpoint's replies from a browser (CORS): each one's origin as a browser sends
// it in its Origin header, matched exactly. With none, no reply carries a CORS header.
class CrossOrigin {
  public:
    // Seconds a browser may keep a preflight's answer; Chromium keeps one at most this long anyway.
    static constexpr const char* kMaxAge = "7200";

    // Throws std::invalid_argument naming the first entry that is not an origin (see canonical()).
    explicit CrossOrigin(const std::vector<std::string>& origins);

    // `origin` (http:// or https://, a host, an optional port, nothing after) written as a browser writes it:
    // lower case, the scheme's default port left out. Throws std::invalid_argument for anything else, a
    // wildcard included: every page must be named.
    static std::string canonical(std::string_view origin);

    bool any() const { return !origins_.empty(); }
    bool allows(std::string_view origin) const;
    // Of the headers a preflight asks for (Access-Control-Request-Headers), those a page may send: only
    // Content-Type, which the multipart body needs. Empty when it asked for none of them.
    static std::string allowedHeaders(std::string_view requested);

  private:
    std::vector<std::string> origins_;
};

}  // namespace brumelka::server
