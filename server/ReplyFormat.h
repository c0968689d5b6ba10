#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

    static std::string build(const std::vector<Message>& messages);

    // Why the message cannot be stored, naming the field; nothing when it can.
    static std::optional<std::string> problem(const Message& message);
};

}  // namespace brumelka::server
