#include "Input.h"

#include <utility>

namespace eng {

void Input::Press(Vec2 screen) {
    position_ = screen;
    if (held_) return;
    held_ = true;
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

void Input::Settle(double until) {
    settleUntil_ = until;
    if (held_) swallowing_ = true;
}

void Input::HandleEvent(const SDL_Event& e, int w, int h) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Press({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                position_ = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
                Release();
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                position_ = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
            break;
        case SDL_FINGERDOWN:
            if (!fingerDown_) {
                fingerDown_ = true;
                finger_ = e.tfinger.fingerId;
                Press({e.tfinger.x * w, e.tfinger.y * h});
            }
            break;
        case SDL_FINGERMOTION:
            if (fingerDown_ && e.tfinger.fingerId == finger_) position_ = {e.tfinger.x * w, e.tfinger.y * h};
            break;
        case SDL_FINGERUP:
            if (fingerDown_ && e.tfinger.fingerId == finger_) {
                fingerDown_ = false;
                position_ = {e.tfinger.x * w, e.tfinger.y * h};
                Release();
            }
            break;
        default:
            break;
    }
}

}  // namespace eng
