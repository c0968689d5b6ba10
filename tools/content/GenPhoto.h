#pragma once
// A photo as the content tool reads it: JPEG or PNG decoded to RGBA, turned upright, scaled, written as PNG.
// The decoders are stb's, compiled privately into GenPhotoCodecs.cpp (the game's own build of stb_image
// reads PNG only).
#include <string>
#include <string_view>
#include <vector>

namespace gen::photo {

struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// The biggest photo read: a phone's 50-megapixel camera, and no side past what a decoder should allocate.
inline constexpr long long kMaxPixels = 60'000'000;
inline constexpr int kMaxSide = 16384;

// Width and height from the header alone; false when the data is no JPEG or PNG stb reads.
bool Info(std::string_view bytes, int& width, int& height);
// False with why (in Polish) when it does not decode or is too big.
bool Decode(std::string_view bytes, Pixels& out, std::string& why);
// Scaled in linear light, alpha kept.
Pixels Resize(const Pixels& in, int width, int height);
std::string EncodePng(const Pixels& pixels);

// The EXIF orientation of a JPEG (1..8), 1 when it has none: phones store a portrait photo sideways and say
// so here.
int ExifOrientation(std::string_view jpeg);
// The pixels as the orientation says they are seen.
Pixels Orient(const Pixels& in, int orientation);

}  // namespace gen::photo
