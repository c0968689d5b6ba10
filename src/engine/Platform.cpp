// The one place for what differs between the systems the game runs on.
#include "Platform.h"

#if defined(__linux__) && !defined(__ANDROID__)
#include <sys/stat.h>

#include <cstdlib>
#endif

namespace eng::platform {

bool HasGpu() {
#if defined(__linux__) && !defined(__ANDROID__)
    struct stat st;
    return stat("/dev/dri", &st) == 0;
#else
    return true;
#endif
}

bool HasDisplay() {
#if defined(__linux__) && !defined(__ANDROID__)
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

}  // namespace eng::platform
