#pragma once
#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "World.h"

namespace eng {

// What changed on screen since the last drawn frame, found by comparing everything the renderer reads
// (rectangles, pictures, colours, texts, the button looks, the order of drawing, the background and the
// window size), so that no controller has to say that it changed something. A frame with no damage needs no
// drawing; a frame with a little is drawn and shown only in its rectangles.
class Damage {
  public:
    // The window pixels to draw again: empty when nothing changed; one rectangle of the whole window after
    // a change of size or background, or when the changes cover most of it.
    std::vector<SDL_Rect> Collect(World& world, int screenW, int screenH);
    // The next Collect reports the whole window (after an expose or a lost surface).
    void Invalidate() { full_ = true; }

  private:
    struct Seen {
        SDL_Rect rect;
        uint64_t look;  // a hash of what is drawn there
    };
    std::unordered_map<uint64_t, Seen> last_;  // by object serial
    int w_ = 0, h_ = 0;
    uint64_t backdrop_ = 0;
    bool full_ = true;
};

}  // namespace eng
