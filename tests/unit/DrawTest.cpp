// Drawing only what changed must leave on screen exactly what drawing everything would.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "TestSupport.h"

namespace {

std::string Shot(test::GameRun& g, const std::string& tag, bool redraw) {
    auto file = std::filesystem::temp_directory_path() /
                ("brumelka-draw-" + std::to_string(::getpid()) + "-" + tag + ".png");
    EXPECT_TRUE(g.driver.Screenshot(file.string(), redraw));
    return file.string();
}

// The pixels that differ between two pictures of the same size.
int Differences(const std::string& a, const std::string& b) {
    SDL_Surface* x = IMG_Load(a.c_str());
    SDL_Surface* y = IMG_Load(b.c_str());
    int diff = -1;
    if (x && y && x->w == y->w && x->h == y->h && x->format->format == y->format->format) {
        diff = 0;
        for (int row = 0; row < x->h; ++row)
            for (int col = 0; col < x->w * x->format->BytesPerPixel; ++col)
                diff += static_cast<const Uint8*>(x->pixels)[row * x->pitch + col] !=
                        static_cast<const Uint8*>(y->pixels)[row * y->pitch + col];
    }
    SDL_FreeSurface(x);
    SDL_FreeSurface(y);
    std::filesystem::remove(a);
    std::filesystem::remove(b);
    return diff;
}

// The memory game's 30-tile board of SZ, drawn frame by frame as the window draws it, its first tile tapped.
void TapATileOfTheBusiestBoard(test::GameRun& g) {
    g.driver.drawFrames = true;
    g.Open(8, "btnGameMemo");
    g.Tap("btnPanel30");
    g.driver.Frames(30);
    g.Tap("btnPrefab#3");
}

TEST(Draw, FrameByFrameDamageEqualsAFullRedraw) {
    test::GameRun g;
    // Mid-flip, after a flip, after a wrong pair turned back, and a clock shown and running.
    TapATileOfTheBusiestBoard(g);
    g.driver.Frames(7);
    EXPECT_EQ(Differences(Shot(g, "a", false), Shot(g, "a", true)), 0);
    g.Tap("btnPrefab#9");
    g.Tap("btnTime");
    g.driver.Frames(100);
    EXPECT_EQ(Differences(Shot(g, "b", false), Shot(g, "b", true)), 0);
    g.Tap("btnGloskaMainMenu");
    g.driver.Frames(5);
    EXPECT_EQ(Differences(Shot(g, "c", false), Shot(g, "c", true)), 0);
    auto stats = g.driver.Stats();
    EXPECT_GT(stats["drawnFrames"].get<int>(), 0);
    EXPECT_LT(stats["drawnFrames"].get<int>(), stats["frames"].get<int>())
        << "frames with no change were drawn";
}

// With the memory game running and nothing moving but its clock (seconds with two decimals), every frame is
// drawn, but only over the clock's label: about 1 % of the window.
TEST(Draw, ARunningClockIsDrawnOnlyWhereItsTextChanges) {
    test::GameRun g;
    TapATileOfTheBusiestBoard(g);
    g.Tap("btnTime");
    g.driver.Seconds(3);  // the flip and the spoken task are over
    const nlohmann::json before = g.driver.Stats();
    g.driver.Frames(120);
    const nlohmann::json after = g.driver.Stats();
    EXPECT_EQ(after["drawnFrames"].get<int>() - before["drawnFrames"].get<int>(), 120);
    const double pixels = after["drawnPixels"].get<double>() - before["drawnPixels"].get<double>();
    EXPECT_GT(pixels, 0);
    EXPECT_LT(pixels / 120, 0.02 * 1920 * 1080);
}

}  // namespace
