// The sentence card, built for real (rsvg, the repository's Twemoji, Andika): a child who cannot read sees
// the sentence's scene on it, the pictures of its tiles in their order above the text, her own photo among
// them; the phrase card stays text, as its pictures are the answer the child is asked to find.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <vector>

#include "Build.h"
#include "GenJobs.h"
#include "GenPhoto.h"
#include "GenSvg.h"
#include "GenText.h"

namespace gen {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = BRUMELKA_SOURCE_CONTENT;

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

using Rgb = std::array<int, 3>;

// Twemoji's own fills: the mouse's grey, the pear's green, the scarf's red, the shirt's blue.
constexpr Rgb kMouse{0x99, 0xAA, 0xB5}, kPear{0xA6, 0xD3, 0x88}, kScarf{0xDD, 0x2E, 0x44},
    kShirt{0x55, 0xAC, 0xEE};
constexpr Rgb kPhoto{0x00, 0xC0, 0x00};  // her photo of the wardrobe
constexpr Rgb kInk{0x2F, 0x33, 0x50};    // the text

// How often a colour shows on a picture between two rows, and its mean column there.
struct Seen {
    int count = 0;
    double meanX = 0;
};

Seen Find(const photo::Pixels& p, Rgb c, int tolerance, int fromRow = 0, int toRow = 1 << 30) {
    Seen s;
    double sumX = 0;
    for (int y = std::max(fromRow, 0); y < std::min(toRow, p.height); ++y)
        for (int x = 0; x < p.width; ++x) {
            const size_t at =
                (static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 4;
            bool near = p.rgba[at + 3] > 200;
            for (int k = 0; k < 3 && near; ++k) near = std::abs(p.rgba[at + k] - c[k]) <= tolerance;
            if (!near) continue;
            ++s.count;
            sumX += x;
        }
    if (s.count) s.meanX = sumX / s.count;
    return s;
}

// The first row with the text's own ink (its glyphs' cores, not their smoothed edges).
int TextTop(const photo::Pixels& p) {
    for (int y = 0; y < p.height; ++y)
        if (Find(p, kInk, 6, y, y + 1).count > 3) return y;
    return p.height;
}

// A picture shows thousands of pixels of its colour; the smoothed edges of the letters a few hundred at most.
constexpr int kPictureArea = 2000;

class BuildCardsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("brumelka-cards-" + std::to_string(rd()));
        opt_.src = root_ / "src";
        opt_.out = root_ / "out";
        opt_.twemoji = kSource.parent_path() / "node_modules/@twemoji/svg";
        opt_.rules = false;  // a list too small for a child
        Write(
            opt_.src / "words/sz.txt",
            "phoneme: SZ\n"
            "[zdania 1]\nsentence: Mysz je gruszkę w szaliku.\n"
            "tile: Mysz | 🐭\ntile: gruszkę | 🍐\ntile: szaliku | 🧣 | word: szalik\n"
            "[zdania 2]\nsentence: Koszulka, szalik, gruszka i mysz.\n"
            "tile: Koszulka | 👕\ntile: szalik | 🧣\ntile: gruszka | 🍐\ntile: mysz | 🐭\n"
            "[zdania 3]\nsentence: Mysz w szafie.\ntile: Mysz | 🐭\ntile: szafie | 🗄️ | word: szafa\n"
            "[zwroty 1]\nphrase: mysz i gruszka\nanswer: mysz | 🐭\nanswer: gruszka | 🍐\n"
            "decoy: szalik | 🧣\ndecoy: koszulka | 👕\n");
        Write(opt_.src / "words/games.txt", "[zdania]\nnazwa: Zdania\nopis: Posłuchaj zdania.\n");
        Write(opt_.src / "scenes/scenes.json", "[]\n");
        photo::Pixels green;
        green.width = 300, green.height = 200;
        for (int i = 0; i < green.width * green.height; ++i)
            green.rgba.insert(green.rgba.end(), {0x00, 0xC0, 0x00, 0xFF});
        Write(opt_.src / "words/moje/szafa.png", photo::EncodePng(green));
    }
    void TearDown() override { fs::remove_all(root_); }

    photo::Pixels Card(const std::string& path) {
        photo::Pixels p;
        std::string why;
        EXPECT_TRUE(photo::Decode(ReadFile(opt_.out / path), p, why)) << path << ": " << why;
        return p;
    }

    fs::path root_;
    BuildOptions opt_;
};

TEST_F(BuildCardsTest, TheSentenceCardShowsItsTilesPicturesAboveTheTextAndThePhraseCardOnlyText) {
    std::ostringstream log;
    ASSERT_NO_THROW(Build(opt_, log)) << log.str();

    struct Case {
        const char* card;
        std::vector<Rgb> tiles;  // in the sentence's order
    };
    for (const Case& c : {Case{"img/zdania/sz/1.png", {kMouse, kPear, kScarf}},
                          Case{"img/zdania/sz/2.png", {kShirt, kScarf, kPear, kMouse}},
                          Case{"img/zdania/sz/3.png", {kMouse, kPhoto}}}) {
        SCOPED_TRACE(c.card);
        const photo::Pixels p = Card(c.card);
        // The shape of the card's rectangle on the screen, so the game shows it whole and as large as before.
        EXPECT_EQ(p.width, 2400);
        EXPECT_EQ(p.height, 600);
        const int textTop = TextTop(p);
        ASSERT_GT(Find(p, kInk, 6, textTop).count, 2000) << "the sentence is no longer written on its card";
        double lastX = -1;
        for (size_t i = 0; i < c.tiles.size(); ++i) {
            SCOPED_TRACE("tile " + std::to_string(i + 1));
            const Seen tile = Find(p, c.tiles[i], 10, 0, textTop);
            ASSERT_GT(tile.count, kPictureArea) << "the tile's picture is not on the card above the text";
            EXPECT_LT(Find(p, c.tiles[i], 10, textTop).count, kPictureArea / 4)
                << "the picture runs into the text";
            EXPECT_GT(tile.meanX, lastX) << "the pictures stand out of the sentence's order";
            lastX = tile.meanX;
        }
    }

    // The phrases game asks the child to find the phrase's pictures: its card does not show them.
    const photo::Pixels phrase = Card("img/zwroty/sz/1.png");
    EXPECT_GT(Find(phrase, kInk, 6).count, 1000);
    for (Rgb c : {kMouse, kPear, kScarf, kShirt}) EXPECT_LT(Find(phrase, c, 10).count, kPictureArea / 4);
    // Each card's tiles are still the word pictures the tiles turn over to.
    const auto rec = nlohmann::json::parse(ReadFile(opt_.out / "packs/sz/Zdania_3.json"));
    EXPECT_EQ(rec["image2"], "img/words/sz/szafie.png");
    EXPECT_TRUE(rec["image3"].is_null());
    EXPECT_EQ(rec["imageTxt"], "img/zdania/sz/3.png");
}

// Without a picture among its tiles the card is the text card it always was.
TEST(SentenceCard, WithoutPicturesItIsTheTextCard) {
    const Fonts fonts{FontMetrics("/usr/share/fonts/truetype/andika/Andika-Regular.ttf"),
                      FontMetrics("/usr/share/fonts/truetype/andika/Andika-Bold.ttf")};
    EXPECT_EQ(SentenceCard("Kasza.", {Art{}, Art{}}, 2400, 600, fonts),
              TextBanner("Kasza.", 2400, 600, fonts));
    EXPECT_EQ(SentenceCard("Kasza.", {}, 2400, 600, fonts), TextBanner("Kasza.", 2400, 600, fonts));
}

}  // namespace
}  // namespace gen
