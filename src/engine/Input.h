#pragma once
#include <SDL.h>

#include "Math.h"

namespace eng {

// The primary pointer: the mouse's left button, or the first finger of a touch screen (further fingers are
// ignored while it is down). Positions are in screen pixels.
//
// After a scene change the pointer settles: the press held at the change, and every press that begins within
// kSettleSeconds of game time after it, is swallowed whole (never held, never released) so that the second
// tap of a child's double tap does not land on whatever the new screen shows in that place.
class Input {
  public:
    static constexpr double kSettleSeconds = 0.3;

    void BeginFrame() {
        pressedThisFrame_ = false;
        releasedThisFrame_ = false;
    }
    void HandleEvent(const SDL_Event& e, int screenW, int screenH);
    // Direct feeding, for the headless driver.
    void Press(Vec2 screen);
    void Move(Vec2 screen) { position_ = screen; }
    void Release();

    // The game time at which the events fed from now on arrive (the world's time after its last frame).
    void SetTime(double now) { now_ = now; }
    // Swallows the press held now and those that begin before game time `until`.
    void Settle(double until);
    // Presses would be swallowed now.
    bool settling() const { return now_ + kTimeEpsilon < settleUntil_; }
    double settleUntil() const { return settleUntil_; }

    bool held() const { return held_ && !swallowing_; }
    bool pressedThisFrame() const { return pressedThisFrame_; }
    bool releasedThisFrame() const { return releasedThisFrame_; }
    Vec2 position() const { return position_; }

  private:
    // Game time is a sum of frame steps; allow for the rounding of that sum.
    static constexpr double kTimeEpsilon = 1e-6;
    bool held_ = false, pressedThisFrame_ = false, releasedThisFrame_ = false;
    bool swallowing_ = false;  // the press held now reaches nothing
    double now_ = 0, settleUntil_ = 0;
    Vec2 position_;
    SDL_FingerID finger_ = 0;
    bool fingerDown_ = false;
};

}  // namespace eng
