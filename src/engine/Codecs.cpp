/*
 * Checks and decodes media held in memory: PNG pictures become surfaces, Ogg Vorbis and WAV
 * recordings become 16-bit mono samples, and fonts are only checked; surfaces can also be written
 * out as PNG. The checkers walk the container's own structure and return an empty string when it
 * holds, otherwise the reason in words. DecodeRecording runs RecordingProblem before it hands the
 * bytes to a decoder, then tests the limits again on what was really decoded. DecodePng sets no
 * pixel limit itself; that test is in PngProblem.
 */
#include "Codecs.h"

#include <algorithm>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <stb/stb_vorbis.h>

namespace eng {

namespace {

// Each byte is widened before its shift: as a plain int, a first byte of 0x80 or more would be
// shifted into the sign bit.
Uint32 Be32(const unsigned char* p) {
    return (Uint32{p[0]} << 24) | (Uint32{p[1]} << 16) | (Uint32{p[2]} << 8) | p[3];
}
Uint32 Le32(const unsigned char* p) {
    return (Uint32{p[3]} << 24) | (Uint32{p[2]} << 16) | (Uint32{p[1]} << 8) | p[0];
}
// The result goes into messages, so a byte outside printable ASCII becomes '?': the bytes 'I',
// 'H', 0, 'R' give "IH?R".
std::string Tag(const unsigned char* p) {
    std::string t;
    for (int i = 0; i < 4; ++i) t += p[i] >= 0x20 && p[i] < 0x7f ? static_cast<char>(p[i]) : '?';
    return t;
}

}  // namespace

std::string PngProblem(const std::vector<unsigned char>& bytes, long long maxPixels) {
    // The signature, then the IHDR chunk: length, type, width, height (big-endian).
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const unsigned char* head = bytes.data();
    if (bytes.size() < 24 || !std::equal(kSignature, kSignature + 8, head) ||
        !std::equal(head + 12, head + 16, "IHDR"))
        return "not a PNG picture";
    // Held in 64 bits for the product below: 65536 x 65536 is 2^32, which 32 bits would wrap to 0
    // and let pass.
    const long long w = Be32(head + 16), h = Be32(head + 20);
    if (w == 0 || h == 0) return "PNG cannot be decoded: no pixels";
    if (w * h > maxPixels)
        return std::to_string(w) + " x " + std::to_string(h) + " pixels, more than the " +
               std::to_string(maxPixels) + " a picture may have";
    // Every chunk whole, up to IEND: a file cut short says so rather than what the decoder stumbles on.
    std::size_t at = 8;
    while (at + 8 <= bytes.size()) {
        const std::size_t length = Be32(head + at);
        const std::string type = Tag(head + at + 4);
        // The loop condition keeps at + 8 within the file, so the subtraction cannot wrap. The 4
        // added to the length is the CRC that follows the data; it must be present, but its value
        // is not compared.
        if (length > 0x7fffffff || bytes.size() - at - 8 < length + 4ull)
            return "PNG cannot be decoded: the file is cut short inside its " + type + " chunk";
        // Reached only once the chunk is known to be whole. Whatever follows IEND is ignored.
        if (type == "IEND") return "";
        // Length, type and CRC take 12 bytes around the data: an IHDR of 13 bytes at 8 puts the
        // next chunk at 33.
        at += 12 + length;
    }
    return "PNG cannot be decoded: the file ends without IEND";
}

// Walks the table directory and sums every table, so a damaged byte is reported with the table it
// lies in. Glyph data is not interpreted.
std::string FontProblem(const std::vector<unsigned char>& bytes) {
    const unsigned char* f = bytes.data();
    if (bytes.size() < 12) return "not a TrueType or OpenType font";
    const Uint32 version = Be32(f);
    if (version != 0x00010000 && version != Be32(reinterpret_cast<const unsigned char*>("OTTO")) &&
        version != Be32(reinterpret_cast<const unsigned char*>("true")))
        return "not a TrueType or OpenType font";
    const std::size_t tables = (std::size_t{f[4]} << 8) | f[5];
    // The directory is a 12-byte header and 16 bytes a table, so 10 tables need 172 bytes. Checked
    // first, as the loop reads the records without further tests.
    if (tables == 0 || 12 + 16 * tables > bytes.size()) return "the font's table directory is cut short";
    for (std::size_t i = 0; i < tables; ++i) {
        const unsigned char* rec = f + 12 + 16 * i;
        const std::string tag = Tag(rec);
        const Uint32 sum = Be32(rec + 4);
        const std::size_t offset = Be32(rec + 8), length = Be32(rec + 12);
        // The offset is tested first so that the subtraction cannot wrap. Adding offset and length
        // instead could overflow where size_t has 32 bits.
        if (offset > bytes.size() || length > bytes.size() - offset)
            return "the font's " + tag + " table lies outside the file";
        // The sum of the table's big-endian words, the last one padded with zeros; the head table's own
        // checksum adjustment (its third word) counts as zero.
        const bool head = tag == "head";
        // Unsigned, as the checksum is a sum modulo 2^32 and is meant to wrap.
        Uint32 total = 0;
        for (std::size_t at = 0; at < length; at += 4) {
            if (head && at == 8) continue;
            if (at + 4 <= length) {
                total += Be32(f + offset + at);
                continue;
            }
            // A table of 10 bytes has two full words; its last two bytes become the high half of a
            // third.
            unsigned char word[4] = {0, 0, 0, 0};
            for (std::size_t k = 0; at + k < length; ++k) word[k] = f[offset + at + k];
            total += Be32(word);
        }
        if (total != sum)
            return "the font's " + tag + " table does not match its checksum: the file is damaged";
    }
    return "";
}

SDL_Surface* DecodePng(const std::vector<unsigned char>& bytes, std::string& why) {
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, comp = 0;
    // The size test comes first, so a length that did not fit the int above never reaches the
    // decoder.
    if (bytes.size() > 0x7fffffff || !stbi_info_from_memory(bytes.data(), len, &w, &h, &comp)) {
        why = stbi_failure_reason() ? stbi_failure_reason() : "not a picture";
        return nullptr;
    }
    // Two components are grey with alpha, four are colour with alpha. The load below is asked for
    // four whatever the file has, so this count decides whether the surface gets an alpha channel.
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
        // All four bytes are read before the word over them is written, which is what allows the
        // work in place. Bytes 10 20 30 FF (hex) become 0xFF102030.
        p32[i] = (Uint32{q[3]} << 24) | (Uint32{q[0]} << 16) | (Uint32{q[1]} << 8) | q[2];
    }
    // The surface wraps px without copying it. If it cannot be made, nothing else owns the buffer,
    // hence the free by hand below.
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
    // RGBA32 means the bytes R, G, B, A in memory order on any machine, the order the PNG writer
    // takes for four components.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    SDL_RWops* out = SDL_RWFromFile(file.c_str(), "wb");
    bool ok = false;
    if (out) {
        auto write = [](void* rw, void* data, int size) {
            SDL_RWwrite(static_cast<SDL_RWops*>(rw), data, 1, static_cast<size_t>(size));
        };
        ok = stbi_write_png_to_func(write, out, rgba->w, rgba->h, 4, rgba->pixels, rgba->pitch) != 0;
        // The close stands before the && so that it runs even when encoding failed. Its own result
        // counts too, as buffered bytes may reach the disk only then.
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
    // The flush makes the stream give up the samples its resampler holds back; without it the end
    // of the sound would be missing.
    if (SDL_AudioStreamPut(st, data, static_cast<int>(bytes)) == 0 && SDL_AudioStreamFlush(st) == 0) {
        out.resize(static_cast<size_t>(SDL_AudioStreamAvailable(st)) / sizeof(Sint16));
        int got = SDL_AudioStreamGet(st, out.data(), static_cast<int>(out.size() * sizeof(Sint16)));
        // Cut to what was really delivered; an error (-1) leaves the result empty.
        out.resize(got > 0 ? static_cast<size_t>(got) / sizeof(Sint16) : 0);
    } else {
        why = SDL_GetError();
    }
    SDL_FreeAudioStream(st);
    return out;
}
}  // namespace

