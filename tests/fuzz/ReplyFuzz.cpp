// libFuzzer target for the messages reply: any body splits into records and fields without loss, and every
// record reads into what the panel shows, without its control characters, without reading past its fields.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MessageReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);
    auto records = brumelka::SplitReply(body, '|');
    std::string joined;
    for (size_t i = 0; i < records.size(); ++i) {
        if (i) joined += '|';
        joined += records[i];
        auto v = brumelka::ReadMessageRecord(records[i]);
        auto fields = brumelka::SplitReply(brumelka::WithoutControls(records[i]), ';');
        for (char c : v.title + v.text.value_or("") + v.label.value_or("") + v.link.value_or(""))
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) std::abort();
        if (v.fields != static_cast<int>(fields.size()) || v.title != fields[0]) std::abort();
        if (v.complete() != (fields.size() >= 4)) std::abort();
        if (v.link && (fields[2] == "null" || *v.link != fields[2])) std::abort();
        if (v.link && !v.label) std::abort();
    }
    if (joined != body) std::abort();
    return 0;
}
