#pragma once

namespace eng::platform {

// Whether the machine has a graphics device to accelerate drawing. Without one, GL would run as a software
// rasteriser that costs far more memory and time than SDL's own software renderer.
bool HasGpu();

// Keeps the heap small: large blocks (pictures) go straight back to the system when freed, and the picture
// decoders' threads share one arena instead of keeping freed memory in arenas of their own.
void TuneMemory();

// Whether a window could be shown at all (a desktop without a display server cannot).
bool HasDisplay();

}  // namespace eng::platform
