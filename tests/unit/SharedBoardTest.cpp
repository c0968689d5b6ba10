// What the five game screens share, seen on the screens that have no board of their own yet: the pack chosen
// by phoneme (phrases by field name, whatever the declaration order), the header and the spoken clips.
#include <gtest/gtest.h>

#include "Managers/GameManager.h"
#include "Managers/SylabyManager.h"
#include "Managers/ZwrotyManager.h"
#include "TestSupport.h"

using brumelka::ZwrotyManager;

namespace {

TEST(SharedBoard, PhrasesTakeThePackNamedAfterThePhoneme) {
    // A new GameRun for each phoneme keeps one game's state out of the next.
    for (int gloska : {4, 8, 0, 12}) {
        test::GameRun g;
        g.Open(gloska, "btnGameZwroty");
        auto& z = g.Controller<ZwrotyManager>();
        // The last branch takes whatever is not 4, 8 or 0, so a phoneme added to the loop needs a
        // branch of its own here.
        const ZwrotyManager::Pack& expected = gloska == 4   ? z.zwroty_4
                                              : gloska == 8 ? z.zwroty_8
                                              : gloska == 0 ? z.zwroty_0
                                                            : z.zwroty_12;
        // Stops the test before the first element is read below.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(z.selectedZwroty, expected) << gloska;
        // Two equal packs would let a wrong choice pass the comparison above.
        EXPECT_NE(z.zwroty_4, z.zwroty_8);
        // The folder name by phoneme index: 4 gives "s", 8 gives "sz", 0 gives "si" and 12 gives
        // "r".
        std::string key = std::vector<std::string>{"si", "zi", "ci", "dzi", "s",   "z", "c",
                                                   "dz", "sz", "zh", "cz",  "dzh", "r"}[gloska];
        EXPECT_EQ(z.selectedZwroty[0]->file(), "packs/" + key + "/Zwroty_1.json");
    }
}

TEST(SharedBoard, HeaderShowsThePhonemeItsPictureAndTheBoardCount) {
    test::GameRun g;
    g.Open(9, "btnGameSylaby");
    auto& gm = g.Controller<brumelka::GameManager>();
    auto& s = g.Controller<brumelka::SylabyManager>();
    EXPECT_EQ(g.TextOf("txtGloskaName"), "Głoska Ż");
    EXPECT_EQ(g.Must("imgPlanszaNr").Get<eng::Image>()->sprite, gm.imgPlanszaNr.at(9));
    EXPECT_EQ(g.TextOf("txtPlanszaNr"), "1 / " + std::to_string(s.selectedSylaby.size()));
    // Read before any further frame runs, as both clips are timed from the opening: the name after
    // 30 frames, the description after 102.
    uint64_t opened = g.world.frame();
    g.driver.Seconds(2);
    EXPECT_EQ(g.LastPlay("snd/games/sylaby_nazwa.ogg"), opened + 30);
    EXPECT_EQ(g.LastPlay("snd/games/sylaby_opis.ogg"), opened + 102);
}

TEST(SharedBoard, AnIndexOutsideThePhonemeTableLeavesThePackEmpty) {
    test::GameRun g;
    // The table ends at index 12, so 13 is the first one outside it. The number is set by hand and
    // the scene loaded directly, and the frame below lets the load take place.
    g.Controller<brumelka::GameManager>().selectedGloska = 13;
    g.world.LoadScene(7);
    g.driver.Frames(1);
    auto& z = g.Controller<ZwrotyManager>();
    EXPECT_TRUE(z.selectedZwroty.empty());
    EXPECT_EQ(g.TextOf("txtGloskaName"), "Głoska error");
    // The board number still starts at 1, with a count of 0 behind it.
    EXPECT_EQ(g.TextOf("txtPlanszaNr"), "1 / 0");
}

}  // namespace
