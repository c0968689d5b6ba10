/*
 * Checks messages against the reply's rules and joins them into the text that is sent. The checks
 * run from general to specific: separators and encoding of all four fields, then empty fields,
 * lengths and the link, and the first failure is returned. Building does not check anything, so
 * messages have to pass problem() first, or a separator inside a field would go out as it stands.
 * A size limit is applied to whole records, starting from the newest.
 */
#include "ReplyFormat.h"

#include <tuple>

namespace brumelka::server {

namespace {

// The reply goes out as UTF-8 and the game decodes it so; stray bytes would show up as garbage on screen.
bool isUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // The lead byte tells how many bytes follow, the smallest code point that needs this
            // length, and the first bits of the value. E2 82 AC starts with cp = 2, becomes 0x82
            // and then 0x20AC, which is above 0x800 and passes.
            extra = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        // Stops a sequence cut off at the end before the loop reads past it: with E2 82 alone, 2
        // bytes remain and 2 must follow the lead, so it is refused.
        if (s.size() - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Refuses values written longer than needed (C0 AF gives 0x2F, below 0x80), those beyond
        // Unicode's range, and surrogates.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Counts the bytes that are not continuation bytes, so E2 82 AC is one character. The result is
// right only for valid UTF-8, which problem() checks beforehand.
std::size_t characters(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::optional<std::string> fieldProblem(std::string_view name, std::string_view value) {
    for (const char separator : {ReplyFormat::kFieldSeparator, ReplyFormat::kRecordSeparator}) {
        if (value.find(separator) != std::string_view::npos) {
            return std::string(name) + " must not contain '" + separator +
                   "' (the reply format uses it as a separator)";
        }
    }
    if (!isUtf8(value)) return std::string(name) + " is not valid UTF-8";
    return std::nullopt;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// Writes three separators whatever the message holds; an empty link or label becomes "null" so
// that its field is not blank.
std::string record(const Message& m) {
    std::string out;
    out += m.title;
    out += ReplyFormat::kFieldSeparator;
    out += m.text;
    out += ReplyFormat::kFieldSeparator;
    out += m.link.empty() ? ReplyFormat::kNone : std::string_view(m.link);
    out += ReplyFormat::kFieldSeparator;
    out += m.label.empty() ? ReplyFormat::kNone : std::string_view(m.label);
    return out;
}

// A link the game opens in the browser: a web address and nothing that a shell, a terminal or a URL parser
// could take another way.
std::optional<std::string> linkProblem(std::string_view link) {
    if (link.size() > ReplyFormat::kLinkMax) {
        return "link is over " + std::to_string(ReplyFormat::kLinkMax) + " bytes";
    }
    for (const char c : link) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) return std::string("link must not contain spaces or control characters");
    }
    const bool http = startsWith(link, "http://");
    const bool https = startsWith(link, "https://");
    if (!http && !https) return std::string("link must start with http:// or https://");
    if (link.size() == (https ? 8u : 7u)) return std::string("link has no address after the scheme");
    return std::nullopt;
}

}  // namespace

std::string ReplyFormat::build(const std::vector<Message>& messages) {
    // npos is the largest size_t, so in effect there is no limit.
    return buildWithin(messages, std::string::npos).body;
}

ReplyFormat::Reply ReplyFormat::buildWithin(const std::vector<Message>& messages, std::size_t maxBytes) {
    Reply reply;
    std::vector<std::string> records;
    std::size_t bytes = 0;
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        std::string r = record(*it);
        // Each record after the first one taken also costs a byte for its separator.
        const std::size_t more = r.size() + (records.empty() ? 0 : 1);
        // Comparing with the remaining room cannot overflow, as bytes never exceeds maxBytes. With
        // a limit of 30 and three records of 12 bytes, the newest takes 12, the next brings it to
        // 25, and the oldest needs 13 where 5 are left. Stopping here, rather than trying older
        // and shorter records, keeps the messages sent an unbroken run up to the newest.
        if (more > maxBytes - bytes) break;
        bytes += more;
        records.push_back(std::move(r));
    }
    reply.sent = records.size();
    reply.leftOut = messages.size() - records.size();
    if (records.empty()) {
        reply.body = std::string(kNone);
        return reply;
    }
    reply.body.reserve(bytes);
    // The records were gathered newest first, so walking them backwards restores the oldest-first
    // order. None is empty, so a non-empty body means a separator is due.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (!reply.body.empty()) reply.body += kRecordSeparator;
        reply.body += *it;
    }
    return reply;
}

std::optional<std::string> ReplyFormat::problem(const Message& message) {
    const std::pair<std::string_view, const std::string&> fields[] = {
        {"title", message.title}, {"text", message.text}, {"link", message.link}, {"label", message.label}};
    for (const auto& [name, value] : fields) {
        if (auto p = fieldProblem(name, value)) return p;
    }
    if (message.title.empty()) return "title must not be empty";
    if (message.text.empty()) return "text must not be empty";
    const std::tuple<std::string_view, const std::string&, std::size_t> lengths[] = {
        {"title", message.title, kTitleMax},
        {"text", message.text, kTextMax},
        {"label", message.label, kLabelMax}};
    // The link is missing here because its limit is in bytes and linkProblem applies it.
    for (const auto& [name, value, max] : lengths) {
        if (characters(value) > max) {
            return std::string(name) + " is over " + std::to_string(max) + " characters";
        }
    }
    // Both an empty link and "null" mean no link, so neither has to look like a web address.
    if (!message.link.empty() && message.link != kNone) return linkProblem(message.link);
    return std::nullopt;
}

}  // namespace brumelka::server