namespace {

// What SDL's converter may be given: checked before it is.
bool HeaderProblem(int rate, int channels, std::size_t frames, std::string& why) {
    // The rate is settled before the length test multiplies by it, so a negative one never turns
    // into a huge unsigned limit. Callers that don't yet know the length pass 1 frame, which tests
    // the rate and channels alone.
    if (rate < kMinRecordingRate || rate > kMaxRecordingRate) {
        why = "a rate of " + std::to_string(rate) + " Hz; a recording needs " +
              std::to_string(kMinRecordingRate) + " to " + std::to_string(kMaxRecordingRate) + " Hz";
        return true;
    }
    if (channels < 1 || channels > kMaxRecordingChannels) {
        why = std::to_string(channels) + " channels; a recording has 1 or " +
              std::to_string(kMaxRecordingChannels);
        return true;
    }
    if (frames > static_cast<std::size_t>(rate) * kMaxRecordingSeconds) {
        why = "longer than the " + std::to_string(kMaxRecordingSeconds) + " seconds a recording may last";
        return true;
    }
    if (frames == 0) {
        why = "holds no sound";
        return true;
    }
    return false;
}

// The pages of an Ogg stream, whole, up to the one that ends the stream: a file cut short would otherwise
// play the half that is there.
std::string OggProblem(const std::vector<unsigned char>& b) {
    // A page is a 27-byte header, a table of segment sizes whose count is byte 26, then the
    // segments. Sizes of 255 and 40 make a page of 27 + 2 + 295 = 324 bytes. Page checksums are
    // not compared.
    std::size_t at = 0;
    while (at < b.size()) {
        if (b.size() - at < 27 || !std::equal(b.data() + at, b.data() + at + 4, "OggS"))
            return "the Ogg stream is broken or cut short at byte " + std::to_string(at);
        const std::size_t segments = b[at + 26];
        if (b.size() - at - 27 < segments) return "the Ogg stream is cut short at byte " + std::to_string(at);
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += b[at + 27 + i];
        const std::size_t page = 27 + segments + body;
        if (b.size() - at < page)
            return "the Ogg stream is cut short inside a page at byte " + std::to_string(at);
        // Bit 2 of the header's flags marks the end of the stream; bytes after that page are not
        // looked at.
        if (b[at + 5] & 0x04) return "";  // the last page
        at += page;
    }
    return "the Ogg stream ends before its last page: the file is cut short";
}

// The WAV's chunks: the data chunk must be there and hold what it says.
std::string WavProblem(const std::vector<unsigned char>& b) {
    // The chunks start after "RIFF", the size and "WAVE". The caller must have made sure of these
    // 12 bytes, or the unsigned subtraction in the loop would wrap.
    std::size_t at = 12;
    while (b.size() - at >= 8) {
        const std::string id = Tag(b.data() + at);
        const std::size_t size = Le32(b.data() + at + 4);
        if (id == "data") {
            if (size > b.size() - at - 8)
                return "the WAV's data chunk says " + std::to_string(size) + " bytes, the file holds " +
                       std::to_string(b.size() - at - 8);
            return "";
        }
        if (size > b.size() - at - 8) return "the WAV is cut short inside its " + id + " chunk";
        // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
        // The last chunk's padding byte may be absent, which puts at one past the end; the loop
        // condition would then wrap to a huge number.
        if (at > b.size()) break;
    }
    return "the WAV has no data chunk";
}

Uint16 Le16(const unsigned char* p) {
    return static_cast<Uint16>(p[0] | (p[1] << 8));
}

}  // namespace

