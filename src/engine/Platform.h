#pragma once

namespace eng::platform {

// Whether the machine has a graphics device to accelerate drawing. Without one, GL would run as a software
// rasteriser that costs far more memory and time than SDL's own software renderer.
bool HasGpu();

// Whether a window could be shown at all (a desktop without a display server cannot).
bool HasDisplay();

}  // namespace eng::platform
