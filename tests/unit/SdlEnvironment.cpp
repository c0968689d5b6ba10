#include <gtest/gtest.h>

#include "Driver.h"

namespace {
// SDL with its dummy drivers, once for the whole test program.
class SdlEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { sdl_ = std::make_unique<eng::HeadlessSdl>(); }
    void TearDown() override { sdl_.reset(); }

  private:
    std::unique_ptr<eng::HeadlessSdl> sdl_;
};
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SdlEnvironment);
}  // namespace
