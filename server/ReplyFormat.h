#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/HttpLimits.h"

namespace brumelka::server {

// One news item as the game shows it. An absent link or label is the text "null", the game's own word for
// none.
struct Message {
    std::string title;
    std::string text;
    std::string link = "null";
    std::string label = "null";
};

// The reply the game parses: records split by '|', fields by ';', and "null" alone when there is nothing.
// The format has no escaping, so a field holding a separator would shift every field after it.
class ReplyFormat {
  public:
    static constexpr std::string_view kNone = "null";
    static constexpr char kRecordSeparator = '|';
    static constexpr char kFieldSeparator = ';';

    // Longest fields, in characters (code points), so that a message fits the game's panel; a link in bytes.
    static constexpr std::size_t kTitleMax = 50;
    static constexpr std::size_t kTextMax = 600;
    static constexpr std::size_t kLabelMax = 30;
    static constexpr std::size_t kLinkMax = 2000;
    // The most bytes of a reply: under what the game keeps of one, so that it never gets a record cut short.
    static constexpr std::size_t kReplyMax = 60 * 1024;
    static_assert(kReplyMax < eng::kMaxReplyBody);
    // Even the largest record fits, so the newest message always goes out.
    static_assert((kTitleMax + kTextMax + kLabelMax) * 4 + kLinkMax + 3 <= kReplyMax);

    static std::string build(const std::vector<Message>& messages);

    struct Reply {
        std::string body;
        std::size_t sent = 0;     // messages in the body
        std::size_t leftOut = 0;  // older messages that did not fit
    };
    // The newest messages whose records fit in `maxBytes` together, sent oldest first; the older ones are
    // left out whole, never cut.
    static Reply buildWithin(const std::vector<Message>& messages, std::size_t maxBytes = kReplyMax);

    // Why the message cannot be stored or sent, naming the field; nothing when it can.
    static std::optional<std::string> problem(const Message& message);
};

}  // namespace brumelka::server
