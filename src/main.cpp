#include <filesystem>
#include <system_error>

#include "App.h"
#include "Registration.h"

#ifndef BRUMELKA_DEFAULT_CONTENT
#define BRUMELKA_DEFAULT_CONTENT "content"
#endif
#ifndef BRUMELKA_VERSION
#define BRUMELKA_VERSION "0"
#endif

namespace {

// Installed, the content lies at a fixed path relative to the program (so the whole tree may move); run
// from the build tree, it is where the build made it.
std::string DefaultContent() {
#if defined(BRUMELKA_CONTENT_FROM_PROGRAM) && defined(__linux__)
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = self.parent_path() / BRUMELKA_CONTENT_FROM_PROGRAM;
        if (fs::is_regular_file(installed / "scenes" / "scenes.json", ec))
            return installed.lexically_normal().string();
    }
#endif
    return BRUMELKA_DEFAULT_CONTENT;
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    auto options = eng::ParseOptions(argc, argv, DefaultContent(), BRUMELKA_VERSION, &status);
    if (!options) return status;
    options->setUpWorld = brumelka::SetUpGameWorld;
    return eng::RunApp(*options);
}
