/*
 * Turns SDL mouse and finger events, or presses fed directly, into one pointer with flags that
 * last a single frame. BeginFrame must run before a frame's events are fed: it clears those flags,
 * then plays out a press or release put off earlier. Both devices end in Press and Release, where
 * held_ follows the real press and swallowing_ hides it from the reader.
 */
#include "Input.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng {

// NaN is tested before the clamping because std::clamp would let it through: its comparisons with
// NaN are false.
Vec2 Input::Clamp(Vec2 p) const {
    // A coordinate that is not a number keeps the last one; the rest stay within the window.
    float x = std::isnan(p.x) ? position_.x : p.x, y = std::isnan(p.y) ? position_.y : p.y;
    // Both edges count as inside: in an 800 by 600 window (-5, 700) becomes (0, 600).
    if (boundsW_ > 0 && boundsH_ > 0) {
        x = std::clamp(x, 0.0f, boundsW_);
        y = std::clamp(y, 0.0f, boundsH_);
    } else {
        // No window yet: at least finite, so that nothing downstream meets infinity.
        x = std::clamp(x, -1e7f, 1e7f);
        y = std::clamp(y, -1e7f, 1e7f);
    }
    return {x, y};
}

void Input::BeginFrame() {
    pressedThisFrame_ = false;
    releasedThisFrame_ = false;
    cancelled_ = false;
    // The put-off release takes a frame for itself, so that a put-off press and its release fall
    // in different frames.
    if (std::exchange(releaseNext_, false)) {
        Release();
    } else if (deferredPress_) {
        Press(*deferredPress_);
        deferredPress_.reset();
        releaseNext_ = std::exchange(deferredRelease_, false);
    }
}

void Input::Press(Vec2 screen) {
    position_ = Clamp(screen);
    if (held_) return;
    held_ = true;
    // Only the start of a press is judged: after Settle(10.3) one begun at 10.2 stays swallowed
    // however long it is held, one begun at 10.3 counts.
    if (settling())
        swallowing_ = true;
    else
        pressedThisFrame_ = true;
}

void Input::Release() {
    if (!held_) return;
    held_ = false;
    if (!std::exchange(swallowing_, false)) releasedThisFrame_ = true;
}

void Input::Cancel() {
    if (!held_) return;
    if (!swallowing_) cancelled_ = true;
    Release();
}

void Input::Settle(double until) {
    settleUntil_ = until;
    if (held_) swallowing_ = true;
}

// Null when the finger is not down; the pointer is good only until fingers_ next grows or shrinks.
Input::Finger* Input::FindFinger(SDL_FingerID id) {
    for (Finger& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

void Input::HandleEvent(const SDL_Event& e, int w, int h) {
    if (w > 0 && h > 0) SetBounds(static_cast<float>(w), static_cast<float>(h));
    // SDL gives touch positions as shares of the window: 0.5 across 800 pixels is 400.
    auto fingerAt = [&] { return Clamp({e.tfinger.x * w, e.tfinger.y * h}); };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a touch as a mouse event under this id; taken here, one finger
            // would press twice.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Press({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                Move({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                Release();
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                Move({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_FINGERDOWN: {
            if (FindFinger(e.tfinger.fingerId)) break;
            const Vec2 at = fingerAt();
            fingers_.push_back({e.tfinger.fingerId, at, at});
            if (!pointerFinger_) {
                pointerFinger_ = e.tfinger.fingerId;
                if (!held_)
                    Press(at);
                else
                    deferredPress_ = at;  // the mouse holds it: this finger waits for nothing
                break;
            }
            Finger* p = FindFinger(*pointerFinger_);
            // In an 800 by 600 window this is 18 pixels, measured to where the finger is now: one
            // that strays and returns rests again.
            const float rest = kRestShare * static_cast<float>(std::min(w, h));
            const bool resting = !p || std::hypot(p->at.x - p->down.x, p->at.y - p->down.y) < rest;
            if (!resting || deferredPress_) break;
            // The resting finger gives way: its press ends clicking nothing, and this one presses next frame.
            Cancel();
            pointerFinger_ = e.tfinger.fingerId;
            deferredPress_ = at;
            break;
        }
        case SDL_FINGERMOTION:
            if (Finger* f = FindFinger(e.tfinger.fingerId)) {
                f->at = fingerAt();
                if (pointerFinger_ == f->id) {
                    if (deferredPress_)
                        deferredPress_ = f->at;
                    else
                        position_ = f->at;
                }
            }
            break;
        case SDL_FINGERUP: {
            const Vec2 at = fingerAt();
            std::erase_if(fingers_, [&](const Finger& f) { return f.id == e.tfinger.fingerId; });
            if (pointerFinger_ != e.tfinger.fingerId) break;
            // Fingers still down are not promoted; the next one to come down is the pointer.
            pointerFinger_.reset();
            if (deferredPress_) {
                // The press is still to come, so the release waits a frame behind it and a quick
                // tap is not lost.
                deferredPress_ = at;
                deferredRelease_ = true;
            } else {
                position_ = at;
                Release();
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace eng
