// The memory game played headless on the real scene and default content, with a fixed seed.
#include <gtest/gtest.h>

#include <map>

#include "BtnMemoPrefab.h"
#include "Managers/MemoManager.h"
#include "TestSupport.h"

using brumelka::BtnMemoPrefab;
using brumelka::MemoManager;

namespace {

class Memo : public ::testing::Test {
  protected:
    explicit Memo(uint64_t seed = 7) : g(BRUMELKA_CONTENT, seed) {
        g.Open(8, "btnGameMemo");
        openedAt = g.world.frame();
    }
    // A board pops in over 25 frames; a tap lands where the tile is when the finger lifts.
    void Settle() { g.driver.Frames(26); }
    MemoManager& memo() { return g.Controller<MemoManager>(); }
    std::vector<eng::Object*> tiles() {
        std::vector<eng::Object*> out;
        for (auto& t : memo().respawnsBtnPrefab) out.push_back(t.get());
        return out;
    }
    static eng::Sprite Face(eng::Object* t) { return t->Get<BtnMemoPrefab>()->memo_ikona; }
    static eng::Sprite Shown(eng::Object* t) { return t->Get<eng::Image>()->sprite; }
    static bool FaceDown(eng::Object* t) { return Shown(t) == t->Get<BtnMemoPrefab>()->memo_kafelek; }
    static bool Tappable(eng::Object* t) { return t->Get<eng::Button>()->Clickable(); }
    // Two tiles of one picture, and a tile of another.
    std::map<eng::SpriteAsset*, std::vector<eng::Object*>> Pairs() {
        std::map<eng::SpriteAsset*, std::vector<eng::Object*>> m;
        for (auto* t : tiles()) m[Face(t).get()].push_back(t);
        return m;
    }
    test::GameRun g;
    uint64_t openedAt = 0;
};

TEST_F(Memo, OpensOnTheEightTileBoardAndSpeaksNameThenTask) {
    EXPECT_EQ(g.world.sceneIndex(), 3);
    EXPECT_EQ(tiles().size(), 8u);
    EXPECT_EQ(g.TextOf("txtPlanszaNr"), "8");
    EXPECT_EQ(g.TextOf("txtPuzzleMatch"), "Odkryto 0 z 4 par");
    EXPECT_EQ(g.TextOf("txtGloskaName"), "Głoska SZ");
    EXPECT_FALSE(g.Shown("txtTime"));
    EXPECT_EQ(g.TextOf("txtTime"), "0.00");
    EXPECT_FALSE(memo().gamePlay);
    EXPECT_TRUE(g.Shown("panel8"));
    for (auto* p : {"panel16", "panel24", "panel30"}) EXPECT_FALSE(g.Shown(p));
    for (auto* t : tiles()) EXPECT_TRUE(FaceDown(t));
    g.driver.Seconds(2);
    EXPECT_EQ(g.LastPlay("snd/games/memo_nazwa.ogg"), openedAt + 30);
    EXPECT_EQ(g.LastPlay("snd/games/memo_opis.ogg"), openedAt + 102);
    // The clock does not move before the first tap, even when shown.
    g.Tap("btnTime");
    EXPECT_TRUE(g.Shown("txtTime"));
    g.driver.Frames(60);
    EXPECT_EQ(g.TextOf("txtTime"), "0.00");
    g.Tap("btnTime");
    EXPECT_FALSE(g.Shown("txtTime"));
}

TEST_F(Memo, EveryBoardHoldsHalfAsManyDifferentPicturesEachTwice) {
    struct Board {
        int number, panel, n;
    };
    for (Board b : {Board{0, 0, 8}, Board{1, 1, 16}, Board{2, 2, 24}, Board{3, 3, 30}, Board{0, 0, 8},
                    Board{3, 3, 30}}) {
        memo().SetPanel(b.number);
        const int panel = b.panel, n = b.n;
        auto pairs = Pairs();
        EXPECT_EQ(static_cast<int>(tiles().size()), n);
        EXPECT_EQ(static_cast<int>(pairs.size()), n / 2);
        for (auto& [face, ts] : pairs) EXPECT_EQ(ts.size(), 2u);
        EXPECT_EQ(g.TextOf("txtPlanszaNr"), std::to_string(n));
        EXPECT_EQ(g.TextOf("txtPuzzleMatch"), "Odkryto 0 z " + std::to_string(n / 2) + " par");
        g.driver.Frames(1);
        // The tiles of the earlier board are gone with the frame.
        for (auto& child : memo().panels[panel]->children()) EXPECT_FALSE(child->PendingDestroy());
    }
}

TEST_F(Memo, WinningAllPairsPlaysMatchesThenWinAndFreezesTheClock) {
    Settle();
    g.Tap("btnTime");
    int pairsDone = 0;
    for (auto& [face, ts] : Pairs()) {
        g.Tap(ts[0]);
        g.driver.Frames(5);
        g.Tap(ts[1]);
        ++pairsDone;
        EXPECT_EQ(g.TextOf("txtPuzzleMatch"), "Odkryto " + std::to_string(pairsDone) + " z 4 par");
        EXPECT_EQ(g.Plays("snd/match.ogg"), pairsDone);
        EXPECT_FALSE(Tappable(ts[0]));
        EXPECT_FALSE(Tappable(ts[1]));
    }
    // The last pair: match then win in the same step; the win replaces the match.
    auto& log = g.world.audio.log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(*log[log.size() - 2].clip, "snd/match.ogg");
    EXPECT_EQ(*log.back().clip, "snd/win.ogg");
    EXPECT_EQ(log[log.size() - 2].frame, log.back().frame);
    EXPECT_FALSE(memo().gamePlay);
    EXPECT_TRUE(g.Shown("txtBrawo"));
    std::string frozen = g.TextOf("txtTime");
    EXPECT_NE(frozen, "0.00");
    g.driver.Frames(120);
    EXPECT_EQ(g.TextOf("txtTime"), frozen);
    EXPECT_FALSE(g.Shown("txtBrawo")) << "the well-done label stays up";
    for (auto* t : tiles()) EXPECT_FALSE(FaceDown(t));

    g.Tap("btnPanel30");
    EXPECT_EQ(g.TextOf("txtPlanszaNr"), "30");
    EXPECT_EQ(g.TextOf("txtPuzzleMatch"), "Odkryto 0 z 15 par");
    EXPECT_EQ(g.TextOf("txtTime"), "0.00");
}

TEST_F(Memo, WrongPairTurnsBackAfterASecondWhileAThirdTileOpens) {
    Settle();
    auto pairs = Pairs();
    auto it = pairs.begin();
    eng::Object* a = it->second[0];
    eng::Object* c = it->second[1];
    eng::Object* b = (++it)->second[0];
    g.Tap(a);
    EXPECT_TRUE(memo().gamePlay) << "the first tap starts the clock";
    g.Tap(b);
    uint64_t second = g.world.frame();  // the release frame of the second tap ran the click
    g.driver.Frames(40);
    EXPECT_FALSE(FaceDown(a));
    EXPECT_FALSE(FaceDown(b));
    EXPECT_FALSE(Tappable(a));
    // A third tile opens at once as the first of a new attempt, while the wrong pair waits.
    g.Tap(c);
    EXPECT_EQ(memo().FirstOpen(), c->Get<BtnMemoPrefab>());
    EXPECT_FALSE(memo().WrongPairShown());
    while (g.world.frame() < second + 60) {
        EXPECT_FALSE(FaceDown(a)) << "turned back before its second, frame " << g.world.frame() - second;
        g.driver.Frames(1);
    }
    g.driver.Frames(13);
    EXPECT_TRUE(FaceDown(a));
    EXPECT_TRUE(FaceDown(b));
    EXPECT_FALSE(Tappable(a)) << "unlocked before the turn-back ended";
    g.driver.Frames(14);
    EXPECT_TRUE(Tappable(a));
    EXPECT_TRUE(Tappable(b));
    EXPECT_FLOAT_EQ(a->localScale.y, 1.0f);
    // The third tile's pair still counts.
    g.Tap(a);
    EXPECT_EQ(memo().machPair, 1);
    EXPECT_EQ(g.Plays("snd/match.ogg"), 1);
}

TEST_F(Memo, PauseLocksTheTilesAndStopsTheClock) {
    Settle();
    auto ts = tiles();
    g.Tap("btnTime");  // show the clock
    g.Tap(ts[0]);
    g.driver.Frames(30);
    g.Tap("btnTime");  // pause
    EXPECT_TRUE(memo().timePause);
    EXPECT_TRUE(g.Shown("txtPause"));
    std::string at = g.TextOf("txtTime");
    g.Tap(ts[1]);
    EXPECT_TRUE(FaceDown(ts[1])) << "a tile opened while paused";
    g.driver.Frames(60);
    EXPECT_EQ(g.TextOf("txtTime"), at);
    g.Tap("btnTime");  // resume
    EXPECT_FALSE(memo().timePause);
    EXPECT_FALSE(g.Shown("txtPause"));
    g.driver.Frames(30);
    EXPECT_NE(g.TextOf("txtTime"), at);
    g.Tap(ts[1]);
    EXPECT_FALSE(Tappable(ts[1]));

    // A new board ends the pause, or its tiles could never be played.
    g.Tap("btnTime");
    ASSERT_TRUE(memo().timePause);
    g.Tap("btnPanel16");
    EXPECT_FALSE(memo().timePause);
    EXPECT_FALSE(g.Shown("txtPause"));
    Settle();
    EXPECT_TRUE(Tappable(tiles()[0]));
}

TEST_F(Memo, GiveUpLocksTheBoardAndDealsANewOneOfTheSameSize) {
    g.Tap("btnPanel24");
    Settle();
    auto before = tiles();
    std::vector<eng::SpriteAsset*> dealBefore;
    for (auto* t : before) dealBefore.push_back(Face(t).get());
    g.Tap(before[0]);
    g.Tap("btnLostGame");
    uint64_t lost = g.world.frame();
    EXPECT_EQ(g.LastPlay("snd/fail.ogg"), lost);
    EXPECT_FALSE(memo().gamePlay);
    for (auto* t : before) EXPECT_FALSE(t->Get<eng::Button>()->enabled);
    g.driver.Frames(95 - 1);
    EXPECT_EQ(tiles(), before) << "the new board came early";
    g.driver.Frames(2);
    ASSERT_NE(tiles(), before);
    EXPECT_EQ(tiles().size(), 24u);
    EXPECT_EQ(g.TextOf("txtPlanszaNr"), "24");
    EXPECT_EQ(g.TextOf("txtTime"), "0.00");
    EXPECT_FALSE(memo().gamePlay);
    std::vector<eng::SpriteAsset*> dealAfter;
    for (auto* t : tiles()) dealAfter.push_back(Face(t).get());
    EXPECT_NE(dealAfter, dealBefore);
}

TEST_F(Memo, BoardNumbersOutsideOneToThreeMeanTheEightTileBoard) {
    memo().SetPanel(7);
    EXPECT_EQ(memo().currentPanel, 7);
    EXPECT_EQ(tiles().size(), 8u);
    EXPECT_TRUE(g.Shown("panel8"));
    memo().LostGame();
    g.driver.Seconds(1.7);
    EXPECT_EQ(tiles().size(), 8u);
    EXPECT_EQ(memo().currentPanel, 7);
}

TEST_F(Memo, PopInGrowsTheBoardToExactlyOneIn25Frames) {
    memo().SetPanel(3);
    eng::Object* panel = memo().panels[3];
    EXPECT_FLOAT_EQ(panel->localScale.x, 0.04f);  // the first step runs when the board is set up
    g.driver.Frames(23);
    EXPECT_LT(panel->localScale.x, 1.0f);
    g.driver.Frames(1);
    EXPECT_GT(panel->localScale.x, 1.0f) << "the 25th step overshoots in single precision";
    g.driver.Frames(1);
    EXPECT_EQ(panel->localScale.x, 1.0f);
    EXPECT_EQ(panel->localScale.y, 1.0f);
}

TEST_F(Memo, APackTooSmallForABoardDealsNothingAndKeepsTheBoardOnScreen) {
    nlohmann::json small = {{"kind", "Memo"}, {"ikons", nlohmann::json::array()}};
    for (int i = 0; i < 10; ++i) small["ikons"].push_back("img/x" + std::to_string(i) + ".png");
    auto before = tiles();
    memo().selectedMemo = brumelka::Memo::FromJson(small, "packs/test/Memo.json", g.world.assets);
    for (int i = 0; i < 2; ++i) g.world.CallSafely("test", [&] { memo().SetPanel(3); });
    EXPECT_EQ(tiles(), before);
    EXPECT_EQ(memo().elementNumber, 8);
    int faults = 0;
    for (auto& f : g.world.faults()) faults += f.find("packs/test/Memo.json: ikons") != std::string::npos;
    EXPECT_EQ(faults, 1);
    g.world.CallSafely("test", [&] { memo().SetPanel(1); });  // 8 pairs fit in 10 pictures
    EXPECT_EQ(tiles().size(), 16u);
}

}  // namespace

