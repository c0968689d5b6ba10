// The phrases game on the default content and on packs of its own: the deal, the drops onto the spots, the
// boards one after another.
#include "ZwrotyFixture.h"

namespace zwroty_test {

TEST_F(Zwroty, TheSceneStartsOnTheFirstBoardOfThePackDealtAndSpoken) {
    EXPECT_EQ(g.TextOf("txtGloskaName"), "Głoska SZ");
    EXPECT_EQ(g.TextOf("txtPlanszaNr"), "1 / " + std::to_string(z().taskCount));
    EXPECT_EQ(z().taskCount, static_cast<int>(z().selectedZwroty.size()));
    EXPECT_EQ(z().selectedZwroty, z().zwroty_8);
    EXPECT_FALSE(g.Shown("txtBrawo"));
    EXPECT_FALSE(g.Shown("btnLeft"));
    EXPECT_TRUE(g.Shown("btnRight"));
    EXPECT_EQ(ImageOf(*z().imgTxt->object()).sprite, Board().GetTxtImage());
    EXPECT_EQ(z().txtClip, Board().GetClip());
    EXPECT_FALSE(z().isReScale);
    EXPECT_EQ(Draggable::nowDragObj, "null");
    ExpectAFairDeal();
    g.driver.Seconds(2);
    EXPECT_EQ(g.LastPlay("snd/games/zwroty_nazwa.ogg"), openedAt + 30);
    EXPECT_EQ(g.LastPlay("snd/games/zwroty_opis.ogg"), openedAt + 102);
    // The phrase picture says the phrase.
    ASSERT_TRUE(Board().GetClip());
    const std::string phrase = Board().GetClip()->path();
    EXPECT_EQ(g.Plays(phrase), 0);
    g.Tap("imgTxt");
    EXPECT_EQ(g.Plays(phrase), 1);
    g.Tap("btnOpis");
    EXPECT_EQ(g.Plays("snd/games/zwroty_opis.ogg"), 2);
}

// What one drop onto a spot does on a fresh board: only "1" on spot 1 stays.
struct Drop {
    const char* piece;  // "decoy": a decoy piece
    int spot;
    bool locks;
};

TEST_F(Zwroty, OnAFreshBoardOnlyTheFirstAnswerOnTheFirstSpotStays) {
    // The spot of the first answer says so.
    ASSERT_TRUE(g.Shown("spotBadgeText"));
    EXPECT_EQ(g.Find("spotBadgeText")->parent()->parent(), &Spot(1));
    const Drop drops[] = {{"2", 2, false},     {"1", 2, false},     {"2", 1, false},
                          {"decoy", 1, false}, {"decoy", 2, false}, {"1", 1, true}};
    for (const Drop& drop : drops) {
        SCOPED_TRACE(std::string(drop.piece) + " on spot " + std::to_string(drop.spot));
        Draggable& d = std::string(drop.piece) == "decoy" ? Decoy() : Piece(drop.piece);
        DragTo(d, At(Spot(drop.spot)));
        GlideHome();
        EXPECT_EQ(d.onPosicion, drop.locks);
        EXPECT_TRUE(drop.locks ? Near(At(d), At(Spot(drop.spot))) : AtHome(d));
        EXPECT_TRUE(d.canByDragged != drop.locks) << "the pointer was released";
        EXPECT_EQ(Draggable::nowDragObj, "null");
    }
    // Locked: invisible on its spot, and the spot shows the answer in its own colours with a star (done, not
    // disabled) and takes no more pieces.
    Draggable& one = Piece("1");
    EXPECT_FALSE(ImageOf(*one.object()).sprite);
    EXPECT_TRUE(Same(ImageOf(*one.object()).color, eng::Color{0, 0, 0, 0}));
    EXPECT_EQ(ImageOf(Spot(1)).sprite, Board().GetDragSprite(0));
    EXPECT_TRUE(g.Shown("spotBadgeStar")) << "the mark of success";
    EXPECT_FALSE(g.Shown("spotBadgeText")) << "the spot no longer waits as the first";
    EXPECT_TRUE(Same(ImageOf(Spot(1)).color, kShown));
    EXPECT_FALSE(Spot(1).Get<eng::Collider>()->isTrigger);
    EXPECT_TRUE(SpotEmpty(2));
    EXPECT_EQ(z().Placed(), 1);
    EXPECT_TRUE(z().FirstPlaced());
    EXPECT_EQ(Matches(), 0);
    EXPECT_FALSE(g.Shown("txtBrawo"));
    // A decoy let go on the filled spot goes home too: the spot is no longer a trigger, and it is no home.
    DragTo(Decoy(), At(Spot(1)));
    GlideHome();
    EXPECT_TRUE(AtHome(Decoy()));
}

TEST_F(Zwroty, TheSecondAnswerAfterTheFirstFinishesTheBoardAndTheNextOneFollowsByItself) {
    Place("2", 2);
    GlideHome();
    EXPECT_TRUE(AtHome(Piece("2"))) << "the second answer before the first";
    Place("1", 1);
    EXPECT_EQ(Matches(), 0);
    Place("2", 2);
    g.driver.Frames(1);
    EXPECT_TRUE(Piece("2").onPosicion);
    EXPECT_EQ(ImageOf(Spot(2)).sprite, Board().GetDragSprite(1));
    EXPECT_EQ(Matches(), 1);
    EXPECT_EQ(z().Placed(), 0);
    EXPECT_FALSE(z().FirstPlaced());
    // "Brawo!" for a second; the arrows wait with the board.
    EXPECT_TRUE(g.Shown("txtBrawo"));
    EXPECT_FALSE(z().btnRight->interactable);
    EXPECT_FALSE(z().btnLeft->interactable);
    g.driver.Seconds(1);
    EXPECT_FALSE(g.Shown("txtBrawo"));
    EXPECT_EQ(g.TextOf("txtPlanszaNr"), "1 / " + std::to_string(z().taskCount));
    int clicks = Clicks();
    g.driver.Seconds(2.5);
    EXPECT_EQ(g.TextOf("txtPlanszaNr"), "2 / " + std::to_string(z().taskCount));
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_TRUE(z().btnRight->interactable);
    EXPECT_TRUE(z().btnLeft->interactable);
    EXPECT_TRUE(g.Shown("btnLeft"));
    EXPECT_EQ(Matches(), 1) << "once per board";
    Settle();
    ExpectAFairDeal();
    // The next board plays the same way and sounds once more.
    Place("1", 1);
    Place("2", 2);
    g.driver.Frames(1);
    EXPECT_EQ(Matches(), 2);
}

TEST_F(Zwroty, ABoardLeftHalfDoneIsDealtAnewWhenVisitedAgain) {
    Place("1", 1);
    ASSERT_TRUE(Piece("1").onPosicion);
    g.Tap("btnRight");
    g.Tap("btnLeft");
    Settle();
    EXPECT_EQ(g.TextOf("txtPlanszaNr"), "1 / " + std::to_string(z().taskCount));
    ExpectAFairDeal();
    // The first answer is no longer placed: the second is sent home.
    Place("2", 2);
    GlideHome();
    EXPECT_TRUE(AtHome(Piece("2")));
    EXPECT_EQ(Matches(), 0);
}

TEST_F(Zwroty, TheSharedPlacementStateStartsAfreshWithEveryVisitOfTheScene) {
    // Leave in the middle of a drag, the first answer placed.
    Place("1", 1);
    PressAndMove(At(Decoy()), {0, -300});
    ASSERT_NE(Draggable::nowDragObj, "null");
    g.world.LoadScene(2);
    g.driver.Frames(1);
    g.driver.Release();
    g.Tap("btnGameZwroty");
    Settle();
    EXPECT_EQ(Draggable::nowDragObj, "null");
    ExpectAFairDeal();
    Place("2", 2);
    GlideHome();
    EXPECT_TRUE(AtHome(Piece("2"))) << "the first answer of the last visit counted";
    Place("1", 1);
    Place("2", 2);
    g.driver.Frames(1);
    EXPECT_EQ(Matches(), 1);
}

TEST_F(Zwroty, TheDealIsFairOverManySeedsAndBoards) {
    std::set<std::pair<std::string, std::string>> decoys;
    std::set<std::string> firstPlaces;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        test::GameRun run(BRUMELKA_CONTENT, seed);
        run.Open(kSz, "btnGameZwroty");
        run.driver.Frames(30);
        auto& m = run.Controller<ZwrotyManager>();
        for (int board = 0; board < m.taskCount; ++board) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", board " + std::to_string(board + 1));
            std::vector<std::string> names;
            for (auto& o : m.Drag) names.push_back(o->Get<Draggable>()->objName);
            std::vector<std::string> sorted = names;
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(sorted[0], "1");
            ASSERT_EQ(sorted[1], "2");
            ASSERT_NE(sorted[2], sorted[3]);
            int n = m.selectedZwroty[board]->GetDragSpriteCount();
            for (auto& o : m.Drag) {
                auto* d = o->Get<Draggable>();
                int picture = std::stoi(d->objName) - 1;
                ASSERT_LT(picture, n);
                EXPECT_EQ(o->Get<eng::Image>()->sprite, m.selectedZwroty[board]->GetDragSprite(picture));
            }
            if (board == 0) {
                decoys.insert({sorted[2], sorted[3]});
                firstPlaces.insert(names[0]);
            }
            m.BtnRightClick();
            run.driver.Frames(1);
        }
    }
    EXPECT_GT(decoys.size(), 1u) << "the decoys are drawn";
    EXPECT_GT(firstPlaces.size(), 2u) << "the pictures are dealt to the pieces at random";
}

