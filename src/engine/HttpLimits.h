#pragma once
#include <cstddef>

namespace eng {

// The most bytes of a reply body that the game's HTTP client keeps (eng::Http); the rest of a longer reply
// is cut off. The messages endpoint (server/) reads this too, so that its replies stay under it.
inline constexpr std::size_t kMaxReplyBody = 64 * 1024;

}  // namespace eng