std::string RecordingProblem(const std::vector<unsigned char>& b) {
    std::string why;
    const bool ogg = b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0;
    const bool wav =
        b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WAVE", 4) == 0;
    if (!ogg && !wav) return "not an Ogg Vorbis or WAV recording";
    if (ogg) {
        why = OggProblem(b);
        if (!why.empty()) return why;
        // The identification header opens the first page: 1, "vorbis", version, channels, rate.
        const std::size_t at = 27 + b[26];
        // The page walk has already proved the header and segment table readable. With one segment
        // the packet starts at 28, so the channel count is byte 39, the rate bytes 40 to 43, and
        // 44 bytes are needed.
        if (b.size() < at + 16 || b[at] != 1 || std::memcmp(b.data() + at + 1, "vorbis", 6) != 0)
            return "not an Ogg Vorbis stream";
        // Clamped because a rate above 0x7fffffff would turn negative as an int and be reported
        // so. The returned bool is not needed: why stays empty when the header is fine.
        HeaderProblem(static_cast<int>(std::min<Uint32>(Le32(b.data() + at + 12), 0x7fffffff)), b[at + 11], 1,
                      why);
        return why;
    }
    why = WavProblem(b);
    if (!why.empty()) return why;
    // A second walk from the start, as the first one stops at the data chunk and doesn't look for
    // fmt. Chunks after the data have not been measured yet, so the bounds are tested again here.
    for (std::size_t at = 12; b.size() - at >= 8;) {
        const std::size_t size = Le32(b.data() + at + 4);
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
            if (size < 16 || b.size() - at - 8 < 16) return "the WAV's fmt chunk is cut short";
            // Within the fmt chunk's content the channel count is at byte 2 and the rate at byte
            // 4, hence 10 and 12 with the chunk's 8-byte header.
            HeaderProblem(static_cast<int>(std::min<Uint32>(Le32(b.data() + at + 12), 0x7fffffff)),
                          Le16(b.data() + at + 10), 1, why);
            return why;
        }
        if (size > b.size() - at - 8) break;
        at += 8 + size + (size & 1);
        if (at > b.size()) break;
    }
    return "the WAV has no fmt chunk";
}

