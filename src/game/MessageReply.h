#pragma once
#include <optional>
#include <string>
#include <vector>

namespace brumelka {

// The text split at every separator, empty pieces kept: "a||b" is three pieces, "" is one.
std::vector<std::string> SplitReply(const std::string& text, char separator);

// What one message record of the messages reply shows: title;text;link;label, where the link "null" means no
// link and the label "null" the default label. A record of fewer than four fields is incomplete: it shows its
// title and text as far as they exist and nothing more.
struct MessageView {
    std::string title;
    std::optional<std::string> text;
    std::optional<std::string> label;  // the link button's label
    std::optional<std::string> link;   // set when the link button shows
    int fields = 0;
    bool complete() const { return fields >= 4; }
};
MessageView ReadMessageRecord(const std::string& record);

inline constexpr const char* kDefaultLinkLabel = "więcej informacji...";

}  // namespace brumelka
