#pragma once
#include <SDL.h>

#include "Widgets.h"
#include "World.h"

namespace eng {

// Draws the tree depth-first, children after their parent, in child order, onto the canvas scaled to fit.
class Renderer {
  public:
    explicit Renderer(SDL_Renderer* r) : r_(r) {}
    void Draw(World& world);
    SDL_Renderer* sdl() const { return r_; }

  private:
    void DrawObject(World& world, Object& o);
    void DrawImage(World& world, Object& o, Image& img, const SDL_FRect& dst);
    void DrawText(World& world, Object& o, Text& t, const SDL_FRect& dst);
    SDL_Renderer* r_;
};

}  // namespace eng
