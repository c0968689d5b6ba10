#include "Blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng::blit {
namespace {

bool HasAlpha(const SDL_Surface* s) {
    return s->format->Amask != 0;
}

Uint32* RowOf(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch);
}
const Uint32* RowOf(const SDL_Surface* s, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                           static_cast<ptrdiff_t>(y) * s->pitch);
}

// SDL's blend of a copy in no colour, pixel for pixel: a clear source pixel leaves the target as it is, an
// opaque one replaces it, any other gives each colour channel s*a/256 + d*(255-a)/256 and the alpha
// s*255/256 + d*(255-a)/256.
inline Uint32 BlendPixel(Uint32 s, Uint32 d) {
    const Uint32 a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const Uint32 sc = (s >> shift) & 255, dc = (d >> shift) & 255;
        out |= (((sc * (shift == 24 ? 255 : a)) >> 8) + ((dc * (255 - a)) >> 8)) << shift;
    }
    return out;
}

void BlendRow(const Uint32* s, Uint32* d, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i amask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i ff = _mm_set1_epi16(0xFF);
    const __m128i alphaWords = _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    for (; i + 4 <= n; i += 4) {
        const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i alpha = _mm_and_si128(sp, amask);
        const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
        const __m128i opaque = _mm_cmpeq_epi32(alpha, amask);
        // Most of a picture is wholly clear or wholly opaque: four at a time skipped or copied.
        if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
        if (_mm_movemask_epi8(opaque) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sp);
            continue;
        }
        const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i a32 = _mm_srli_epi32(sp, 24);
        const __m128i a16 = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));
        const __m128i aLo = _mm_unpacklo_epi32(a16, a16), aHi = _mm_unpackhi_epi32(a16, a16);
        const __m128i sLo = _mm_unpacklo_epi8(sp, zero), sHi = _mm_unpackhi_epi8(sp, zero);
        const __m128i dLo = _mm_unpacklo_epi8(dp, zero), dHi = _mm_unpackhi_epi8(dp, zero);
        const __m128i rLo =
            _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sLo, _mm_or_si128(aLo, alphaWords)), 8),
                          _mm_srli_epi16(_mm_mullo_epi16(dLo, _mm_xor_si128(aLo, ff)), 8));
        const __m128i rHi =
            _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sHi, _mm_or_si128(aHi, alphaWords)), 8),
                          _mm_srli_epi16(_mm_mullo_epi16(dHi, _mm_xor_si128(aHi, ff)), 8));
        __m128i r = _mm_packus_epi16(rLo, rHi);
        r = _mm_or_si128(_mm_and_si128(opaque, sp), _mm_andnot_si128(opaque, r));
        r = _mm_or_si128(_mm_and_si128(clear, dp), _mm_andnot_si128(clear, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), r);
    }
#endif
    for (; i < n; ++i) d[i] = BlendPixel(s[i], d[i]);
}

inline Uint32 Div255(Uint32 x) {
    return (x + 1 + (x >> 8)) >> 8;  // x / 255 for any x up to 65534
}

// A copy in a colour, as SDL's generic routines make it: each source channel times the colour over 255 (a
// source without alpha is opaque), then, blended, the colour channels weighted by that alpha and the rest of
// the target by what is left: d = s*a/255 + d*(255-a)/255, alpha a + d*(255-a)/255; otherwise replacing it.
inline Uint32 ColouredPixel(Uint32 s, Uint32 d, Color m, bool sourceAlpha, bool blend) {
    const Uint32 a = Div255((sourceAlpha ? s >> 24 : 255) * m.a);
    const Uint32 c[3] = {Div255((s & 255) * m.b), Div255(((s >> 8) & 255) * m.g),
                         Div255(((s >> 16) & 255) * m.r)};
    Uint32 out = 0;
    for (int i = 0; i < 3; ++i) {
        const Uint32 dc = (d >> (8 * i)) & 255;
        out |= (blend ? Div255(c[i] * a) + Div255(dc * (255 - a)) : c[i]) << (8 * i);
    }
    return out | (blend ? a + Div255((d >> 24) * (255 - a)) : a) << 24;
}