class ZwrotyFourPictures : private WrittenPack, public Zwroty {
  protected:
    ZwrotyFourPictures()
        : WrittenPack({ZwrotyContent::Record(4), "test/Zwroty_1.json"}), Zwroty(content.path()) {}
};

TEST_F(ZwrotyFourPictures, ARecordOfFourPicturesAlwaysShowsAllFourOnlyPlacedDifferently) {
    std::set<std::string> places;
    for (int layout = 0; layout < 16; ++layout) {
        std::set<std::string> names;
        for (Draggable* d : Pieces()) names.insert(d->objName);
        EXPECT_EQ(names, (std::set<std::string>{"1", "2", "3", "4"}));
        places.insert(Pieces()[0]->objName);
        ExpectAFairDeal();
        layout % 2 ? g.Tap("btnLeft") : g.Tap("btnRight");
        Settle();
    }
    EXPECT_GT(places.size(), 2u);
    EXPECT_TRUE(g.world.faults().empty());
}

class ZwrotyOneBoard : private WrittenPack, public Zwroty {
  protected:
    ZwrotyOneBoard() : WrittenPack(std::vector<json>{ZwrotyContent::Record(5)}), Zwroty(content.path()) {}
};

TEST_F(ZwrotyOneBoard, APackOfOneBoardHasNoArrowsAndItsDelayedMoveOnlyLocksTheArrows) {
    EXPECT_EQ(g.TextOf("txtPlanszaNr"), "1 / 1");
    EXPECT_FALSE(g.Shown("btnLeft"));
    EXPECT_FALSE(g.Shown("btnRight"));
    int clicks = Clicks();
    z().BtnRightClick();
    g.driver.Frames(1);
    EXPECT_EQ(Clicks(), clicks) << "no board to move to, no sound";
    // Finished, it stays: "Brawo!", the arrows locked for 3.5 s, the same board after.
    Place("1", 1);
    Place("2", 2);
    g.driver.Frames(1);
    EXPECT_EQ(Matches(), 1);
    EXPECT_FALSE(z().btnLeft->interactable);
    g.driver.Seconds(3.4);
    EXPECT_FALSE(z().btnRight->interactable);
    g.driver.Seconds(0.2);
    EXPECT_TRUE(z().btnRight->interactable);
    EXPECT_TRUE(z().btnLeft->interactable);
    EXPECT_EQ(Clicks(), clicks);
    EXPECT_TRUE(Piece("1").onPosicion);
    EXPECT_TRUE(Piece("2").onPosicion);
    EXPECT_EQ(g.TextOf("txtPlanszaNr"), "1 / 1");
}

