#pragma once
#include <optional>
#include <string>
#include <vector>

namespace brumelka {

// The text split at every separator, empty pieces kept: "a||b" is three pieces, "" is one.
std::vector<std::string> SplitReply(const std::string& text, char separator);

// A reply cut off at the HTTP client's cap, up to its last record separator: the records before it arrived
// whole, the one after it may end anywhere. Nothing when no record arrived whole.
std::optional<std::string> WholeRecordsOf(const std::string& cutReply);

// A link the link button may open: http:// or https://, in any letter case (as World::OpenURL allows), with
// a host.
bool IsWebLink(const std::string& link);

// The text without control characters other than line breaks (a NUL, an escape, a tab, C1 controls): what
// a label shows of them is the font's guess.
std::string WithoutControls(const std::string& text);

// What one message record of the messages reply shows: title;text;link;label, where the link "null" means no
// link and the label "null" the default label. A record of fewer than four fields is incomplete: it shows its
// title and text as far as they exist and nothing more. A link that is not a web address (javascript:, file:,
// "NULL", " null", "https://" with no host) shows no link button, as "null" does, and is kept apart to be
// reported. Control characters other than line breaks are dropped first.
struct MessageView {
    std::string title;
    std::optional<std::string> text;
    std::optional<std::string> label;        // the link button's label
    std::optional<std::string> link;         // set when the link button shows
    std::optional<std::string> refusedLink;  // a link field that is neither "null" nor a web address
    int fields = 0;
    bool complete() const { return fields >= 4; }
};
MessageView ReadMessageRecord(const std::string& record);

inline constexpr const char* kDefaultLinkLabel = "więcej informacji...";

}  // namespace brumelka
