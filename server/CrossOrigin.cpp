/*
 * Brings the configured origins into one spelling up front, so that checking a request is a plain
 * comparison of strings. The constructor passes each entry through canonical(), which checks
 * scheme, host and port in turn and throws at the first fault; allows() then searches the
 * resulting list. allowedHeaders() does not depend on that list.
 */
#include "CrossOrigin.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace brumelka::server {

namespace {

// The cast matters: std::tolower is undefined for negative values other than EOF, and a plain char
// can be negative.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isBracketedChar(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

}  // namespace

CrossOrigin::CrossOrigin(const std::vector<std::string>& origins) {
    for (const std::string& origin : origins) {
        std::string c = canonical(origin);
        // Compared after canonical(), so entries that differ only in case or in a spelled-out
        // default port are kept once.
        if (std::find(origins_.begin(), origins_.end(), c) == origins_.end())
            origins_.push_back(std::move(c));
    }
}

std::string CrossOrigin::canonical(std::string_view origin) {
    const std::string text(origin);
    if (text == "*") {
        throw std::invalid_argument(
            "origin '*': no wildcard, name each page's origin (scheme://host[:port])");
    }
    // Never returns; its string return type only lets the callers write `return refuse()`.
    auto refuse = [&text]() -> std::string {
        throw std::invalid_argument("origin '" + text +
                                    "' is not http:// or https://, a host and an optional port, with nothing "
                                    "after (not even a /), as a browser sends it");
    };
    const std::string s = lower(origin);
    const std::size_t sep = s.find("://");
    if (sep == std::string::npos) return refuse();
    const std::string scheme = s.substr(0, sep);
    if (scheme != "http" && scheme != "https") return refuse();
    const std::string rest = s.substr(sep + 3);

    std::string host, after;
    if (!rest.empty() && rest[0] == '[') {
        const std::size_t close = rest.find(']');
        // The shortest text that passes is `[::]`, with its closing bracket at index 3. Only the
        // characters are checked, not whether they form a valid IPv6 address.
        if (close == std::string::npos || close < 3 ||
            !std::all_of(rest.begin() + 1, rest.begin() + static_cast<std::ptrdiff_t>(close),
                         isBracketedChar)) {
            return refuse();
        }
        host = rest.substr(0, close + 1);
        after = rest.substr(close + 1);
    } else {
        const std::size_t colon = rest.find(':');
        host = rest.substr(0, colon);
        after = colon == std::string::npos ? "" : rest.substr(colon);
        // A path right after the host fails here, as `/` is no host character; one after a port
        // fails the digit check below.
        if (host.empty() || !std::all_of(host.begin(), host.end(), isHostChar)) return refuse();
    }

    std::string port;
    if (!after.empty()) {
        const std::string digits = after.substr(1);
        if (after[0] != ':' || digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return refuse();
        }
        // Five digits at most, so stol cannot overflow. `:08080` becomes `:8080`, while `:443` is
        // dropped for https but kept for http.
        const long value = std::stol(digits);
        if (value < 1 || value > 65535) return refuse();
        // A browser writes the port as a number and leaves out the scheme's own.
        if (!((scheme == "http" && value == 80) || (scheme == "https" && value == 443)))
            port = ":" + std::to_string(value);
    }
    return scheme + "://" + host + port;
}

bool CrossOrigin::allows(std::string_view origin) const {
    return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

std::string CrossOrigin::allowedHeaders(std::string_view requested) {
    std::size_t start = 0;
    // For `X-A, content-TYPE` the first name spans 0 to 3 and the second starts at 4, matching
    // once trimmed and lowered. The last name ends at size(), so `start` becomes size() + 1 and
    // the loop ends.
    while (start <= requested.size()) {
        const std::size_t comma = std::min(requested.find(',', start), requested.size());
        std::string_view name = requested.substr(start, comma - start);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
        if (lower(name) == "content-type") return "Content-Type";
        start = comma + 1;
    }
    return "";
}

}  // namespace brumelka::server
