#pragma once
#include <SDL.h>

#include "Math.h"

namespace eng::blit {

// Copies and fills for a frame drawn in memory (a window without a GPU, the headless driver), in place of
// SDL's software renderer: its blend of a scaled or coloured copy runs a generic per-pixel routine (about
// 6 ns a pixel, 25 ms for a 4K screen of pictures), while these blend four pixels at a time and skip runs
// that are all clear or all opaque. A copy at its own size in no colour gives the very pixels SDL gives.
//
// Surfaces of four bytes a pixel in SDL's ARGB8888 layout (ARGB8888, or RGB888 with no alpha) only.
bool Supported(const SDL_Surface* s);

// src's pixels in from, placed at to in dst (each pixel the nearest, sampled over the whole of to, as SDL
// samples a scaled copy), only inside clip. mod colours each source pixel as SDL's colour and alpha
// modulation does; blend: over what dst shows by the source's alpha, otherwise replacing it.
void Copy(const SDL_Surface* src, SDL_Rect from, SDL_Surface* dst, SDL_Rect to, SDL_Rect clip, Color mod,
          bool blend);

// r in colour c, over what dst shows by c's alpha (blend) or replacing it, only inside clip.
void Fill(SDL_Surface* dst, SDL_Rect r, SDL_Rect clip, Color c, bool blend);

// The pixels SDL's software renderer covers with a copy or a fill placed at r (fractions cut off).
SDL_Rect CopyPlace(const SDL_FRect& r);
SDL_Rect FillPlace(const SDL_FRect& r);

}  // namespace eng::blit
