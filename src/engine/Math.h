/*
 * Plain 2D, 3D and colour values, zero or opaque white by default.
 */
#pragma once

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Color {
    unsigned char r = 255, g = 255, b = 255, a = 255;
};

}  // namespace eng
