#include "Camera.h"

#include <algorithm>

namespace eng {

float Camera::Scale() const {
    return std::min(screenW / kWidth, screenH / kHeight);
}
Vec2 Camera::VisibleSize() const {
    float s = Scale();
    if (s <= 0) return {kWidth, kHeight};
    return {std::max(kWidth, screenW / s), std::max(kHeight, screenH / s)};
}
Vec2 Camera::Extension() const {
    Vec2 v = VisibleSize();
    return {(v.x - kWidth) / 2, (v.y - kHeight) / 2};
}
Vec2 Camera::ScreenToWorld(float sx, float sy) const {
    float s = Scale();
    return {(sx - screenW / 2.0f) / s, -(sy - screenH / 2.0f) / s};
}
Vec2 Camera::WorldToScreen(float wx, float wy) const {
    float s = Scale();
    return {screenW / 2.0f + wx * s, screenH / 2.0f - wy * s};
}

}  // namespace eng
