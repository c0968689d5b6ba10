#include "MessageReply.h"

namespace brumelka {

std::vector<std::string> SplitReply(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

MessageView ReadMessageRecord(const std::string& record) {
    std::vector<std::string> f = SplitReply(record, ';');
    MessageView v;
    v.fields = static_cast<int>(f.size());
    v.title = f[0];
    if (f.size() >= 2) v.text = f[1];
    if (!v.complete()) return v;
    v.label = f[3];
    // Comparisons are exact: "Null" or " null" are links.
    if (f[2] == "null") return v;
    v.link = f[2];
    if (f[3] == "null") v.label = kDefaultLinkLabel;
    return v;
}

}  // namespace brumelka
