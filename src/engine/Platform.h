#pragma once

namespace eng::platform {

// Whether the machine has a graphics device to accelerate drawing. Without one, GL would run as a software
// rasteriser that costs far more memory and time than SDL's own software renderer.
bool HasGpu();

}  // namespace eng::platform