namespace {

std::vector<Sint16> DecodeOgg(const std::vector<unsigned char>& bytes, std::string& why) {
    std::vector<Sint16> out;
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (!v) {
        why = "not an Ogg Vorbis stream (error " + std::to_string(error) + ")";
        return out;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    const int rate = static_cast<int>(info.sample_rate), channels = info.channels;
    // Must pass before the code below, which divides by channels and sizes its limit from rate.
    if (!HeaderProblem(rate, channels, 1, why)) {
        // Decoded a block at a time up to the longest a recording may last, whatever the header promises.
        const std::size_t maxFrames = static_cast<std::size_t>(rate) * kMaxRecordingSeconds;
        std::vector<short> pcm;
        short block[4096];
        int n;
        // 4096 counts shorts over all channels, while n counts frames: two channels give at most
        // 2048 frames a call. Zero ends the stream.
        while ((n = stb_vorbis_get_samples_short_interleaved(v, channels, block, 4096)) > 0) {
            pcm.insert(pcm.end(), block, block + static_cast<std::size_t>(n) * channels);
            // Stops at the first block past the limit, not at the limit itself, so the check below
            // sees too many frames and refuses the recording rather than keeping a shortened one.
            if (pcm.size() / channels > maxFrames) break;
        }
        if (!HeaderProblem(rate, channels, pcm.size() / channels, why))
            out = ToOutput(reinterpret_cast<const Uint8*>(pcm.data()), pcm.size() * sizeof(short),
                           AUDIO_S16SYS, channels, rate, why);
    }
    stb_vorbis_close(v);
    return out;
}

}  // namespace

std::vector<Sint16> DecodeRecording(const std::vector<unsigned char>& bytes, std::string& why) {
    std::vector<Sint16> out;
    why.clear();
    // Keeps the length within an int, which both decoders take; DecodeOgg relies on this for its
    // own cast.
    if (bytes.size() > 0x7fffffff) {
        why = "too large";
        return out;
    }
    const int len = static_cast<int>(bytes.size());
    why = RecordingProblem(bytes);
    if (!why.empty()) return out;
    if (len >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        out = DecodeOgg(bytes, why);
    } else if (len >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
               std::memcmp(bytes.data() + 8, "WAVE", 4) == 0) {
        SDL_AudioSpec wav{};
        Uint8* data = nullptr;
        Uint32 size = 0;
        // The 1 has SDL close the memory stream, on failure too. The samples are a separate buffer
        // from SDL, released by SDL_FreeWAV.
        if (SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), len), 1, &wav, &data, &size)) {
            // Bytes in one frame, to turn the size into a length: 16-bit stereo has 16 / 8 * 2 =
            // 4, so 400 bytes are 100 frames.
            const int frameBytes = SDL_AUDIO_BITSIZE(wav.format) / 8 * std::max<int>(1, wav.channels);
            if (!HeaderProblem(wav.freq, wav.channels, frameBytes > 0 ? size / frameBytes : 0, why))
                out = ToOutput(data, size, wav.format, wav.channels, wav.freq, why);
            SDL_FreeWAV(data);
        } else {
            why = std::string("not a WAV recording SDL can read: ") + SDL_GetError();
        }
    } else {
        why = "not an Ogg Vorbis or WAV recording";
    }
    // Conversion can yield nothing without an error, as with a very short clip. An empty result
    // thus always comes with a reason.
    if (out.empty() && why.empty()) why = "holds no sound";
    return out;
}

}  // namespace eng
