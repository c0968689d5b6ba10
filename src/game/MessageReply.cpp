/*
 * Takes the text of a messages reply apart. WholeRecordsOf trims a capped reply back to its last
 * '|', SplitReply divides text at a separator, and ReadMessageRecord turns one record into a
 * MessageView, stripping controls before it splits and letting IsWebLink decide on the link.
 */
#include "MessageReply.h"

#include <cctype>

namespace brumelka {

std::vector<std::string> SplitReply(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        // The piece after the last separator is pushed as well, so the result holds at least one
        // string; ReadMessageRecord reads f[0] on the strength of that.
        if (at == std::string::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::optional<std::string> WholeRecordsOf(const std::string& cutReply) {
    const size_t last = cutReply.rfind('|');
    if (last == std::string::npos) return std::nullopt;
    // The separator goes too: "a|b|c" gives "a|b", and "|x" gives an empty record, not nothing.
    return cutReply.substr(0, last);
}

bool IsWebLink(const std::string& link) {
    auto startsWith = [&link](const std::string& scheme) {
        if (link.size() < scheme.size()) return false;
        for (size_t i = 0; i < scheme.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(link[i])) != scheme[i]) return false;
        }
        return true;
    };
    const size_t at = startsWith("http://") ? 7 : startsWith("https://") ? 8 : 0;
    if (at == 0) return false;
    // A host is needed: "https://", "https:///x", "https://?q" and "https://user@" lead nowhere.
    std::string host = link.substr(at, link.find_first_of("/?#", at) - at);
    // "user@host:80" becomes "host:80", then "host"; ":80" ends up empty and is refused. An
    // address in brackets keeps its colons, which belong to it.
    if (size_t user = host.rfind('@'); user != std::string::npos) host.erase(0, user + 1);
    if (!host.empty() && host[0] != '[') host = host.substr(0, host.find(':'));
    return !host.empty() && host != "[]";
}

std::string WithoutControls(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // C0 controls and DEL; C1 controls are U+0080 to U+009F, written 0xC2 0x80-0x9F.
        if ((c < 0x20 && c != '\n') || c == 0x7f) continue;
        if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

MessageView ReadMessageRecord(const std::string& record) {
    std::vector<std::string> f = SplitReply(WithoutControls(record), ';');
    MessageView v;
    v.fields = static_cast<int>(f.size());
    v.title = f[0];
    if (f.size() >= 2) v.text = f[1];
    if (!v.complete()) return v;
    v.label = f[3];
    // Comparisons are exact: "Null" or " null" are links, though not ones the button opens.
    if (f[2] == "null") return v;
    if (!IsWebLink(f[2])) {
        v.refusedLink = f[2];
        return v;
    }
    v.link = f[2];
    // The default label is filled in only beside an accepted link.
    if (f[3] == "null") v.label = kDefaultLinkLabel;
    return v;
}

}  // namespace brumelka
