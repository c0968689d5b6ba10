// Drawing only what changed must leave on screen exactly what drawing everything would.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "Assets.h"
#include "Blit.h"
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

namespace {

// A picture in which every alpha and colour occurs, runs of clear and of opaque pixels included.
SDL_Surface* Pattern(int w, int h, Uint32 format) {
    SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Uint32 a = static_cast<Uint32>((x * 7 + y * 13) % 256);
            if ((x / 9) % 4 == 1) a = 0;
            if ((x / 9) % 4 == 2) a = 255;
            static_cast<Uint32*>(pic->pixels)[y * pic->pitch / 4 + x] =
                a << 24 | static_cast<Uint32>(x * 3 % 256) << 16 | static_cast<Uint32>(y * 5 % 256) << 8 |
                static_cast<Uint32>((x + y) % 256);
        }
    return pic;
}

// A target that is not one colour, so that a wrong weight of what is under shows.
void Backdrop(SDL_Surface* target) {
    for (int y = 0; y < target->h; ++y)
        for (int x = 0; x < target->w; ++x)
            static_cast<Uint32*>(target->pixels)[y * target->pitch / 4 + x] =
                SDL_MapRGBA(target->format, static_cast<Uint8>(x * 5), static_cast<Uint8>(y * 3),
                            static_cast<Uint8>(90 + x + y), static_cast<Uint8>(200 + x % 56));
}

std::vector<Uint32> PixelsOf(const SDL_Surface* s) {
    const auto* p = static_cast<const Uint32*>(s->pixels);
    return {p, p + s->h * s->pitch / 4};
}

// The largest difference of one channel between two pictures of the same size.
int MostApart(const std::vector<Uint32>& a, const std::vector<Uint32>& b, bool alpha) {
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < (alpha ? 32 : 24); shift += 8)
            most = std::max(most, std::abs(static_cast<int>((a[i] >> shift) & 255) -
                                           static_cast<int>((b[i] >> shift) & 255)));
    return most;
}

}  // namespace

// A frame drawn in memory by the game's own copies must show, pixel for pixel, what SDL's software renderer
// showed: placed at fractional places, in a colour or not, blended or not, scaled up and down, a part of the
// picture, cut by the window's edge or by the area drawn, onto the window's layout and the headless one.
TEST(Draw, CopiesInMemoryShowWhatSdlsSoftwareRendererShows) {
    struct Case {
        const char* what;
        int w, h;       // the picture's pixels
        SDL_Rect from;  // the part copied (w 0: all)
        SDL_FRect to;   // where, in window pixels
        eng::Color mod;
        bool blend;
        bool opaque;    // the picture has no alpha channel
        SDL_Rect clip;  // the area drawn (w 0: all of the window)
    };
    const eng::Color white{}, tint{250, 200, 90, 255}, faded{255, 255, 255, 128};
    const Case cases[] = {
        {"its own size", 57, 33, {}, {4.6f, 5.2f, 57, 33}, white, true, false, {}},
        {"its own size, in a colour", 57, 33, {}, {4.6f, 5.2f, 57, 33}, tint, true, false, {}},
        {"its own size, faded", 57, 33, {}, {10, 7, 57, 33}, faded, true, false, {}},
        {"cut by the area drawn", 80, 60, {}, {20, 30, 80, 60}, white, true, false, {35, 40, 30, 33}},
        {"cut by the window's edge", 80, 60, {}, {-20.5f, 100.5f, 80, 60}, white, true, false, {}},
        {"scaled up", 40, 30, {}, {3.3f, 8.7f, 133.4f, 97.9f}, white, true, false, {}},
        {"scaled down, in a colour", 240, 240, {}, {10.3f, 7.8f, 173.6f, 101.2f}, tint, true, false, {}},
        {"scaled, past the window's edge",
         64,
         64,
         {},
         {150.2f, -30.7f, 99.9f, 120.4f},
         white,
         true,
         false,
         {}},
        {"a part, scaled", 64, 64, {8, 8, 48, 16}, {20, 20, 150, 33}, tint, true, false, {}},
        {"a part, its own size", 64, 64, {8, 8, 48, 16}, {20.9f, 20.1f, 48, 16}, white, true, false, {}},
        {"opaque, copied", 70, 50, {}, {5, 5, 70, 50}, white, false, true, {}},
        {"opaque, copied scaled", 70, 50, {}, {5, 5, 111, 77}, white, false, true, {}},
        {"opaque, in a colour", 70, 50, {}, {5, 5, 70, 50}, tint, false, true, {}},
        {"opaque, faded", 70, 50, {}, {5, 5, 70, 50}, faded, true, true, {}},
        {"opaque, faded a little",
         70,
         50,
         {},
         {5, 5, 70, 50},
         eng::Color{255, 255, 255, 200},
         true,
         true,
         {}},
        {"opaque, faded, scaled", 70, 50, {}, {5, 5, 93, 61}, faded, true, true, {}},
        {"with alpha, not blended", 70, 50, {}, {5, 5, 70, 50}, white, false, false, {}},
    };
    for (Uint32 layout : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 240, 170, 32, layout);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
        ASSERT_TRUE(r);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (layout == SDL_PIXELFORMAT_RGB888 ? ", window layout" : ""));
            SDL_Surface* pic =
                Pattern(c.w, c.h, c.opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888);
            const SDL_Rect clip = c.clip.w > 0 ? c.clip : SDL_Rect{0, 0, target->w, target->h};
            const SDL_Rect from = c.from.w > 0 ? c.from : SDL_Rect{0, 0, c.w, c.h};
            Backdrop(target);
            SDL_Texture* t = SDL_CreateTextureFromSurface(r, pic);
            SDL_SetTextureBlendMode(t, c.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(t, c.mod.r, c.mod.g, c.mod.b);
            SDL_SetTextureAlphaMod(t, c.mod.a);
            SDL_RenderSetClipRect(r, &clip);
            SDL_RenderCopyF(r, t, &from, &c.to);
            SDL_RenderFlush(r);
            SDL_DestroyTexture(t);
            const std::vector<Uint32> sdl = PixelsOf(target);
            Backdrop(target);
            eng::blit::Copy(pic, from, target, eng::blit::CopyPlace(c.to), clip, c.mod, c.blend);
            // The window's layout has no alpha: what its fourth byte holds is never shown.
            EXPECT_EQ(MostApart(sdl, PixelsOf(target), layout == SDL_PIXELFORMAT_ARGB8888), 0);
            SDL_FreeSurface(pic);
        }
        // Fills, solid and see-through, at fractional places and cut by the area drawn.
        for (const eng::Color fill : {eng::Color{20, 140, 230, 255}, eng::Color{250, 60, 30, 97}}) {
            for (const bool blend : {false, true}) {
                SCOPED_TRACE(std::string("fill") + (blend ? ", blended" : ""));
                const SDL_FRect at{12.7f, 9.2f, 150.5f, 0.4f + 80};
                const SDL_Rect clip{30, 0, 200, 70};
                Backdrop(target);
                SDL_RenderSetClipRect(r, &clip);
                SDL_SetRenderDrawBlendMode(r, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(r, fill.r, fill.g, fill.b, fill.a);
                SDL_RenderFillRectF(r, &at);
                SDL_RenderFlush(r);
                const std::vector<Uint32> sdl = PixelsOf(target);
                Backdrop(target);
                eng::blit::Fill(target, eng::blit::FillPlace(at), clip, fill, blend);
                EXPECT_EQ(MostApart(sdl, PixelsOf(target), layout == SDL_PIXELFORMAT_ARGB8888), 0);
            }
        }
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(target);
    }
}

