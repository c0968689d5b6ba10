#pragma once
#include <filesystem>
#include <string>

struct SDL_Window;

namespace eng::platform {

// Whether the machine has a graphics device to accelerate drawing. Without one, GL would run as a software
// rasteriser that costs far more memory and time than SDL's own software renderer.
bool HasGpu();

// Keeps the heap small: large blocks (pictures) go straight back to the system when freed, and the picture
// decoders' threads share the main thread's arena instead of keeping freed memory in arenas of their own.
void TuneMemory();

// Whether a window could be shown at all (a desktop without a display server cannot).
bool HasDisplay();

// While one lives, X11's input method loads no compose table (unless the user named one): the game reads no
// typed text, and the locale's table is some 6,000 sequences read a character at a time at start-up, slower
// still once other threads run. Made before SDL starts and gone once it has; what the game starts later
// (a browser for a message's link) has the user's environment.
class NoComposeTable {
  public:
    NoComposeTable();
    ~NoComposeTable();
    NoComposeTable(const NoComposeTable&) = delete;
    NoComposeTable& operator=(const NoComposeTable&) = delete;

  private:
    bool set_ = false;
};

// Whether the program can end itself (a web page cannot close its own tab).
bool CanQuit();

// Opens a link in the system's browser (in the browser: a new tab that cannot reach back into the game).
void OpenUrl(const std::string& url);

// The decimal separator of the user's language where the C library cannot tell it (the browser).
std::string BrowserDecimalSeparator();

// Content that arrives in groups (in the browser, a phoneme's pictures and recordings come when they are
// first needed). Where all content is at hand, both are no-ops.
// Asks for a group of the content folder ahead of its use.
void RequestContentGroup(const std::string& group);
// A group that was asked for is still on its way.
bool ContentArriving();

// Whether worker threads can decode ahead of use (the browser build has none).
bool HasThreads();

// How the sound output rests while nothing plays (Audio::Rest). The desktop closes SDL's device: a paused one
// still wakes its thread for every buffer, and opening it again takes well under a frame. The browser keeps
// it (a page may start audio only inside a tap's own handler) and suspends its audio graph (SoundIdle),
// which costs CPU even when silent.
bool SoundRestsClosed();
void SoundIdle(bool idle);

// Full screen where no window manager grants it (a bare X server, as kiosks and school set-ups run): the
// program itself lays the window over its whole screen, or back to its windowed size in the middle of it,
// so that what is drawn and where a tap lands are the screen's. Nothing to do with a window manager.
void PlaceWindow(SDL_Window* window, bool fullscreen, int windowedW, int windowedH);

// The window follows the page it is drawn in (the browser): its size in pixels is the page's at the
// device's pixel density, whatever the page does later. Nothing to do for a desktop window.
void FollowPage(SDL_Window* window);

// The program's folder for the user's files of a kind: on the desktop under the XDG folders
// (~/.config/brumelka, ~/.local/share/brumelka, ~/.local/state/brumelka); in the browser in its persistent
// storage. Empty where there is none (no home).
enum class UserFiles { Config, Data, State };
std::filesystem::path UserFolder(UserFiles kind);
// The user's files changed: where storage needs telling (the browser's), they are written through.
void UserFilesChanged();

// A file the program made for the user to keep (her recordings' export): where the user cannot reach the
// program's files (the browser), it is offered as a download named `name`; elsewhere it stays where it is.
void OfferFile(const std::filesystem::path& file, const std::string& name);
// Asks the user for a file to import, where that needs a picker (the browser): true, and the file she picks
// is copied to `into` later (PickedFile says when). False where the program reads the file from its place.
bool PickFile(const std::filesystem::path& into);
// The file asked for by PickFile has arrived (once per pick).
bool PickedFile();

// The first frame is on screen (the page notes when, for its start-up figure).
void FirstFrameShown();

}  // namespace eng::platform
