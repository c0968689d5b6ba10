#pragma once
// Text helpers of the content generator: UTF-8, Polish letters, slugs, escaping, hashing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gen {

// Decodes UTF-8; an invalid byte becomes U+FFFD so that nothing read from a word list is undefined.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
bool IsValidUtf8(std::string_view text);

// Lower / upper case of ASCII and of the Polish letters; everything else is kept.
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);

// ASCII file name part: Polish letters transliterated, lower case, every other character "_" (runs collapsed,
// none at the ends); "x" when nothing is left.
std::string Slug(std::string_view text);

// Escapes & < > " ' for XML text and attribute values.
std::string XmlEscape(std::string_view text);

std::string Trim(std::string_view text);

// Twemoji file name candidates for an emoji, best first: lower-case hex code points joined by "-", without
// U+FE0F, then with it as written.
std::vector<std::string> TwemojiNames(std::string_view emoji);

// 64-bit FNV-1a, as 16 hex digits: enough to notice that the inputs of an output changed.
std::string HashHex(std::string_view data);

std::string Base64(std::string_view data);

}  // namespace gen