// A picture made ready at the pixels it covers, in its colour (on the decoders' threads), must show what a
// scaled coloured copy of the picture shows: the same samples, the same arithmetic, at fractional places
// and sizes, up and down, fitted in its own shape or stretched.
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
    std::vector<Uint32> shown[2];
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SDL_Surface* pic = Pattern(c.w, c.h, SDL_PIXELFORMAT_ARGB8888);
        const SDL_Point exact = eng::ExactSize(c.rect, {c.w, c.h});
        SDL_Surface* made = eng::ScaleNearest(pic, exact.x, exact.y);
        ASSERT_TRUE(made);
        ASSERT_TRUE(eng::BakeTint(made, c.rect.tint));
        for (int way = 0; way < 2; ++way) {
            SDL_FillRect(target, nullptr, SDL_MapRGBA(target->format, 90, 160, 40, 255));
            // As Renderer::DrawImage places it.
            SDL_FRect d{c.x, c.y, c.rect.w, c.rect.h};
            if (c.rect.keepsShape) {
                float k = std::min(d.w / c.w, d.h / c.h);
                d = {c.x + (c.rect.w - c.w * k) / 2, c.y + (c.rect.h - c.h * k) / 2, c.w * k, c.h * k};
            }
            const SDL_Surface* from = way == 0 ? pic : made;
            eng::blit::Copy(from, SDL_Rect{0, 0, from->w, from->h}, target, eng::blit::CopyPlace(d),
                            SDL_Rect{0, 0, target->w, target->h}, way == 0 ? c.rect.tint : white, true);
            shown[way] = PixelsOf(target);
        }
        // A copy at its own size blends with other rounding than a scaled or coloured one (as SDL's): a
        // step or two on a half-transparent pixel. A wrong sample would be off by far more (neighbours
        // differ by 3 to 13 in every channel).
        EXPECT_LE(MostApart(shown[0], shown[1], true), 2);
        SDL_FreeSurface(made);
        SDL_FreeSurface(pic);
    }
    SDL_FreeSurface(target);
}
