// The sentences game, played headless on the built default content: on a phone, a 4:3 tablet and a full HD
// screen the sentence card shows its scene whole, the pictures large enough for a child to name and the
// sentence written under them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "GenJobs.h"
#include "GenPhoto.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The card's stage, in the sentences game's light colour, and the text's ink.
constexpr int kStage[3] = {0xEE, 0xE7, 0xFC}, kInk[3] = {0x2F, 0x33, 0x50};

bool Near(const unsigned char* px, const int (&c)[3], int tolerance) {
    for (int k = 0; k < 3; ++k)
        if (std::abs(px[k] - c[k]) > tolerance) return false;
    return true;
}

TEST(SentenceCard, ShowsItsPicturesAboveTheTextOnEveryScreen) {
    struct Screen {
        int width, height;
        int minPicture;  // px: the pictures of the card, no smaller
    };
    for (const Screen s : {Screen{800, 480, 55}, Screen{1024, 768, 65}, Screen{1920, 1080, 130}}) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        test::GameRun g(BRUMELKA_CONTENT, 5, 1.0 / 60, "https://127.0.0.1:1/register.php", s.width, s.height);
        g.Open(8, "btnGameZdania");
        g.driver.Run("seconds 1.5");  // the board has popped in
        const fs::path file = fs::temp_directory_path() / ("brumelka-card-" + std::to_string(::getpid()) +
                                                           "-" + std::to_string(s.width) + ".png");
        ASSERT_TRUE(g.driver.Screenshot(file.string(), true));
        gen::photo::Pixels shot;
        std::string why;
        ASSERT_TRUE(gen::photo::Decode(gen::ReadFile(file), shot, why)) << why;
        fs::remove(file);

        // The card's rectangle on the screen.
        eng::Object& card = g.Must("imgTxt");
        const eng::Vec3 at = card.WorldPosition();
        const eng::Vec2 scale = card.WorldScale();
        const eng::Vec2 centre = g.world.camera.WorldToScreen(at.x, at.y);
        const float w = card.size.x * scale.x * g.world.camera.Scale(),
                    h = card.size.y * scale.y * g.world.camera.Scale();
        const int left = std::max(0, static_cast<int>(centre.x - w / 2)),
                  right = std::min(shot.width, static_cast<int>(centre.x + w / 2)),
                  top = std::max(0, static_cast<int>(centre.y - h / 2)),
                  bottom = std::min(shot.height, static_cast<int>(centre.y + h / 2));
        ASSERT_LT(left, right);
        ASSERT_LT(top, bottom);
        // Rows of the stage (the pictures stand on it) and of the text's ink, inside the card.
        int stageTop = -1, stageBottom = -1, inkTop = -1;
        for (int y = top; y < bottom; ++y) {
            int stage = 0, ink = 0;
            for (int x = left; x < right; ++x) {
                const unsigned char* px =
                    &shot.rgba[(static_cast<size_t>(y) * static_cast<size_t>(shot.width) +
                                static_cast<size_t>(x)) *
                               4];
                stage += Near(px, kStage, 4);
                ink += Near(px, kInk, 10);
            }
            if (stage > w / 20) {
                if (stageTop < 0) stageTop = y;
                stageBottom = y;
            }
            if (ink > 2 && inkTop < 0 && stageBottom >= 0 && y > stageBottom) inkTop = y;
        }
        ASSERT_GE(stageTop, 0) << "no scene on the card";
        EXPECT_GE(stageBottom - stageTop, s.minPicture * 1.15) << "the pictures are too small to name";
        EXPECT_GT(inkTop, stageBottom) << "no sentence under the pictures";
        EXPECT_TRUE(g.world.faults().empty()) << g.world.faults().front();
    }
}

}  // namespace