void ColouredRow(const Uint32* s, Uint32* d, int n, Color m, bool sourceAlpha, bool blend) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i ff = _mm_set1_epi16(0xFF);
    const __m128i alphaWords = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i opaque = _mm_set1_epi32(sourceAlpha ? 0 : static_cast<int>(0xFF000000u));
    const __m128i mod = _mm_set_epi16(m.a, m.r, m.g, m.b, m.a, m.r, m.g, m.b);
    auto div255 = [&](__m128i x) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
    };
    auto half = [&](__m128i s16, __m128i d16) {
        const __m128i c = div255(_mm_mullo_epi16(s16, mod));
        if (!blend) return c;
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xFF), 0xFF);
        __m128i pre = div255(_mm_mullo_epi16(c, a));
        pre = _mm_or_si128(_mm_andnot_si128(alphaWords, pre), _mm_and_si128(alphaWords, a));
        return _mm_add_epi16(pre, div255(_mm_mullo_epi16(d16, _mm_xor_si128(a, ff))));
    };
    const __m128i amask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const bool white = m.r == 255 && m.g == 255 && m.b == 255 && m.a == 255;
    const bool solidMod = m.a == 255;
    for (; i + 4 <= n; i += 4) {
        const __m128i sp = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), opaque);
        if (blend) {
            // Clear leaves the target as it is, in any colour; opaque in no colour is the source (exactly
            // what the arithmetic below gives).
            const __m128i alpha = _mm_and_si128(sp, amask);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) continue;
            if (solidMod && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, amask)) == 0xFFFF) {
                // Opaque stays opaque: the coloured source, as the arithmetic below gives it.
                if (white) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sp);
                } else {
                    const __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(sp, zero), mod));
                    const __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(sp, zero), mod));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
                }
                continue;
            }
        }
        const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo = half(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) d[i] = ColouredPixel(s[i], d[i], m, sourceAlpha, blend);
}

// An opaque copy faded by alpha a, as SDL blends one: d + (s - d) * a / 256 in each colour channel (by
// halves at a = 128), the alpha of a target that has one opaque.
void FadedRow(const Uint32* s, Uint32* d, int n, Uint32 a, Uint32 targetAlpha) {
    for (int i = 0; i < n; ++i) {
        const Uint32 sp = s[i], dp = d[i];
        if (a == 128) {
            d[i] = ((((sp & 0x00fefefe) + (dp & 0x00fefefe)) >> 1) + (sp & dp & 0x00010101)) | targetAlpha;
            continue;
        }
        Uint32 out = dp & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const int sc = static_cast<int>((sp >> shift) & 255), dc = static_cast<int>((dp >> shift) & 255);
            out |= static_cast<Uint32>(dc + (((sc - dc) * static_cast<int>(a)) >> 8)) << shift;
        }
        d[i] = out | targetAlpha;
    }
}

void OpaqueRow(const Uint32* s, Uint32* d, int n) {
    for (int i = 0; i < n; ++i) d[i] = s[i] | 0xFF000000u;
}

// The part of r inside clip and the surface.
SDL_Rect Inside(SDL_Rect r, SDL_Rect clip, const SDL_Surface* s) {
    SDL_Rect bounds{0, 0, s->w, s->h}, a{}, b{};
    if (!SDL_IntersectRect(&r, &clip, &a) || !SDL_IntersectRect(&a, &bounds, &b)) return SDL_Rect{0, 0, 0, 0};
    return b;
}

}  // namespace

bool Supported(const SDL_Surface* s) {
    return s && s->pixels &&
           (s->format->format == SDL_PIXELFORMAT_ARGB8888 || s->format->format == SDL_PIXELFORMAT_RGB888);
}

SDL_Rect CopyPlace(const SDL_FRect& r) {
    return SDL_Rect{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                    static_cast<int>(r.h)};
}

SDL_Rect FillPlace(const SDL_FRect& r) {
    return SDL_Rect{static_cast<int>(r.x), static_cast<int>(r.y), std::max(static_cast<int>(r.w), 1),
                    std::max(static_cast<int>(r.h), 1)};
}

