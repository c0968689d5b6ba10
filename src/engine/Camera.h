#pragma once
#include "Math.h"

namespace eng {

// The canvas: a reference area of 3840 x 2160 units, origin at the centre, y up, scaled uniformly so that the
// whole area always fits the window. The canvas goes on past it in the other direction: taller than the
// reference on a 4:3 screen, wider on 20:9.
struct Camera {
    static constexpr float kWidth = 3840, kHeight = 2160;
    int screenW = 1920, screenH = 1080;
    // Pixels per density-independent pixel (1/160 inch) where the platform knows it; 0: unknown.
    float density = 0;
    // Every control is at least this many dp on screen.
    static constexpr float kMinTouchDp = 48;
    // Pixels per dp: the platform's, else a phone's guessed from the window (a phone-shaped window under 900
    // pixels high, or wider than 2:1, is a phone in landscape about 320 dp high), else 1.
    float PixelsPerDp() const;
    // Screen pixels per canvas unit.
    float Scale() const;
    // The canvas units the window shows: at least the reference area.
    Vec2 VisibleSize() const;
    // How far the visible canvas reaches past the reference area, on each side.
    Vec2 Extension() const;
    // Screen pixels (origin top left, y down) to canvas units (origin at the centre, y up), and back.
    Vec2 ScreenToWorld(float sx, float sy) const;
    Vec2 WorldToScreen(float wx, float wy) const;
};

}  // namespace eng
