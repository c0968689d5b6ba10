/*
 * Maps window pixels to canvas units and back through one uniform scale, the smaller of the two
 * axis ratios, worked out afresh from the window size on each call.
 */
#include "Camera.h"

#include <algorithm>

namespace eng {

float Camera::Scale() const {
    return std::min(screenW / kWidth, screenH / kHeight);
}
Vec2 Camera::VisibleSize() const {
    float s = Scale();
    // A window without area has no scale to divide by; the reference area stands in.
    if (s <= 0) return {kWidth, kHeight};
    return {std::max(kWidth, screenW / s), std::max(kHeight, screenH / s)};
}
Vec2 Camera::Extension() const {
    Vec2 v = VisibleSize();
    return {(v.x - kWidth) / 2, (v.y - kHeight) / 2};
}
float Camera::PixelsPerDp() const {
    if (density > 0) return density;
    if (screenW <= 0 || screenH <= 0) return 1;
    const float aspect = static_cast<float>(screenW) / static_cast<float>(screenH);
    const bool phone = aspect >= 1.5f && (screenH < 900 || aspect > 2.0f);
    // A 2400 x 1080 window has aspect 2.22, so it counts as a phone: 1080 / 320 = 3.375.
    return phone ? static_cast<float>(screenH) / 320.0f : 1.0f;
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