void Copy(const SDL_Surface* src, SDL_Rect from, SDL_Surface* dst, SDL_Rect to, SDL_Rect clip, Color mod,
          bool blend) {
    if (!Supported(src) || !Supported(dst) || to.w <= 0 || to.h <= 0) return;
    const SDL_Rect whole{0, 0, src->w, src->h};
    if (!SDL_IntersectRect(&from, &whole, &from)) return;
    const SDL_Rect out = Inside(to, clip, dst);
    if (out.w <= 0 || out.h <= 0) return;
    const bool scaled = from.w != to.w || from.h != to.h;
    const bool white = mod.r == 255 && mod.g == 255 && mod.b == 255 && mod.a == 255;
    const bool sourceAlpha = HasAlpha(src);
    // SDL scales a copy that lies inside the target in place, by its generic routine, and any other into a
    // picture of the size first, which it then copies as one at its own size.
    const bool generic = scaled && to.x >= 0 && to.y >= 0 && to.x + to.w <= dst->w && to.y + to.h <= dst->h;
    const bool fadedOpaque = blend && !sourceAlpha && mod.r == 255 && mod.g == 255 && mod.b == 255;
    // Sampled over the whole of to, so that a part drawn again (one damaged area) shows what the whole
    // showed there.
    const Uint64 incx = (static_cast<Uint64>(from.w) << 16) / static_cast<Uint64>(to.w);
    const Uint64 incy = (static_cast<Uint64>(from.h) << 16) / static_cast<Uint64>(to.h);
    std::vector<int> column;
    if (scaled) {
        column.resize(static_cast<size_t>(out.w));
        for (int x = 0; x < out.w; ++x) {
            const auto u = static_cast<Uint64>(out.x + x - to.x);
            column[x] = from.x + std::min(static_cast<int>((incx / 2 + u * incx) >> 16), from.w - 1);
        }
    }
    std::vector<Uint32> row(scaled ? static_cast<size_t>(out.w) : 0);
    int lastSy = -1;
    for (int y = out.y; y < out.y + out.h; ++y) {
        const auto v = static_cast<Uint64>(y - to.y);
        const int sy = scaled ? from.y + std::min(static_cast<int>((incy / 2 + v * incy) >> 16), from.h - 1)
                              : from.y + static_cast<int>(v);
        Uint32* d = RowOf(dst, y) + out.x;
        // Scaled up and not blended, a row that samples the same source row is the row above.
        if (!blend && sy == lastSy) {
            std::memcpy(d, RowOf(dst, y - 1) + out.x, static_cast<size_t>(out.w) * 4);
            continue;
        }
        lastSy = sy;
        const Uint32* s = RowOf(src, sy);
        if (scaled) {
            for (int x = 0; x < out.w; ++x) row[x] = s[column[x]];
            s = row.data();
        } else {
            s += from.x + (out.x - to.x);
        }
        const bool opaqueSource = white && !sourceAlpha;
        if (fadedOpaque && !generic) {
            FadedRow(s, d, out.w, mod.a, dst->format->Amask);
        } else if (!white || (generic && blend && !opaqueSource)) {
            // SDL blends a coloured copy, and a scaled one it can scale in place, by its generic routine;
            // a plain copy by another.
            ColouredRow(s, d, out.w, mod, sourceAlpha, blend);
        } else if (blend && !opaqueSource) {
            BlendRow(s, d, out.w);
        } else if (opaqueSource && HasAlpha(dst)) {
            OpaqueRow(s, d, out.w);
        } else {
            std::memcpy(d, s, static_cast<size_t>(out.w) * 4);
        }
    }
}

void Fill(SDL_Surface* dst, SDL_Rect r, SDL_Rect clip, Color c, bool blend) {
    if (!Supported(dst) || (blend && c.a == 0)) return;
    const SDL_Rect out = Inside(r, clip, dst);
    if (out.w <= 0 || out.h <= 0) return;
    if (!blend || c.a == 255) {
        const Uint32 v = SDL_MapRGBA(dst->format, c.r, c.g, c.b, blend ? 255 : c.a);
        for (int y = out.y; y < out.y + out.h; ++y) std::fill_n(RowOf(dst, y) + out.x, out.w, v);
        return;
    }
    // As SDL blends a fill: the colour weighted by its alpha, over the rest of what is there.
    const Uint32 a = c.a, keep = 255 - a;
    const Uint32 r0 = c.r * a / 255, g0 = c.g * a / 255, b0 = c.b * a / 255;
    for (int y = out.y; y < out.y + out.h; ++y) {
        Uint32* d = RowOf(dst, y) + out.x;
        for (int x = 0; x < out.w; ++x) {
            const Uint32 p = d[x];
            d[x] = (a + (p >> 24) * keep / 255) << 24 | (r0 + ((p >> 16) & 255) * keep / 255) << 16 |
                   (g0 + ((p >> 8) & 255) * keep / 255) << 8 | (b0 + (p & 255) * keep / 255);
        }
    }
}

}  // namespace eng::blit
