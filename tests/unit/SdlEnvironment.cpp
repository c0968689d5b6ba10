#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Driver.h"

namespace {
// SDL with its dummy drivers, once for the whole test program; and a home of its own, so that no test
// reads the settings or recordings of the machine's user, nor leaves its own for the next program.
class SdlEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        std::string dir = (std::filesystem::temp_directory_path() / "brumelka-tests-XXXXXX").string();
        if (mkdtemp(dir.data())) {
            home_ = dir;
            setenv("HOME", dir.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
            setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
            setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
        }
        sdl_ = std::make_unique<eng::HeadlessSdl>();
    }
    void TearDown() override {
        sdl_.reset();
        std::error_code ec;
        if (!home_.empty()) std::filesystem::remove_all(home_, ec);
    }

  private:
    std::unique_ptr<eng::HeadlessSdl> sdl_;
    std::string home_;
};
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SdlEnvironment);
}  // namespace
