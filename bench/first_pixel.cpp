// When a program's first picture is on screen, as a person sees it: starts the program and polls the X
// server for its window's first pixel that is not black (the colour of a window before anything is drawn).
//   bench_first_pixel PROGRAM [ARGS...]   prints "first-pixel-ms N" (from the exec to that pixel), then ends
//                                         the program
// Nothing of the program is asked: the figure is the same for the game and for the empty window it is held
// against.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::set<Window> TopLevel(Display* d) {
    Window root = DefaultRootWindow(d), parent = 0, *kids = nullptr;
    unsigned n = 0;
    std::set<Window> out;
    if (XQueryTree(d, root, &root, &parent, &kids, &n)) {
        for (unsigned i = 0; i < n; ++i) out.insert(kids[i]);
        if (kids) XFree(kids);
    }
    return out;
}

// A few points over the window: any of them not black is a picture.
bool Drawn(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.width < 16 || a.height < 16)
        return false;
    for (int gy = 1; gy <= 3; ++gy)
        for (int gx = 1; gx <= 3; ++gx) {
            XImage* img = XGetImage(d, w, a.width * gx / 4, a.height * gy / 4, 1, 1, AllPlanes, ZPixmap);
            if (!img) continue;
            unsigned long p = XGetPixel(img, 0, 0);
            XDestroyImage(img);
            if ((p & 0xffffff) != 0) return true;
        }
    return false;
}

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;  // a window may go between the query and the read
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_first_pixel PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "bench_first_pixel: no X display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    const std::set<Window> before = TopLevel(d);
    const Clock::time_point start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    double ms = -1;
    while (ms < 0 && Clock::now() - start < std::chrono::seconds(20)) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        for (Window w : TopLevel(d)) {
            if (before.count(w)) continue;
            // A window manager's frame holds the program's window: look one level down too.
            std::vector<Window> look{w};
            Window root = 0, parent = 0, *kids = nullptr;
            unsigned n = 0;
            if (XQueryTree(d, w, &root, &parent, &kids, &n)) {
                for (unsigned i = 0; i < n; ++i) look.push_back(kids[i]);
                if (kids) XFree(kids);
            }
            for (Window x : look)
                if (ms < 0 && Drawn(d, x))
                    ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        if (ms < 0) usleep(500);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(d);
    if (ms < 0) {
        std::fprintf(stderr, "bench_first_pixel: %s showed nothing within 20 s\n", argv[1]);
        return 1;
    }
    std::printf("first-pixel-ms %.1f\n", ms);
    return 0;
}
