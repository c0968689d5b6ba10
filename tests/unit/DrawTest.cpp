// Drawing only what changed must leave on screen exactly what drawing everything would.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "Assets.h"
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

// A picture made ready at the pixels it covers, in its colour (on the decoders' threads), must show what
// SDL's software renderer shows when it scales and colours the picture at each copy: the same samples, the
// same arithmetic, at fractional places and sizes, up and down, fitted in its own shape or stretched.
TEST(Draw, APictureMadeAtItsSizeAndColourShowsWhatAScaledColouredCopyShows) {
    struct Case {
        int w, h;  // the picture's pixels
        eng::DrawnRect rect;
        float x, y;
    };
    const eng::Color white{}, piece{250, 250, 250, 250}, spot{204, 225, 226, 250};
    const Case cases[] = {
        {240, 240, {173.6f, 173.6f, false, piece}, 10.3f, 7.8f},  // down, a piece's colour
        {100, 60, {333.3f, 201.7f, false, white}, 0.5f, 3.9f},    // up, as drawn
        {300, 200, {150.0f, 150.0f, true, spot}, 20.7f, 1.2f},    // fitted in its shape
        {64, 200, {97.9f, 41.1f, true, piece}, 80.1f, 50.9f},     // fitted, tall in a wide box
        {57, 33, {57.0f, 33.0f, false, eng::Color{0, 128, 255, 200}}, 4.f, 4.f},  // its own size
    };
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 420, 260, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(r);
    std::vector<Uint32> shown[2];
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888);
        // Every alpha and colour, soft edges included.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                static_cast<Uint32*>(pic->pixels)[y * pic->pitch / 4 + x] =
                    static_cast<Uint32>((x * 7 + y * 13) % 256) << 24 |
                    static_cast<Uint32>(x * 3 % 256) << 16 | static_cast<Uint32>(y * 5 % 256) << 8 |
                    static_cast<Uint32>((x + y) % 256);
        SDL_SetSurfaceBlendMode(pic, SDL_BLENDMODE_BLEND);
        const SDL_Point exact = eng::ExactSize(c.rect, {c.w, c.h});
        SDL_Surface* made = eng::ScaleNearest(pic, exact.x, exact.y);
        ASSERT_TRUE(made);
        ASSERT_TRUE(eng::BakeTint(made, c.rect.tint));
        for (int way = 0; way < 2; ++way) {
            SDL_FillRect(target, nullptr, SDL_MapRGBA(target->format, 90, 160, 40, 255));
            SDL_Texture* t = SDL_CreateTextureFromSurface(r, way == 0 ? pic : made);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            if (way == 0) {
                SDL_SetTextureColorMod(t, c.rect.tint.r, c.rect.tint.g, c.rect.tint.b);
                SDL_SetTextureAlphaMod(t, c.rect.tint.a);
            }
            // As Renderer::DrawImage places it.
            SDL_FRect d{c.x, c.y, c.rect.w, c.rect.h};
            if (c.rect.keepsShape) {
                float k = std::min(d.w / c.w, d.h / c.h);
                d = {c.x + (c.rect.w - c.w * k) / 2, c.y + (c.rect.h - c.h * k) / 2, c.w * k, c.h * k};
            }
            SDL_RenderCopyF(r, t, nullptr, &d);
            SDL_RenderFlush(r);
            SDL_DestroyTexture(t);
            const auto* p = static_cast<const Uint32*>(target->pixels);
            shown[way].assign(p, p + target->h * target->pitch / 4);
        }
        // SDL's copy at its own size blends with its own rounding: a step or two on a half-transparent
        // pixel. A wrong sample would be off by far more (neighbours differ by 3 to 13 in every channel).
        int most = 0;
        for (size_t i = 0; i < shown[0].size(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                most = std::max(most, std::abs(static_cast<int>((shown[0][i] >> shift) & 255) -
                                               static_cast<int>((shown[1][i] >> shift) & 255)));
        EXPECT_LE(most, 2);
        SDL_FreeSurface(made);
        SDL_FreeSurface(pic);
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}