// The bee rests in the header's free corner, over no control and blocking no tap; a phrase completed sends it
// on a short flight home again (after which nothing runs), and the last board of the series ends with a happy
// sound rather than in silence.
TEST_F(Zwroty, TheBeeCheersEveryPhraseAndTheEndOfTheSeries) {
    eng::Object* bee = z().bee();
    ASSERT_TRUE(bee);
    EXPECT_FALSE(bee->Get<eng::Image>()->raycastTarget);
    const eng::Vec3 home = bee->WorldPosition();
    g.world.ForEachObject([&](eng::Object& o) {
        if (!o.Get<eng::Button>() || !o.ActiveInHierarchy()) return;
        const eng::Vec3 p = o.WorldPosition();
        const eng::Vec2 s = o.WorldScale();
        const bool over = std::abs(p.x - home.x) < (std::abs(o.size.x * s.x) + bee->size.x) / 2 &&
                          std::abs(p.y - home.y) < (std::abs(o.size.y * s.y) + bee->size.y) / 2;
        EXPECT_FALSE(over) << "the bee covers " << o.Path();
    });
    const char* const kWin = "snd/win.ogg";
    for (int board = 0; board < z().taskCount; ++board) {
        SCOPED_TRACE("board " + std::to_string(board));
        const int wins = g.Plays(kWin);
        Place("1", 1);
        Place("2", 2);
        g.driver.Frames(10);
        EXPECT_GT(std::hypot(bee->WorldPosition().x - home.x, bee->WorldPosition().y - home.y), 20)
            << "on its flight";
        g.driver.Seconds(1);
        EXPECT_TRUE(Near({bee->WorldPosition().x, bee->WorldPosition().y}, {home.x, home.y})) << "home again";
        EXPECT_EQ(g.Plays(kWin), wins + (board + 1 == z().taskCount)) << "a happy sound ends the series";
        g.driver.Seconds(3);  // the next board follows by itself
    }
}

}  // namespace zwroty_test
