// The contact sheet of the default content: one page a phoneme, every picture found and named with its word
// and the games it is used in.
#include <gtest/gtest.h>

#include "GenSheet.h"
#include "GenText.h"

namespace gen {
namespace {

namespace fs = std::filesystem;

TEST(Sheet, OnePageAPhonemeWithEveryPictureWordAndUse) {
    std::vector<RuleFinding> findings;
    const WordLists lists = LoadWordLists(fs::path(BRUMELKA_SOURCE_CONTENT) / "words", "words", findings);
    ASSERT_TRUE(findings.empty());
    const Fonts fonts{FontMetrics("/usr/share/fonts/truetype/andika/Andika-Regular.ttf"),
                      FontMetrics("/usr/share/fonts/truetype/andika/Andika-Bold.ttf")};
    const std::vector<SheetPage> pages = SheetPages(lists, {}, fonts);
    ASSERT_EQ(pages.size(), 13u);
    for (int p = 0; p < kPhonemeCount; ++p) {
        const SheetPage& page = pages[p];
        EXPECT_EQ(page.name, kPhonemeKeys[p]);
        // A picture that is not found is drawn as a red note.
        EXPECT_EQ(page.svg.find("(brak:"), std::string::npos) << page.name;
        EXPECT_EQ(page.svg.find("(bez obrazka)"), std::string::npos) << page.name;
        for (const Word& w : lists.byPhoneme[p]->memo)
            EXPECT_NE(page.svg.find(">" + XmlEscape(w.text) + "<"), std::string::npos)
                << page.name << " " << w.text;
        EXPECT_NE(page.svg.find("memo · słowa 1 nagłos"), std::string::npos) << page.name;
        for (const SentenceBoard& b : lists.byPhoneme[p]->zdania)
            EXPECT_NE(page.svg.find(XmlEscape(b.sentence)), std::string::npos) << b.sentence;
    }
}

TEST(Sheet, APictureThatIsMissingShowsOnItsCell) {
    WordLists lists;
    lists.byPhoneme[7] =
        ParseWordList("phoneme: DZ\n[memo]\ndzwon | 🔔\ndzban | brak.svg\nkukurydza | -\n", "dz.txt");
    lists.pictures = "/nonexistent";
    const Fonts fonts{FontMetrics("/usr/share/fonts/truetype/andika/Andika-Regular.ttf"),
                      FontMetrics("/usr/share/fonts/truetype/andika/Andika-Bold.ttf")};
    const std::vector<SheetPage> pages = SheetPages(lists, {}, fonts);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].svg.find("(brak: brak.svg)"), std::string::npos);
    EXPECT_NE(pages[0].svg.find("(bez obrazka)"), std::string::npos);
    EXPECT_NE(pages[0].svg.find("<svg x="), std::string::npos);  // the bell
}

// A sentence shows the scene of its card: its tiles' pictures, in their order, before its text.
TEST(Sheet, ASentenceShowsItsTilesPicturesBeforeItsText) {
    WordLists lists;
    lists.byPhoneme[8] = ParseWordList(
        "phoneme: SZ\n[zdania 1]\nsentence: Mysz ma szalik.\ntile: Mysz | 🐭\ntile: szalik | 🧣\n",
        "sz.txt");
    const Fonts fonts{FontMetrics("/usr/share/fonts/truetype/andika/Andika-Regular.ttf"),
                      FontMetrics("/usr/share/fonts/truetype/andika/Andika-Bold.ttf")};
    const std::vector<SheetPage> pages = SheetPages(lists, {}, fonts);
    ASSERT_EQ(pages.size(), 1u);
    const std::string& svg = pages[0].svg;
    const size_t section = svg.find(">Zdania<"), text = svg.find(">Mysz ma szalik.");
    ASSERT_NE(section, std::string::npos);
    ASSERT_NE(text, std::string::npos);
    const std::string line = svg.substr(section, text - section);
    // Twemoji's mouse grey, then the scarf's red.
    const size_t mouse = line.find("#99AAB5"), scarf = line.find("#DD2E44");
    EXPECT_NE(mouse, std::string::npos);
    EXPECT_NE(scarf, std::string::npos);
    EXPECT_LT(mouse, scarf);
}

}  // namespace
}  // namespace gen
