#pragma once
#include <string>
#include <string_view>

namespace eng {

// The text with every byte that does not belong to a valid UTF-8 sequence replaced by U+FFFD, so that
// content, replies and faults built from them can always be shown, logged and written as JSON.
std::string ValidUtf8(std::string_view in);

}  // namespace eng
