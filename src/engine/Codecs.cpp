#include "Codecs.h"

#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <stb/stb_vorbis.h>

namespace eng {

std::vector<unsigned char> ReadAll(SDL_RWops* rw) {
    std::vector<unsigned char> out;
    if (!rw) return out;
    Sint64 size = SDL_RWsize(rw);
    if (size > 0) out.reserve(static_cast<size_t>(size));
    unsigned char buf[16384];
    size_t n;
    while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    SDL_RWclose(rw);
    return out;
}

SDL_Surface* DecodePng(const std::vector<unsigned char>& bytes, std::string& why) {
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, comp = 0;
    if (bytes.size() > 0x7fffffff || !stbi_info_from_memory(bytes.data(), len, &w, &h, &comp)) {
        why = stbi_failure_reason() ? stbi_failure_reason() : "not a picture";
        return nullptr;
    }
    const bool alpha = comp == 2 || comp == 4;
    unsigned char* px = stbi_load_from_memory(bytes.data(), len, &w, &h, &comp, 4);
    if (!px) {
        why = stbi_failure_reason() ? stbi_failure_reason() : "broken";
        return nullptr;
    }
    // In place into the renderer's own order (ARGB8888, or RGB888 without alpha), so that making a texture
    // of it is a copy and drawing it needs no conversion per pixel.
    auto* p32 = reinterpret_cast<Uint32*>(px);
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
        const unsigned char* q = px + 4 * i;
        p32[i] = (Uint32{q[3]} << 24) | (Uint32{q[0]} << 16) | (Uint32{q[1]} << 8) | q[2];
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        px, w, h, 32, 4 * w, alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888);
    if (!s) {
        why = SDL_GetError();
        stbi_image_free(px);
        return nullptr;
    }
    // The surface owns the decoder's buffer (both allocate with SDL_malloc): no second copy of the pixels.
    s->flags &= ~SDL_PREALLOC;
    return s;
}

bool WritePng(SDL_Surface* surface, const std::string& file) {
    if (!surface) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    SDL_RWops* out = SDL_RWFromFile(file.c_str(), "wb");
    bool ok = false;
    if (out) {
        auto write = [](void* rw, void* data, int size) {
            SDL_RWwrite(static_cast<SDL_RWops*>(rw), data, 1, static_cast<size_t>(size));
        };
        ok = stbi_write_png_to_func(write, out, rgba->w, rgba->h, 4, rgba->pixels, rgba->pitch) != 0;
        ok = SDL_RWclose(out) == 0 && ok;
    }
    SDL_FreeSurface(rgba);
    return ok;
}

namespace {
// Samples of any SDL format, rate and channel count as 16-bit mono at kAudioRate.
std::vector<Sint16> ToOutput(const Uint8* data, size_t bytes, SDL_AudioFormat format, int channels, int rate,
                             std::string& why) {
    std::vector<Sint16> out;
    SDL_AudioStream* st =
        SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS, 1, kAudioRate);
    if (!st) {
        why = SDL_GetError();
        return out;
    }
    if (SDL_AudioStreamPut(st, data, static_cast<int>(bytes)) == 0 && SDL_AudioStreamFlush(st) == 0) {
        out.resize(static_cast<size_t>(SDL_AudioStreamAvailable(st)) / sizeof(Sint16));
        int got = SDL_AudioStreamGet(st, out.data(), static_cast<int>(out.size() * sizeof(Sint16)));
        out.resize(got > 0 ? static_cast<size_t>(got) / sizeof(Sint16) : 0);
    } else {
        why = SDL_GetError();
    }
    SDL_FreeAudioStream(st);
    return out;
}
}  // namespace

std::vector<Sint16> DecodeRecording(const std::vector<unsigned char>& bytes, std::string& why) {
    std::vector<Sint16> out;
    if (bytes.size() > 0x7fffffff) {
        why = "too large";
        return out;
    }
    const int len = static_cast<int>(bytes.size());
    if (len >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        int channels = 0, rate = 0;
        short* pcm = nullptr;
        int frames = stb_vorbis_decode_memory(bytes.data(), len, &channels, &rate, &pcm);
        if (frames < 0 || !pcm || channels <= 0 || rate <= 0) {
            why = "not an Ogg Vorbis stream";
        } else {
            out = ToOutput(reinterpret_cast<const Uint8*>(pcm),
                           static_cast<size_t>(frames) * channels * sizeof(short), AUDIO_S16SYS, channels,
                           rate, why);
        }
        free(pcm);
    } else if (len >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
               std::memcmp(bytes.data() + 8, "WAVE", 4) == 0) {
        SDL_AudioSpec wav{};
        Uint8* data = nullptr;
        Uint32 size = 0;
        if (SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), len), 1, &wav, &data, &size)) {
            out = ToOutput(data, size, wav.format, wav.channels, wav.freq, why);
            SDL_FreeWAV(data);
        } else {
            why = SDL_GetError();
        }
    } else {
        why = "not an Ogg Vorbis or WAV recording";
    }
    return out;
}

}  // namespace eng
