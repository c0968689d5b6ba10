#pragma once
#include <SDL.h>

#include "Math.h"

namespace eng {

// The primary pointer: the mouse's left button, or the first finger of a touch screen (further fingers are
// ignored while it is down). Positions are in screen pixels.
class Input {
  public:
    void BeginFrame() {
        pressedThisFrame_ = false;
        releasedThisFrame_ = false;
    }
    void HandleEvent(const SDL_Event& e, int screenW, int screenH);
    // Direct feeding, for the headless driver.
    void Press(Vec2 screen);
    void Move(Vec2 screen) { position_ = screen; }
    void Release();

    bool held() const { return held_; }
    bool pressedThisFrame() const { return pressedThisFrame_; }
    bool releasedThisFrame() const { return releasedThisFrame_; }
    Vec2 position() const { return position_; }

  private:
    bool held_ = false, pressedThisFrame_ = false, releasedThisFrame_ = false;
    Vec2 position_;
    SDL_FingerID finger_ = 0;
    bool fingerDown_ = false;
};

}  // namespace eng