// Leaving in the very frame a given-up board is dealt anew: the new tiles, queued to start, go with the
// scene before they ever start.
TEST(MemoLeave, LeavingInTheFrameOfTheNewDealIsClean) {
    for (int offset = 93; offset <= 98; ++offset) {
        test::GameRun g(BRUMELKA_CONTENT, 7);
        g.Open(8, "btnGameMemo");
        g.driver.Frames(26);
        g.Tap("btnLostGame");
        g.driver.Frames(offset - 1);
        g.world.LoadScene(2);
        g.driver.Frames(1);
        EXPECT_EQ(g.world.sceneIndex(), 2) << offset;
        EXPECT_EQ(g.world.CountObjectsOfType<BtnMemoPrefab>(), 0) << offset;
        g.driver.Frames(2);
    }
}

namespace {

TEST_F(Memo, AGivenUpBoardStaysGivenUpWhileAWrongPairTurnsBack) {
    Settle();
    auto pairs = Pairs();
    auto it = pairs.begin();
    eng::Object* a = it->second[0];
    eng::Object* b = (++it)->second[0];
    g.Tap(a);
    g.Tap(b);  // a wrong pair: it turns back after a second
    g.Tap("btnLostGame");
    g.driver.Frames(60 + 30);  // the turn-back has ended, the new board not yet dealt
    ASSERT_TRUE(FaceDown(a));
    EXPECT_FALSE(Tappable(a));
    g.Tap(a);
    EXPECT_TRUE(FaceDown(a)) << "a tile of the given-up board turned over";
    EXPECT_FALSE(memo().gamePlay) << "the clock runs on a given-up board";
    g.driver.Frames(10);
    EXPECT_NE(tiles()[0], a) << "no new board";
    for (auto* t : tiles()) EXPECT_TRUE(t->Get<eng::Button>()->enabled);
}

TEST_F(Memo, TheBoardSizePickedAfterAGiveUpWins) {
    g.Tap("btnPanel24");
    Settle();
    g.Tap("btnLostGame");
    g.driver.Frames(30);
    g.Tap("btnPanel8");
    auto chosen = tiles();
    g.driver.Seconds(3);
    EXPECT_EQ(tiles(), chosen);
    EXPECT_EQ(g.TextOf("txtPlanszaNr"), "8");
}

}  // namespace

namespace {

// A running clock on screen needs frames; a hidden one lets the window sleep and catches up when shown.
TEST_F(Memo, OnlyAClockOnScreenKeepsTheWindowAwake) {
    Settle();
    g.Tap(tiles()[0]);
    g.driver.Frames(120);  // the flip and the spoken task are over
    EXPECT_TRUE(memo().gamePlay);
    EXPECT_TRUE(g.world.Idle()) << "a hidden clock keeps the window awake";
    g.Tap("btnTime");
    EXPECT_TRUE(g.Shown("txtTime"));
    EXPECT_FALSE(g.world.Idle());
}

}  // namespace
