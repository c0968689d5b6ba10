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
    bool drawFrames = false;           // headless: draw every frame as the window would
    bool exitAfterFirstFrame = false;  // window: end once the first frame is on screen (start-up timing)
    // Readies the world before its first scene (the program's classes, what its start scene must hold).
    std::function<void(World&)> setUpWorld;
};

// Parses the command line; on a bad one prints why and returns nullopt.
std::optional<AppOptions> ParseOptions(int argc, char** argv, const std::string& defaultContent);

// Runs the game in a window, or headless from a script. Returns the process exit status.
int RunApp(const AppOptions& options);

}  // namespace eng
