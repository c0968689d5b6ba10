// stb's decoders for the content tool, static to this file so that they never meet the game's build of
// stb_image in one program (their warnings are theirs: see tools/CMakeLists.txt).
#include "GenPhoto.h"

#include <cstring>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// The same limit as kMaxSide in GenPhoto.h: change both together. It must stand before the include
// to take effect.
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

namespace gen::photo {

// stb takes the size as an int, so the data must be under 2 GiB.
bool Info(std::string_view bytes, int& width, int& height) {
    int channels = 0;
    return stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                 static_cast<int>(bytes.size()), &width, &height, &channels) == 1;
}

// The header is checked before any pixel is decoded, so a small file that claims a huge picture
// costs no large allocation. Both limits count: 8000×8000 passes the side limit but its 64,000,000
// pixels exceed kMaxPixels. On failure out is left as it was.
bool Decode(std::string_view bytes, Pixels& out, std::string& why) {
    int w = 0, h = 0;
    if (!Info(bytes, w, h)) {
        why = "nie da się odczytać obrazka";
        return false;
    }
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || static_cast<long long>(w) * h > kMaxPixels) {
        why = "obrazek ma " + std::to_string(w) + "×" + std::to_string(h) + " pikseli, za dużo (najwyżej " +
              std::to_string(kMaxPixels / 1'000'000) + " megapikseli)";
        return false;
    }
    int channels = 0;
    // The last argument asks for RGBA whatever the file holds; channels receives the file's own
    // count and is not used.
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        why = std::string("obrazek jest uszkodzony (") + stbi_failure_reason() + ")";
        return false;
    }
    out.width = w, out.height = h;
    // The pixels are copied because the buffer belongs to stb and is freed right after.
    out.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return true;
}

// Width and height must be positive. The zeros after each size mean rows without padding; 4 is the
// number of channels and 3 the index of alpha, which stb needs so that transparent pixels do not
// bleed their colour into the edges.
Pixels Resize(const Pixels& in, int width, int height) {
    Pixels out;
    out.width = width, out.height = height;
    out.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbir_resize_uint8_srgb(in.rgba.data(), in.width, in.height, 0, out.rgba.data(), width, height, 0, 4, 3,
                            0);
    return out;
}

// stb hands the encoded bytes to the callback, which appends them to the local string. If encoding
// fails the callback is not called and the result is empty.
std::string EncodePng(const Pixels& pixels) {
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<size_t>(size));
        },
        &png, pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4);
    return png;
}

}  // namespace gen::photo
