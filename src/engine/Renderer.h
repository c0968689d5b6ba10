#pragma once
#include <SDL.h>

#include <vector>

#include "Widgets.h"
#include "World.h"

namespace eng {

// Draws the tree depth-first, children after their parent, in child order, onto the canvas scaled to fit.
class Renderer {
  public:
    explicit Renderer(SDL_Renderer* r) : r_(r) {}
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    void Draw(World& world);
    // Draws only inside these window areas (the rest of the target keeps what it shows).
    void Draw(World& world, const std::vector<SDL_Rect>& areas);
    // The frames after this are drawn into target by the renderer's own copies (Blit.h), when its layout
    // allows: the surface SDL's software renderer shows a window with, or the headless driver's. Null:
    // through SDL's renderer.
    void DrawInto(SDL_Surface* target);

  private:
    // A picture as it is drawn: a texture on SDL's renderer, or pixels in memory.
    struct Pixels {
        SDL_Texture* texture = nullptr;
        SDL_Surface* surface = nullptr;
        explicit operator bool() const { return texture || surface; }
    };
    void Fill(const SDL_FRect& r, Color c, bool blend);
    // from: a part of the picture, or all of it (null); to: where it goes, in window pixels.
    void Copy(const Pixels& p, const SDL_Rect* from, const SDL_FRect& to, Color mod, bool blend);
    void DrawObject(World& world, Object& o);
    void DrawImage(World& world, Object& o, Image& img, const SDL_FRect& dst);
    void DrawText(World& world, Object& o, Text& t, const SDL_FRect& dst);
    // The background picture made ready for this window size (scaled once), to copy over the whole window;
    // null when there is none. opaque: it covers every pixel.
    // place: where it goes, in window pixels (the whole window but for a picture scaled as it is copied).
    Pixels Background(World& world, int w, int h, bool& opaque, SDL_FRect& place);
    void ReleaseBackground();
    // An opaque picture scaled into the kept window-sized texture; false when it cannot be.
    bool CoverWith(SpriteAsset& bg, int w, int h);
    SDL_Renderer* r_;
    SDL_Surface* target_ = nullptr;
    SDL_Rect clip_{0, 0, 0, 0};  // the area being drawn, in memory
    // The background scaled once to the window: a plain copy each frame instead of a scaled one. Kept from
    // screen to screen while the window keeps its size, in the window's own pixel format.
    SDL_Texture* bgCache_ = nullptr;
    bool bgStreaming_ = false;  // bgCache_ is the kept one, written by CoverWith
    Sprite bgFor_;
    // The background before, with its decoded pixels: the way back to the screen before scales it again
    // without decoding it.
    Sprite bgBefore_;
    int bgW_ = 0, bgH_ = 0;
    bool bgReady_ = false;
    bool bgDirect_ = false;  // the picture is the window's size: its own texture is drawn
};

}  // namespace eng
