// The one place for what differs between the systems the game runs on; the browser's side is
// web/PlatformWeb.cpp.
#if !defined(__EMSCRIPTEN__)
#include "Platform.h"

#include <SDL.h>

#include <cstdlib>

#if defined(__linux__) && !defined(__ANDROID__)
#include <malloc.h>
#include <sys/stat.h>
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

void TuneMemory() {
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_ARENA_MAX, 2);
#endif
}

NoComposeTable::NoComposeTable() {
#if defined(__linux__) && !defined(__ANDROID__)
    if (!std::getenv("XCOMPOSEFILE")) set_ = setenv("XCOMPOSEFILE", "/dev/null", 0) == 0;
#endif
}

NoComposeTable::~NoComposeTable() {
#if defined(__linux__) && !defined(__ANDROID__)
    if (set_) unsetenv("XCOMPOSEFILE");
#endif
}

bool HasDisplay() {
#if defined(__linux__) && !defined(__ANDROID__)
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

std::filesystem::path UserFolder(UserFiles kind) {
    namespace fs = std::filesystem;
    const char* variable = kind == UserFiles::Config ? "XDG_CONFIG_HOME"
                           : kind == UserFiles::Data ? "XDG_DATA_HOME"
                                                     : "XDG_STATE_HOME";
    const char* fallback = kind == UserFiles::Config ? ".config"
                           : kind == UserFiles::Data ? ".local/share"
                                                     : ".local/state";
    fs::path base;
    if (const char* x = std::getenv(variable); x && *x == '/') {
        base = x;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / fallback;
    } else {
        return {};
    }
    return base / "brumelka";
}

void UserFilesChanged() {}

bool CanQuit() {
    return true;
}

void OpenUrl(const std::string& url) {
    SDL_OpenURL(url.c_str());
}

std::string BrowserDecimalSeparator() {
    return ".";
}

void RequestContentGroup(const std::string&) {}

bool ContentArriving() {
    return false;
}

bool HasThreads() {
    return true;
}

bool SoundRestsClosed() {
    return true;
}

void SoundIdle(bool) {}

void FirstFrameShown() {}

void FollowPage(SDL_Window*) {}

}  // namespace eng::platform
#endif
