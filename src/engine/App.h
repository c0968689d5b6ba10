#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace eng {

class World;

struct AppOptions {
    bool headless = false;
    std::string script;
    std::string content;
    std::optional<uint64_t> seed;
    double dt = 1.0 / 60;
    int width = 1920, height = 1080;
    std::string endpoint;
    std::string caFile;
    bool fullscreen = false;
    bool windowed = false;  // --window: in a window even if the last run ended full screen
    // Child-safe: full screen, the power button and leaving full screen need a long press, links open
    // nothing. From --kiosk or the user's settings.
    bool kiosk = false;
    bool remember = true;              // window: read and keep the last window size and full-screen state
    bool drawFrames = false;           // headless: draw every frame as the window would
    bool exitAfterFirstFrame = false;  // window: end once the first frame is on screen (start-up timing)
    // Readies the world before its first scene (the program's classes, what its start scene must hold).
    std::function<void(World&)> setUpWorld;
};

// Parses the command line (GNU style: `--name VALUE` or `--name=VALUE`). With --help or --version prints
// them and returns nullopt with *status 0; on a bad command line prints why and returns nullopt, status 2.
std::optional<AppOptions> ParseOptions(int argc, char** argv, const std::string& defaultContent,
                                       const std::string& version = "", int* status = nullptr);

// Runs the game in a window, or headless from a script. Returns the process exit status.
int RunApp(const AppOptions& options);

}  // namespace eng
