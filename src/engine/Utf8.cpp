/*
 * Walks the bytes once, copying each sequence that passes the length, continuation and range
 * checks.
 */
#include "Utf8.h"

namespace eng {

std::string ValidUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    auto bad = [&] {
        out += "\xEF\xBF\xBD";
        // Skips one byte only, so a good character after a broken start survives: E2 41 becomes
        // U+FFFD and "A".
        ++i;
    };
    while (i < in.size()) {
        unsigned char c = in[i];
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > in.size()) {
            bad();
            continue;
        }
        bool ok = true;
        for (int k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(in[i + k]) >> 6) != 2) ok = false;
        if (ok && len > 1) {
            unsigned cp = c & (0x7F >> len);
            for (int k = 1; k < len; ++k) cp = (cp << 6) | (in[i + k] & 0x3F);
            // The smallest code point for each length refuses overlong forms: C0 80 decodes to 0,
            // below 0x80.
            static const unsigned minimum[] = {0, 0, 0x80, 0x800, 0x10000};
            if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ok = false;
        }
        if (!ok) {
            bad();
            continue;
        }
        out.append(in.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace eng
