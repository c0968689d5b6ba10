// The one place for what differs between the systems the game runs on; the browser's side is
// web/PlatformWeb.cpp.
#if !defined(__EMSCRIPTEN__)
#include "Platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#if defined(__linux__) && !defined(__ANDROID__)
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <malloc.h>
#include <sys/stat.h>
#endif

namespace eng::platform {

#if defined(SDL_VIDEO_DRIVER_X11) && defined(__linux__) && !defined(__ANDROID__)
namespace {
// Xlib as SDL loaded it: the game links no X library of its own.
struct Xlib {
    decltype(&XInternAtom) internAtom = nullptr;
    decltype(&XGetWindowProperty) getWindowProperty = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&XMoveResizeWindow) moveResizeWindow = nullptr;
    decltype(&XRaiseWindow) raiseWindow = nullptr;
    decltype(&XFlush) flush = nullptr;
    bool ok = false;
    Xlib() {
        void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
        if (!lib) return;
        internAtom = reinterpret_cast<decltype(internAtom)>(dlsym(lib, "XInternAtom"));
        getWindowProperty = reinterpret_cast<decltype(getWindowProperty)>(dlsym(lib, "XGetWindowProperty"));
        free = reinterpret_cast<decltype(free)>(dlsym(lib, "XFree"));
        moveResizeWindow = reinterpret_cast<decltype(moveResizeWindow)>(dlsym(lib, "XMoveResizeWindow"));
        raiseWindow = reinterpret_cast<decltype(raiseWindow)>(dlsym(lib, "XRaiseWindow"));
        flush = reinterpret_cast<decltype(flush)>(dlsym(lib, "XFlush"));
        ok = internAtom && getWindowProperty && free && moveResizeWindow && raiseWindow && flush;
        dlclose(lib);  // SDL holds it open
    }
};

// A window manager of today names its own window on the root (EWMH); SDL's full screen asks one for it.
bool HasWindowManager(const Xlib& x, Display* d) {
    const Atom check = x.internAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    const bool has = x.getWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type,
                                         &format, &n, &after, &data) == Success &&
                     data && n == 1;
    if (data) x.free(data);
    return has;
}
}  // namespace
#endif

void PlaceWindow(SDL_Window* window, bool fullscreen, int windowedW, int windowedH) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(__linux__) && !defined(__ANDROID__)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    static const Xlib x;
    Display* d = info.info.x11.display;
    if (!x.ok || HasWindowManager(x, d)) return;
    if (!fullscreen) {
        // SDL keeps the full screen's size, waiting for a window manager to say otherwise.
        if (windowedW <= 0 || windowedH <= 0) return;
        SDL_SetWindowSize(window, windowedW, windowedH);
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        return;
    }
    // SDL already draws for the whole screen; the window is only to be laid over it.
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &screen) != 0) return;
    const Window w = info.info.x11.window;
    x.moveResizeWindow(d, w, screen.x, screen.y, static_cast<unsigned>(screen.w),
                       static_cast<unsigned>(screen.h));
    x.raiseWindow(d, w);
    x.flush(d);
#else
    (void)window, (void)fullscreen, (void)windowedW, (void)windowedH;
#endif
}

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
    // One heap for all threads: the decoders' pictures are freed on the main thread, and in an arena of
    // their own their memory would not serve the main thread's next screen (the peak at 4K 6 MiB higher).
    mallopt(M_ARENA_MAX, 1);
    // Blocks of a megabyte and more (a 4K screen's pictures) go back to the system when freed, where glibc
    // would raise its threshold past them once one is freed and keep their pages: 7 MiB off the peak at
    // 4K; smaller pictures reuse the heap, so that a 1080p screen faults in few fresh pages.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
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

void OfferFile(const std::filesystem::path&, const std::string&) {}

bool PickFile(const std::filesystem::path&) {
    return false;
}

bool PickedFile() {
    return false;
}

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
