// The browser's side of the platform layer (built only for WebAssembly). The page (web/loader.js) keeps
// the content in the program's file system and fetches a group of it when asked.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "Platform.h"

namespace eng::platform {

namespace {
// clang-format off
EM_JS(void, JsOpenUrl, (const char* url), {
    // noopener: a page a message links to gets no hold on the game's tab.
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
});

EM_JS(char*, JsDecimalSeparator, (), {
    var sep = ".";
    try {
        var parts = new Intl.NumberFormat(navigator.language || "pl").formatToParts(1.5);
        for (var i = 0; i < parts.length; i++)
            if (parts[i].type === "decimal") sep = parts[i].value;
    } catch (e) {}
    var n = lengthBytesUTF8(sep) + 1;
    var p = _malloc(n);
    stringToUTF8(sep, p, n);
    return p;
});

EM_JS(void, JsRequestGroup, (const char* group), {
    if (Module.brumelkaContent) Module.brumelkaContent.request(UTF8ToString(group));
});

EM_JS(int, JsArriving, (), {
    return Module.brumelkaContent && Module.brumelkaContent.arriving() ? 1 : 0;
});

EM_JS(void, JsSoundIdle, (int idle), {
    // SDL's audio context: while it runs, its script processor costs CPU even in silence.
    var sdl = Module.SDL2;
    var ctx = sdl && sdl.audioContext;
    if (!ctx) return;
    if (idle && ctx.state === "running") ctx.suspend();
    else if (!idle && ctx.state === "suspended") ctx.resume();
});
EM_JS(void, JsFirstFrame, (), {
    if (window.brumelkaFirstFrame === undefined) window.brumelkaFirstFrame = performance.now();
});
EM_JS(void, JsWatchPage, (), {
    var again = function() { if (Module._BrumelkaPageResized) Module._BrumelkaPageResized(); };
    window.addEventListener("resize", again);
    window.addEventListener("orientationchange", again);
    if (window.visualViewport) window.visualViewport.addEventListener("resize", again);
});
// clang-format on

SDL_Window* g_window = nullptr;
}  // namespace

// The canvas keeps the page's size in CSS (the page's style sheet); its pixels, and the window SDL draws,
// are that size at the device's pixel density, so that a tablet's screen shows every pixel.
extern "C" EMSCRIPTEN_KEEPALIVE void BrumelkaPageResized() {
    if (!g_window) return;
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    const double density = std::max(1.0, std::min(4.0, emscripten_get_device_pixel_ratio()));
    const int pw = std::max(16, static_cast<int>(std::lround(w * density)));
    const int ph = std::max(16, static_cast<int>(std::lround(h * density)));
    int cw = 0, ch = 0;
    SDL_GetWindowSize(g_window, &cw, &ch);
    if (cw != pw || ch != ph) SDL_SetWindowSize(g_window, pw, ph);
}

bool HasGpu() {
    return false;  // the software renderer draws the same pixels as the desktop's
}

void TuneMemory() {}

bool HasDisplay() {
    return true;
}

// No X11 here.
NoComposeTable::NoComposeTable() {
    set_ = false;
}
NoComposeTable::~NoComposeTable() {
    if (set_) set_ = false;
}

std::filesystem::path UserFolder(UserFiles kind) {
    // Mounted on the browser's IndexedDB by the page before the program starts (web/loader.js).
    const char* name = kind == UserFiles::Config ? "config" : kind == UserFiles::Data ? "data" : "state";
    return std::filesystem::path("/home/web_user/brumelka") / name;
}

void UserFilesChanged() {
    // Written through to IndexedDB now: a tab closed a moment later keeps what she just recorded.
    EM_ASM({
        FS.syncfs(
            false, function(e) {
                if (e) console.warn("brumelka: the settings could not be stored: " + e);
            });
    });
}

void OfferFile(const std::filesystem::path& file, const std::string& name) {
    EM_ASM(
        {
            try {
                var bytes = FS.readFile(UTF8ToString($0));
                var url = URL.createObjectURL(new Blob([bytes], {
                    type:
                        "application/octet-stream"
                }));
                var a = document.createElement("a");
                a.href = url;
                a.download = UTF8ToString($1);
                document.body.appendChild(a);
                a.click();
                a.remove();
                setTimeout(
                    function() { URL.revokeObjectURL(url); }, 10000);
            } catch (e) {
                console.warn("brumelka: the file cannot be offered: " + e);
            }
        },
        file.c_str(), name.c_str());
}

bool PickFile(const std::filesystem::path& into) {
    // A tap has just happened (the picker may open only then); the file comes when she has chosen it.
    EM_ASM(
        {
            var into = UTF8ToString($0);
            var input = document.createElement("input");
            input.type = "file";
            input.onchange = function() {
                var f = input.files && input.files[0];
                if (!f) return;
                f.arrayBuffer().then(function(buffer) {
                    FS.writeFile(into, new Uint8Array(buffer));
                    Module.brumelkaPicked = true;
                    if (Module._BrumelkaWake) Module._BrumelkaWake();
                });
            };
            input.click();
        },
        into.c_str());
    return true;
}

bool PickedFile() {
    return EM_ASM_INT({
        var got = !!Module.brumelkaPicked;
        Module.brumelkaPicked = false;
        return got;
    });
}

bool CanQuit() {
    return false;
}

void OpenUrl(const std::string& url) {
    JsOpenUrl(url.c_str());
}

std::string BrowserDecimalSeparator() {
    char* p = JsDecimalSeparator();
    std::string s = p ? p : ".";
    free(p);
    return s.empty() ? "." : s;
}

void RequestContentGroup(const std::string& group) {
    JsRequestGroup(group.c_str());
}

bool ContentArriving() {
    return JsArriving() != 0;
}

bool HasThreads() {
    return false;
}

bool SoundRestsClosed() {
    return false;
}

void SoundIdle(bool idle) {
    static int last = -1;
    if (last == static_cast<int>(idle)) return;
    last = idle;
    JsSoundIdle(idle);
}

void PlaceWindow(SDL_Window*, bool, int, int) {}

void FollowPage(SDL_Window* window) {
    g_window = window;
    BrumelkaPageResized();
    JsWatchPage();
}

void FirstFrameShown() {
    JsFirstFrame();
}

}  // namespace eng::platform
