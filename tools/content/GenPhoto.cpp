/*
 * Finds how a JPEG says it should be turned and rearranges decoded pixels to match.
 * ExifOrientation walks the file's segments without decoding the picture and falls back to 1,
 * upright, whenever something is missing or malformed. Its result goes to Orient together with the
 * decoded pixels, since Pixels itself carries no orientation. Both work only on their arguments
 * and share no state.
 */
#include "GenPhoto.h"

#include <cstdint>

namespace gen::photo {

int ExifOrientation(std::string_view jpeg) {
    const size_t size = jpeg.size();
    auto byte = [&](size_t at) { return static_cast<unsigned char>(jpeg[at]); };
    if (size < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return 1;
    size_t pos = 2;
    while (pos + 4 <= size && byte(pos) == 0xFF) {
        const unsigned marker = byte(pos + 1);
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) break;  // the picture itself begins: no EXIF after it
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        // The length is big-endian and counts its own two bytes but not the marker, so a value
        // under 2 is broken and the next segment starts at pos + 2 + length.
        const size_t length = static_cast<size_t>(byte(pos + 2)) << 8 | byte(pos + 3);
        if (length < 2 || pos + 2 + length > size) break;
        // Marker (2), length (2) and the "Exif" signature with two zeros (6) come before the TIFF
        // header, hence pos + 10. The length covers 8 of those bytes: a length of 40 leaves 32
        // bytes of TIFF data.
        const size_t tiff = pos + 10, tiffSize = length < 8 ? 0 : length - 8;
        if (marker == 0xE1 && tiffSize >= 8 && jpeg.substr(pos + 4, 6) == std::string_view("Exif\0\0", 6)) {
            const bool little = jpeg.substr(tiff, 2) == "II";
            if (!little && jpeg.substr(tiff, 2) != "MM") return 1;
            auto u16 = [&](size_t at) -> uint32_t {
                const uint32_t a = byte(tiff + at), b = byte(tiff + at + 1);
                return little ? (b << 8 | a) : (a << 8 | b);
            };
            auto u32 = [&](size_t at) -> uint32_t {
                return little ? (u16(at + 2) << 16 | u16(at)) : (u16(at) << 16 | u16(at + 2));
            };
            if (u16(2) != 42) return 1;
            const size_t ifd = u32(4);
            // Offsets count from the TIFF header and come from the file, so each is checked
            // against tiffSize before it is read.
            if (ifd + 2 > tiffSize) return 1;
            const size_t entries = u16(ifd);
            for (size_t i = 0; i < entries; ++i) {
                const size_t e = ifd + 2 + 12 * i;
                if (e + 12 > tiffSize) break;
                if (u16(e) == 0x0112 && u16(e + 2) == 3) {  // Orientation, a SHORT
                    // A SHORT sits in the first two bytes of the entry's four-byte value field, in
                    // either byte order.
                    const uint32_t value = u16(e + 8);
                    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
                }
            }
            return 1;
        }
        pos += 2 + length;
    }
    return 1;
}

// Goes over the output and looks up the source pixel for each place, so every output pixel is
// written once. With orientation 6 a 4×3 picture becomes 3×4, and output (0, 0) comes from source
// (0, 2), the bottom left corner. Orientation 1 or an unknown value returns a plain copy.
Pixels Orient(const Pixels& in, int orientation) {
    if (orientation < 2 || orientation > 8) return in;
    const int w = in.width, h = in.height;
    const bool turned = orientation >= 5;
    Pixels out;
    out.width = turned ? h : w;
    out.height = turned ? w : h;
    out.rgba.resize(in.rgba.size());
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
                case 2:
                    sx = w - 1 - x;
                    break;
                case 3:
                    sx = w - 1 - x, sy = h - 1 - y;
                    break;
                case 4:
                    sy = h - 1 - y;
                    break;
                case 5:
                    sx = y, sy = x;
                    break;
                case 6:
                    sx = y, sy = h - 1 - x;
                    break;
                case 7:
                    sx = w - 1 - y, sy = h - 1 - x;
                    break;
                case 8:
                    sx = w - 1 - y, sy = x;
                    break;
            }
            const size_t from =
                (static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) * 4;
            const size_t to =
                (static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)) * 4;
            for (int c = 0; c < 4; ++c)
                out.rgba[to + static_cast<size_t>(c)] = in.rgba[from + static_cast<size_t>(c)];
        }
    return out;
}

}  // namespace gen::photo
