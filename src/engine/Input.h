#pragma once
#include <SDL.h>

#include <optional>
#include <vector>

#include "Math.h"

namespace eng {

// The primary pointer: the mouse's left button, or one finger of a touch screen. Positions are in screen
// pixels, kept inside the window (a point fed from outside it, or not finite, stands at its edge).
//
// Fingers: the first one down is the pointer. A new finger that comes down while the pointer's finger rests
// (a palm on the screen, a hand holding the tablet) takes over: the resting press ends without a click and
// the new finger presses on the next frame. While the pointer's finger moves (a drag), other fingers change
// nothing. A finger that lifts is never the pointer again.
//
// After a scene change the pointer settles: the press held at the change, and every press that begins within
// kSettleSeconds of game time after it, is swallowed whole (never held, never released) so that the second
// tap of a child's double tap does not land on whatever the new screen shows in that place.
class Input {
  public:
    static constexpr double kSettleSeconds = 0.3;
    // A finger that has moved less than this share of the window's shorter side since it came down rests.
    static constexpr float kRestShare = 0.03f;

    void BeginFrame();
    void HandleEvent(const SDL_Event& e, int screenW, int screenH);
    // Direct feeding, for the headless driver.
    void Press(Vec2 screen);
    void Move(Vec2 screen) { position_ = Clamp(screen); }
    void Release();
    // The window's size in pixels, which positions are kept within (none while either side is 0).
    void SetBounds(float w, float h) {
        boundsW_ = w;
        boundsH_ = h;
    }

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
    // The release of this frame ends a press another finger took over: it clicks nothing.
    bool cancelled() const { return cancelled_; }
    Vec2 position() const { return position_; }

  private:
    struct Finger {
        SDL_FingerID id;
        Vec2 down, at;
    };
    // Game time is a sum of frame steps; allow for the rounding of that sum.
    static constexpr double kTimeEpsilon = 1e-6;
    Vec2 Clamp(Vec2 p) const;
    Finger* FindFinger(SDL_FingerID id);
    void Cancel();
    bool held_ = false, pressedThisFrame_ = false, releasedThisFrame_ = false, cancelled_ = false;
    bool swallowing_ = false;  // the press held now reaches nothing
    double now_ = 0, settleUntil_ = 0;
    float boundsW_ = 0, boundsH_ = 0;
    Vec2 position_;
    std::vector<Finger> fingers_;
    std::optional<SDL_FingerID> pointerFinger_;
    // A finger that took over: it presses at the next frame (and, lifted already, releases at the one after).
    std::optional<Vec2> deferredPress_;
    bool deferredRelease_ = false, releaseNext_ = false;
};

}  // namespace eng
