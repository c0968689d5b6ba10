/*
 * Converts text between bytes, code points and the forms the generator writes out. Case changes,
 * Slug and TwemojiNames work on code points, so they decode first; all decoding goes through
 * DecodeOne, which is why DecodeUtf8 and IsValidUtf8 agree on what counts as invalid. XmlEscape,
 * Trim, HashHex and Base64 work on bytes and pass invalid UTF-8 through as it is. No function
 * keeps state between calls.
 */
#include "GenText.h"

#include <algorithm>
#include <cstdio>

namespace gen {

namespace {

// `ascii` is what Slug writes for the letter. Both ź and ż give z, so different words can share a
// slug.
struct PolishLetter {
    char32_t lower, upper;
    char ascii;
};
constexpr PolishLetter kPolish[] = {
    {U'ą', U'Ą', 'a'}, {U'ć', U'Ć', 'c'}, {U'ę', U'Ę', 'e'}, {U'ł', U'Ł', 'l'}, {U'ń', U'Ń', 'n'},
    {U'ó', U'Ó', 'o'}, {U'ś', U'Ś', 's'}, {U'ź', U'Ź', 'z'}, {U'ż', U'Ż', 'z'},
};

// ASCII letters move by a fixed offset; the Polish ones have none in common with them, so they are
// looked up in the table.
char32_t LowerOf(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c - U'A' + U'a';
    for (const auto& p : kPolish)
        if (c == p.upper) return p.lower;
    return c;
}

char32_t UpperOf(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - U'a' + U'A';
    for (const auto& p : kPolish)
        if (c == p.lower) return p.upper;
    return c;
}

// Length of the UTF-8 sequence starting at text[i] and its code point, or 0 when it is invalid.
size_t DecodeOne(std::string_view text, size_t i, char32_t& out) {
    // Plain char may be signed; without the cast a byte from 0x80 up could turn negative and break
    // the comparisons below.
    auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = b(i);
    size_t len;
    char32_t cp;
    if (c < 0x80) {
        out = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, and the check keeps the loop below
    // from reading past it.
    if (i + len > text.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: ł is C5 82, so 5 from the lead byte becomes 5 << 6
        // | 2 = 0x142.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Smallest code point for each length, indexed by len. It rejects overlong forms: C0 80 would
    // decode to 0, which is below 0x80. Surrogates and values above 0x10FFFF are refused as well.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    out = cp;
    return len;
}

// Invalid bytes come back as U+FFFD, so the result is valid UTF-8 even when the input is not.
template <class F>
std::string MapLetters(std::string_view text, F f) {
    std::u32string s = DecodeUtf8(text);
    for (auto& c : s) c = f(c);
    return EncodeUtf8(s);
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        size_t len = DecodeOne(text, i, cp);
        if (len == 0) {
            out += U'\uFFFD';
            // Skipping a single byte lets decoding pick up again at the next good sequence; a
            // three-byte character missing its last byte gives two U+FFFD.
            ++i;
        } else {
            out += cp;
            i += len;
        }
    }
    return out;
}

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        size_t len = DecodeOne(text, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

// Expects code points as DecodeUtf8 yields them; surrogates and values above 0x10FFFF are not
// checked for here.
std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string ToLower(std::string_view text) {
    return MapLetters(text, LowerOf);
}
std::string ToUpper(std::string_view text) {
    return MapLetters(text, UpperOf);
}

std::string Slug(std::string_view text) {
    std::string out;
    bool gap = false;
    for (char32_t c : DecodeUtf8(text)) {
        // Lowering first means the range test and the table need to know the lower case only.
        c = LowerOf(c);
        char a = 0;
        if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) a = static_cast<char>(c);
        for (const auto& p : kPolish)
            if (c == p.lower) a = p.ascii;
        if (a == 0) {
            gap = true;
            continue;
        }
        // The separator is written only once another kept character follows, which collapses runs
        // and leaves none at either end: "Żółta łódka!" becomes "zolta_lodka".
        if (gap && !out.empty()) out += '_';
        gap = false;
        out += a;
    }
    return out.empty() ? "x" : out;
}

std::string XmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Going byte by byte works because the five characters are ASCII and cannot occur inside a
    // multi-byte sequence. A single pass also keeps the "&" of an added entity from being escaped
    // again.
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t' || text[b] == '\r' || text[b] == '\n')) ++b;
    // Stopping at b makes a text of blanks alone come out empty.
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r' || text[e - 1] == '\n'))
        --e;
    return std::string(text.substr(b, e - b));
}

// For U+2764 U+FE0F the joins give "2764", "2764-fe0f" and again "2764"; the repeat is dropped,
// leaving two names in that order. Three remain only when U+FE0F stands both inside and at the
// end.
std::vector<std::string> TwemojiNames(std::string_view emoji) {
    auto join = [](const std::u32string& cps, bool keepFe0f) {
        std::string name;
        for (char32_t c : cps) {
            if (c == 0xFE0F && !keepFe0f) continue;
            char buf[16];
            std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(c));
            if (!name.empty()) name += '-';
            name += buf;
        }
        return name;
    };
    std::u32string cps = DecodeUtf8(emoji);
    std::vector<std::string> names{join(cps, false), join(cps, true)};
    // Some sequences keep U+FE0F inside but not at their end.
    while (!cps.empty() && cps.back() == 0xFE0F) cps.pop_back();
    names.push_back(join(cps, true));
    std::vector<std::string> unique;
    for (auto& n : names)
        if (std::find(unique.begin(), unique.end(), n) == unique.end()) unique.push_back(n);
    return unique;
}

std::string HashHex(std::string_view data) {
    uint64_t h = 1469598103934665603ull;
    // Read as unsigned char, so that bytes from 0x80 up are not sign-extended into the high bits
    // of h.
    for (unsigned char c : data) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

std::string Base64(std::string_view data) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(data[k])); };
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < data.size(); i += 3) {
        uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    // One or two bytes are left over; the missing ones count as zero and "=" fills the group to
    // four. "Ma" gives "TWE=".
    if (size_t rest = data.size() - i; rest > 0) {
        uint32_t v = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace gen
