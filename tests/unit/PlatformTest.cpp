// What the window's start-up changes in the process environment, and that it changes it back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Platform.h"

namespace {

std::optional<std::string> Compose() {
    const char* v = std::getenv("XCOMPOSEFILE");
    return v ? std::optional<std::string>(v) : std::nullopt;
}

TEST(Platform, NoComposeTableHoldsOnlyWhileItLivesAndLeavesTheUsersOwnAlone) {
    // The tests after this one in the process see the environment they were started with.
    const std::optional<std::string> theRunners = Compose();
    unsetenv("XCOMPOSEFILE");
    {
        eng::platform::NoComposeTable none;
        EXPECT_EQ(Compose(), "/dev/null");
    }
    EXPECT_EQ(Compose(), std::nullopt) << "a browser started later would compose nothing";
    setenv("XCOMPOSEFILE", "/home/child/.XCompose", 1);
    {
        eng::platform::NoComposeTable none;
        EXPECT_EQ(Compose(), "/home/child/.XCompose");
    }
    EXPECT_EQ(Compose(), "/home/child/.XCompose");
    if (theRunners)
        setenv("XCOMPOSEFILE", theRunners->c_str(), 1);
    else
        unsetenv("XCOMPOSEFILE");
}

}  // namespace
