// Every phoneme's memory game, played headless on the built default content, deals its largest board from
// pictures only: fifteen different pictures, each made from a memory word that has a picture.
#include <gtest/gtest.h>

#include <set>

#include "BtnMemoPrefab.h"
#include "GenText.h"
#include "Managers/MemoManager.h"
#include "TestSupport.h"
#include "WordListsRules.h"

namespace {

// Every phoneme offers the boards its pictures fill, each dealt with picture cards, two of each, and no
// more: DZ and DŻ, with fewer good words, stop at 16 cards; the others go to 24 or 30.
TEST(MemoPictures, EveryPhonemeDealsTheBoardsItsPicturesFill) {
    std::vector<gen::RuleFinding> findings;
    const gen::WordLists lists =
        gen::LoadWordLists(std::filesystem::path(BRUMELKA_SOURCE_CONTENT) / "words", "words", findings);
    ASSERT_TRUE(findings.empty()) << findings.front().Message();
    for (int p = 0; p < gen::kPhonemeCount; ++p) {
        SCOPED_TRACE(gen::kPhonemeLetters[p]);
        std::set<std::string> pictured;
        for (const gen::Word& w : lists.byPhoneme[p]->memo)
            if (!w.emoji.empty())
                pictured.insert(std::string("img/memo/") + gen::kPhonemeKeys[p] + "/" + gen::Slug(w.text) +
                                ".png");

        test::GameRun g(BRUMELKA_CONTENT, 11 + p);
        g.Open(p, "btnGameMemo");
        auto& memo = g.Controller<brumelka::MemoManager>();
        const int sizes[] = {8, 16, 24, 30};
        int largest = 0;
        for (int board = 0; board < 4; ++board) {
            const bool offered = g.Shown("btnPanel" + std::to_string(sizes[board]));
            EXPECT_EQ(offered, static_cast<int>(pictured.size()) >= sizes[board] / 2) << sizes[board];
            if (!offered) continue;
            largest = sizes[board];
            memo.SetPanel(board);
            ASSERT_EQ(memo.respawnsBtnPrefab.size(), static_cast<size_t>(sizes[board]));
            std::set<std::string> faces;
            for (eng::Object* tile : memo.respawnsBtnPrefab) {
                const eng::Sprite face = tile->Get<brumelka::BtnMemoPrefab>()->memo_ikona;
                ASSERT_TRUE(face);
                faces.insert(face->path());
                EXPECT_TRUE(pictured.count(face->path())) << face->path() << " is not a picture card";
            }
            EXPECT_EQ(faces.size(), static_cast<size_t>(sizes[board] / 2));
        }
        const std::string key = gen::kPhonemeKeys[p];
        EXPECT_GE(largest, key == "dz" || key == "dzh" ? 16 : 24);
        EXPECT_TRUE(g.world.faults().empty());
    }
}

}  // namespace
