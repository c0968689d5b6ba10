#include "ReplyFormat.h"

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
            extra = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        if (s.size() - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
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

}  // namespace

std::string ReplyFormat::build(const std::vector<Message>& messages) {
    if (messages.empty()) return std::string(kNone);
    std::string reply;
    for (const Message& m : messages) {
        if (!reply.empty()) reply += kRecordSeparator;
        reply += m.title;
        reply += kFieldSeparator;
        reply += m.text;
        reply += kFieldSeparator;
        reply += m.link.empty() ? kNone : std::string_view(m.link);
        reply += kFieldSeparator;
        reply += m.label.empty() ? kNone : std::string_view(m.label);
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
    if (!message.link.empty() && message.link != kNone) {
        const bool http = startsWith(message.link, "http://");
        const bool https = startsWith(message.link, "https://");
        if (!http && !https) return "link must start with http:// or https://";
        if (message.link.size() == (https ? 8u : 7u)) return "link has no address after the scheme";
    }
    return std::nullopt;
}

}  // namespace brumelka::server
