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
    SDL_Renderer* sdl() const { return r_; }

  private:
    void DrawObject(World& world, Object& o);
    void DrawImage(World& world, Object& o, Image& img, const SDL_FRect& dst);
    void DrawText(World& world, Object& o, Text& t, const SDL_FRect& dst);
    // The background picture made ready for this window size (scaled once), to copy over the whole window;
    // null when there is none. opaque: it covers every pixel.
    SDL_Texture* Background(World& world, int w, int h, bool& opaque);
    void ReleaseBackground();
    // An opaque picture scaled into the kept window-sized texture; false when it cannot be.
    bool CoverWith(SpriteAsset& bg, int w, int h);
    SDL_Renderer* r_;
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
