// The sentences game played headless on the real scene: with the default content, and with small packs of
// its own written over the built content.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "Managers/ZdaniaManager.h"
#include "TestSupport.h"

using brumelka::ZdaniaManager;
using nlohmann::json;

namespace {

// Also the number in the manager's field name, so the pack these tests replace is zdania_8.
constexpr int kSz = 8;  // the phoneme these tests play, unless they play them all

// The built content with the sentences screen's pack of one phoneme replaced by records written here.
class ZdaniaContent {
  public:
    // The records are written first, because what WriteRecords returns becomes the value of the
    // manager's field. Only the field of the given phoneme is edited.
    ZdaniaContent(int gloska, const std::vector<json>& records) {
        content.EditFields("zdania.json", "ZdaniaManager",
                           {{"zdania_" + std::to_string(gloska), content.WriteRecords("Zdania", records)}});
    }
    std::string path() const { return content.path(); }

    // A record of four tiles (or fewer, where a picture is null) at the given x positions.
    static json Record(std::vector<json> pictures, std::vector<float> x, const json& sentence,
                       const std::string& clip) {
        json r{{"kind", "Zdania"}, {"imageTxt", sentence}, {"txtClip", clip}};
        // Both lists are read at 0 to 3 with no check of their length, so a caller passes four
        // entries in each. A tile without a picture is given as nullptr, not left out, and its x
        // still takes a place.
        for (int i = 0; i < 4; ++i) {
            r["image" + std::to_string(i + 1)] = pictures[i];
            r["xPozChange" + std::to_string(i + 1)] = x[i];
        }
        return r;
    }

  private:
    test::EditedContent content;
};

// Within this fixture the bare name Zdania means the fixture itself, so the record type has to be
// written brumelka::Zdania.
class Zdania : public ::testing::Test {
  protected:
    // Opens the sentences screen before each test body runs. The fixed seed makes the drawn order
    // of boards the same on every run.
    explicit Zdania(const std::string& content = BRUMELKA_CONTENT, uint64_t seed = 5) : g(content, seed) {
        g.Open(kSz, "btnGameZdania");
        // Taken straight after opening, with no frame run in between, so a test can state when a
        // sound is due as a distance from here.
        openedAt = g.world.frame();
    }
    ZdaniaManager& z() { return g.Controller<ZdaniaManager>(); }
    // A board pops in over 25 frames; a tap lands where the tile is when the finger lifts.
    void Settle() { g.driver.Frames(26); }
    // The 13 + 13 frames of a flip, and a few more.
    void FlipDone() { g.driver.Frames(30); }
    // Tiles count from 1 to 4, as in the scene's names btnImg1 to btnImg4. Picture counts the same
    // way and takes off 1 for its array.
    eng::Object* Tile(int n) { return &g.Must("btnImg" + std::to_string(n)); }
    eng::Sprite Shown(int n) { return Tile(n)->Get<eng::Image>()->sprite; }
    // Compares with the manager's own back sprite. A tile in the first half of its flip still
    // counts as face down, so a test that wants the picture has to wait for the swap.
    bool FaceDown(int n) { return Shown(n) == z().imgKafelek; }
    // taskNr is a place in the drawn order, not a record number. With the order {2, 0, 1} and
    // taskNr 0 the board is record 2. Both lookups use at(), so a number out of range throws
    // instead of reading past the list.
    const brumelka::Zdania& Board() { return *z().selectedZdania.at(z().zdaniaListRandomInt.at(z().taskNr)); }
    // A null result means the record has no picture for that tile, and the tests then expect the
    // tile to be hidden. n must be 1 to 4.
    static eng::Sprite Picture(const brumelka::Zdania& r, int n) {
        const eng::Sprite p[] = {r.GetImage1(), r.GetImage2(), r.GetImage3(), r.GetImage4()};
        return p[n - 1];
    }
    static float X(const brumelka::Zdania& r, int n) {
        const float x[] = {r.xPozChange1, r.xPozChange2, r.xPozChange3, r.xPozChange4};
        return x[n - 1];
    }
    eng::Sprite Sentence() { return g.Must("imgTxt").Get<eng::Image>()->sprite; }
    int Faults(const std::string& part) {
        int n = 0;
        for (const std::string& f : g.world.faults()) n += f.find(part) != std::string::npos;
        return n;
    }

    test::GameRun g;
    uint64_t openedAt = 0;
};

TEST_F(Zdania, OpensOnBoardOneOfTheDrawnOrderAndSpeaksNameThenTask) {
    EXPECT_EQ(g.world.sceneIndex(), 6);
    EXPECT_EQ(g.TextOf("txtGloskaName"), "Głoska SZ");
    const int n = static_cast<int>(z().selectedZdania.size());
    // Three boards at least, so that there is a first, a middle and a last one to step through.
    ASSERT_GT(n, 2);
    EXPECT_EQ(z().taskCount, n);
    EXPECT_EQ(z().taskNr, 0);
    EXPECT_EQ(g.TextOf("txtPlanszaNr"), "1 / " + std::to_string(n));
    EXPECT_FALSE(g.Shown("btnLeft"));
    EXPECT_TRUE(g.Shown("btnRight"));
    EXPECT_EQ(Sentence(), Board().GetTxtImage());
    // 0.04 is 1/25, one step of the 25-frame pop-in. It has to be read before any frame is run, as
    // the panel grows from then on.
    EXPECT_FLOAT_EQ(g.Must("panelZdania").localScale.x, 0.04f) << "the pop-in starts with the board";
    for (int t = 1; t <= 4; ++t) {
        EXPECT_EQ(g.Shown("btnImg" + std::to_string(t)), Picture(Board(), t) != nullptr) << t;
        // Only a tile with a picture has a face to check; the line above has already settled that
        // the others are hidden.
        if (Picture(Board(), t)) {
            EXPECT_TRUE(FaceDown(t)) << t;
        }
    }
    g.driver.Seconds(2);
    // The name is due 30 frames after the screen opens and the task 72 frames after the name, both
    // within the two seconds just run.
    EXPECT_EQ(g.LastPlay("snd/games/zdania_nazwa.ogg"), openedAt + 30);
    EXPECT_EQ(g.LastPlay("snd/games/zdania_opis.ogg"), openedAt + 102);
    // Nothing else speaks until asked: the sentence waits for its control.
    EXPECT_EQ(g.world.audio.log().size(), 5u) << "three clicks through the menus, the name and the task";
    EXPECT_EQ(g.Must("panelZdania").localScale.x, 1.0f);
}

// Walks up to the last board and back down to the first without waiting for a pop-in, so the
// arrows have to work while a board is still growing.
TEST_F(Zdania, ArrowsOnTheFirstMiddleAndLastBoardsWithAClickEach) {
    const int n = z().taskCount;
    for (int board = 0; board < n; ++board) {
        EXPECT_EQ(z().taskNr, board);
        EXPECT_EQ(g.TextOf("txtPlanszaNr"), std::to_string(board + 1) + " / " + std::to_string(n));
        EXPECT_EQ(g.Shown("btnLeft"), board > 0) << board;
        EXPECT_EQ(g.Shown("btnRight"), board < n - 1) << board;
        // The last board has no right arrow to tap, so n boards take n - 1 taps.
        if (board < n - 1) {
            g.Tap("btnRight");
            EXPECT_EQ(g.LastPlay("snd/click.ogg"), g.world.frame());
        }
    }
    for (int board = n - 1; board > 0; --board) g.Tap("btnLeft");
    EXPECT_EQ(z().taskNr, 0);
    // Three clicks came from the menus, then n - 1 going right and n - 1 going left. With five
    // boards that makes 3 + 8 = 11.
    EXPECT_EQ(g.Plays("snd/click.ogg"), 3 + 2 * (n - 1));
    // A move past either end, which the hidden arrows cannot ask for, is refused without a sound.
    z().BtnLeftClick();
    EXPECT_EQ(z().taskNr, 0);
    EXPECT_EQ(g.Plays("snd/click.ogg"), 3 + 2 * (n - 1));
    EXPECT_TRUE(g.world.faults().empty());
}

TEST_F(Zdania, ATapTurnsATileUpAndASecondTapTurnsItDownWithoutSound) {
    // Both clips must be in the log before its size is taken, or they would be counted as sounds
    // made by the tile.
    g.driver.Seconds(2);  // past the spoken name and task
    size_t sounds = g.world.audio.log().size();
    eng::Sprite picture = Picture(Board(), 1);
    ASSERT_TRUE(picture);
    g.Tap(Tile(1));
    // The twelve checks fall 0 to 11 frames after the tap. The loop runs a twelfth frame, and the
    // single frame after it makes the 13th, where the face must have changed.
    for (int f = 0; f < 12; ++f) {
        EXPECT_TRUE(FaceDown(1)) << "swapped early, frame " << f;
        EXPECT_LT(Tile(1)->localScale.y, 1.0f);
        EXPECT_EQ(Tile(1)->localScale.x, 1.0f);
        EXPECT_EQ(Tile(1)->localScale.z, 1.0f) << "the depth stays";
        g.driver.Frames(1);
    }
    g.driver.Frames(1);
    EXPECT_EQ(Shown(1), picture) << "the swap comes at the 13th step";
    FlipDone();
    EXPECT_EQ(Shown(1), picture);
    EXPECT_NEAR(Tile(1)->localScale.y, 1.0f, 1e-5);
    g.Tap(Tile(1));
    FlipDone();
    EXPECT_TRUE(FaceDown(1));
    EXPECT_EQ(g.world.audio.log().size(), sounds) << "a tile plays nothing";
}

// Each tap starts a flip with its own count. The first turns the picture up and the second, a few
// frames behind, turns it down again, so the pair cancels out.
TEST_F(Zdania, TwoFastTapsOnOneTileEndAsItWas) {
    Settle();
    g.Tap(Tile(2));
    g.driver.Frames(3);
    g.Tap(Tile(2));
    // Long enough for the first flip to reach its swap, but not the second, so the picture is up
    // only for the moment checked here.
    g.driver.Frames(8);
    EXPECT_EQ(Shown(2), Picture(Board(), 2)) << "the first flip has swapped";
    FlipDone();
    EXPECT_TRUE(FaceDown(2));
    EXPECT_NEAR(Tile(2)->localScale.y, 1.0f, 1e-5);
    EXPECT_TRUE(FaceDown(1)) << "the other tile took no part";
}

TEST_F(Zdania, ABoardChangeEndsTheFlipUnderWayAndTheNewBoardLiesFaceDown) {
    Settle();
    eng::Sprite earlier = Picture(Board(), 1);
    g.Tap(Tile(1));
    // Three frames are well short of the swap at the 13th, so the flip still has its change of
    // face ahead when the board changes.
    g.driver.Frames(3);
    g.Tap("btnRight");
    ASSERT_EQ(z().taskNr, 1);
    eng::Sprite now = Picture(Board(), 1);
    // If both boards had the same first picture, the checks below could not tell which record a
    // tile is showing.
    ASSERT_NE(earlier, now);
    EXPECT_TRUE(FaceDown(1)) << "the new board lays its tiles face down";
    // imgBtn1 must already hold the new record's picture here, though the tile still lies face
    // down.
    EXPECT_EQ(z().imgBtn1, now);
    // Runs past the time the old flip would have needed, so a flip still going would have shown
    // itself by now.
    FlipDone();
    EXPECT_TRUE(FaceDown(1)) << "the last board's flip ended with its board";
    EXPECT_NEAR(Tile(1)->localScale.y, 1.0f, 1e-5) << "upright again";
    g.Tap(Tile(1));
    FlipDone();
    EXPECT_EQ(Shown(1), now) << "a tap shows this board's own picture";
}

// Two taps set two flips going on one tile; a board change must end both, or the first would turn the last
// board's picture up on the new one.
TEST_F(Zdania, ABoardChangeEndsBothFlipsOfADoubleTap) {
    Settle();
    g.Tap(Tile(1));
    g.driver.Frames(3);
    g.Tap(Tile(1));
    g.driver.Frames(1);
    g.Tap("btnRight");
    ASSERT_EQ(z().taskNr, 1);
    // Each frame is checked because two flips left running would swap twice and end face down. A
    // single look at the end would miss the picture shown in between.
    for (int frame = 0; frame < 30; ++frame) {
        g.driver.Frames(1);
        ASSERT_TRUE(FaceDown(1)) << "frame " << frame;
    }
    EXPECT_NEAR(Tile(1)->localScale.y, 1.0f, 1e-5);
}

// Taps on tiles and arrows at any moment (mid-flip, mid-pop-in, twice in a row): every tile shows its face
// down or its own record's picture, never one of another board.
TEST_F(Zdania, NoSequenceOfTapsAndArrowsShowsAPictureOfAnotherRecord) {
    // With a fixed seed the same 300 steps come on every run, so the step number in a failure is
    // enough to find it again.
    std::mt19937 rng(11);
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // 0 to 3 choose tiles 1 to 4, 4 the left arrow and 5 the right one. If the chosen tile or
        // arrow is hidden the step taps nothing, but its frames still run.
        const int what = static_cast<int>(rng() % 6);
        if (what < 4) {
            if (Tile(what + 1)->ActiveInHierarchy()) g.Tap(Tile(what + 1));
        } else {
            const char* arrow = what == 4 ? "btnLeft" : "btnRight";
            if (g.Shown(arrow)) g.Tap(arrow);
        }
        // 0 to 19 frames, so the next tap may come before or after the swap at the 13th frame, and
        // often before the 25-frame pop-in is over.
        g.driver.Frames(static_cast<int>(rng() % 20));
        for (int n = 1; n <= 4; ++n)
            if (Tile(n)->ActiveInHierarchy()) {
                // Board() is looked up afresh, so after an arrow the tiles are held against the
                // new record at once, with no time allowed for an old picture to go away.
                EXPECT_TRUE(FaceDown(n) || Shown(n) == Picture(Board(), n)) << "tile " << n;
            }
    }
    FlipDone();
    for (int n = 1; n <= 4; ++n)
        if (Tile(n)->ActiveInHierarchy()) {
            EXPECT_TRUE(FaceDown(n) || Shown(n) == Picture(Board(), n)) << "tile " << n;
        }
}

TEST_F(Zdania, BackAndForthReturnsTheSameRecordFaceDown) {
    Settle();
    // Records are compared by address, so coming back must give the very same record and not one
    // that merely looks alike.
    const brumelka::Zdania* first = &Board();
    std::vector<int> order = z().zdaniaListRandomInt;
    // Two tiles are turned up first, so that there is something for the return to undo.
    g.Tap(Tile(1));
    g.Tap(Tile(2));
    FlipDone();
    ASSERT_FALSE(FaceDown(1));
    g.Tap("btnRight");
    const brumelka::Zdania* second = &Board();
    EXPECT_NE(first, second);
    g.Tap("btnLeft");
    EXPECT_EQ(&Board(), first);
    EXPECT_EQ(g.TextOf("txtPlanszaNr"), "1 / " + std::to_string(z().taskCount));
    EXPECT_EQ(Sentence(), first->GetTxtImage());
    FlipDone();
    for (int t = 1; t <= 4; ++t)
        if (Picture(*first, t)) {
            EXPECT_TRUE(FaceDown(t)) << t;
        }
    g.Tap("btnRight");
    EXPECT_EQ(&Board(), second);
    EXPECT_EQ(z().zdaniaListRandomInt, order) << "the order is drawn once a visit";
}

TEST_F(Zdania, TheSentenceAndItsSpeakerPlayTheBoardsOwnRecording) {
    Settle();
    for (int board = 0; board < 3; ++board) {
        // The expected clip is read from the record, and the line after it checks that the manager
        // holds the same one. A control playing the last board's recording would fail here.
        const std::string clip = Board().GetTxtClip()->path();
        EXPECT_EQ(z().txtClip, Board().GetTxtClip());
        for (const char* control : {"imgTxt", "btnPlayTxt"}) {
            g.Tap(control);
            EXPECT_EQ(g.LastPlay(clip), g.world.frame()) << control << " on board " << board + 1;
        }
        g.Tap("btnRight");
        Settle();
    }
    g.Tap("btnOpis");
    EXPECT_EQ(g.LastPlay("snd/games/zdania_opis.ogg"), g.world.frame());
}

// Every phoneme's boards, stepped through as a child would: each record once, each tile its own picture,
// each sentence its own recording.
TEST(ZdaniaPhonemes, EveryPhonemeShowsEachRecordOnceWithItsPicturesAndSentence) {
    for (int gloska = 0; gloska < 13; ++gloska) {
        // Each phoneme gets a run and a seed of its own, so a fault or a sound from one pack
        // cannot be counted against the next.
        test::GameRun g(BRUMELKA_CONTENT, 100 + gloska);
        g.Open(gloska, "btnGameZdania");
        auto& z = g.Controller<ZdaniaManager>();
        ASSERT_EQ(g.world.sceneIndex(), 6) << gloska;
        const int n = static_cast<int>(z.selectedZdania.size());
        ASSERT_GT(n, 0) << gloska;
        std::set<std::string> seen;
        for (int board = 0; board < n; ++board) {
            g.driver.Frames(26);
            const auto& r = *z.selectedZdania[z.zdaniaListRandomInt[board]];
            // Collects file names. n different names after n boards prove that no record came
            // twice and none was left out.
            seen.insert(r.file());
            EXPECT_EQ(g.TextOf("txtPlanszaNr"), std::to_string(board + 1) + " / " + std::to_string(n));
            EXPECT_EQ(g.Must("imgTxt").Get<eng::Image>()->sprite, r.GetTxtImage()) << r.file();
            const eng::Sprite pictures[] = {r.GetImage1(), r.GetImage2(), r.GetImage3(), r.GetImage4()};
            const float x[] = {r.xPozChange1, r.xPozChange2, r.xPozChange3, r.xPozChange4};
            int tiles = 0;
            for (int t = 0; t < 4; ++t) {
                eng::Object& tile = g.Must("btnImg" + std::to_string(t + 1));
                // An ASSERT, because the lines below go on to tap the tile, which makes sense only
                // if it is on screen exactly when it has a picture.
                ASSERT_EQ(tile.ActiveInHierarchy(), pictures[t] != nullptr) << r.file() << " tile " << t + 1;
                if (!pictures[t]) continue;
                ++tiles;
                EXPECT_EQ(tile.localPosition.x, x[t]);
                EXPECT_EQ(tile.localPosition.y, 0);
                // The tiles are tapped one after another without waiting for a flip to end. The 30
                // frames after the loop are enough for the last one, and so for all of them.
                g.Tap(&tile);
            }
            EXPECT_GE(tiles, 2) << r.file();
            g.driver.Frames(30);
            for (int t = 0; t < 4; ++t)
                if (pictures[t]) {
                    EXPECT_EQ(g.Must("btnImg" + std::to_string(t + 1)).Get<eng::Image>()->sprite, pictures[t])
                        << r.file() << " tile " << t + 1;
                }
            g.Tap("btnPlayTxt");
            ASSERT_TRUE(r.GetTxtClip()) << r.file();
            EXPECT_EQ(g.LastPlay(r.GetTxtClip()->path()), g.world.frame()) << r.file();
            if (board + 1 < n) g.Tap("btnRight");
        }
        EXPECT_EQ(static_cast<int>(seen.size()), n) << gloska;
        EXPECT_FALSE(g.Shown("btnRight"));
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(g.world.faults().empty()) << gloska << ": " << g.world.faults().front();
    }
}

// Two draws can match by chance, so a single equal pair proves nothing. Up to ten seeds are tried,
// and the loop stops at the first whose second visit differs.
TEST(ZdaniaOrder, APermutationDrawnAnewOnEachVisit) {
    bool differed = false;
    for (uint64_t seed = 1; seed <= 10 && !differed; ++seed) {
        test::GameRun g(BRUMELKA_CONTENT, seed);
        g.Open(kSz, "btnGameZdania");
        // Finds the controller on each call, since the screen is left and opened again between the
        // two. Sorting the order must give 0, 1, 2 and so on up to the last record, which rules
        // out gaps and repeats.
        auto order = [&] {
            auto& z = g.Controller<ZdaniaManager>();
            std::vector<int> sorted = z.zdaniaListRandomInt;
            std::sort(sorted.begin(), sorted.end());
            std::vector<int> all(z.selectedZdania.size());
            for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
            EXPECT_EQ(sorted, all);
            EXPECT_TRUE(z.zdaniaListInt.empty());
            return z.zdaniaListRandomInt;
        };
        // The lambda returns a copy, so this order can still be compared after its screen has been
        // left.
        std::vector<int> first = order();
        g.Tap("btnGloskaMainMenu");
        g.Tap("btnGameZdania");
        differed = order() != first;
    }
    EXPECT_TRUE(differed) << "ten seeds, two visits each, always the same order";
}

// Packs written for the case at hand.
class ZdaniaPack : public ::testing::Test {
  protected:
    // The content has to exist before the run, which is opened on its path. The 26 frames let the
    // first board finish its pop-in, so tests can tap at once.
    void Open(const std::vector<json>& records) {
        content = std::make_unique<ZdaniaContent>(kSz, records);
        g = std::make_unique<test::GameRun>(content->path(), 3);
        g->Open(kSz, "btnGameZdania");
        g->driver.Frames(26);
    }
    ZdaniaManager& z() { return g->Controller<ZdaniaManager>(); }
    bool Shown(const std::string& name) { return g->Shown(name); }
    // Declared before g and therefore destroyed after it, so the content outlives the run that was
    // opened on it.
    std::unique_ptr<ZdaniaContent> content;
    std::unique_ptr<test::GameRun> g;
};

const std::string kPic1 = "img/words/sz/mysz.png", kPic2 = "img/words/sz/szalik.png",
                  kSentence = "img/zdania/sz/1.png", kClip = "snd/zdania/sz/1.ogg";

TEST_F(ZdaniaPack, OneRecordHidesBothArrowsAndReadsOneOfOne) {
    Open({ZdaniaContent::Record({kPic1, kPic2, kPic1, kPic2}, {-1050, -350, 350, 1050}, kSentence, kClip)});
    EXPECT_EQ(g->TextOf("txtPlanszaNr"), "1 / 1");
    EXPECT_FALSE(Shown("btnLeft"));
    EXPECT_FALSE(Shown("btnRight"));
    for (int t = 1; t <= 4; ++t) EXPECT_TRUE(Shown("btnImg" + std::to_string(t))) << t;
    // The arrow is hidden, so the method is called directly. With one record, board 0 is also the
    // last and the number must stay.
    z().BtnRightClick();
    EXPECT_EQ(z().taskNr, 0);
    EXPECT_EQ(g->TextOf("txtPlanszaNr"), "1 / 1");
    EXPECT_TRUE(g->world.faults().empty());
}

TEST_F(ZdaniaPack, EmptyThirdAndFourthPicturesLeaveTwoTilesAtTheirPositions) {
    Open({ZdaniaContent::Record({kPic1, kPic2, nullptr, nullptr}, {-420, 515, 0, 0}, kSentence, kClip)});
    EXPECT_TRUE(Shown("btnImg1"));
    EXPECT_TRUE(Shown("btnImg2"));
    EXPECT_FALSE(Shown("btnImg3"));
    EXPECT_FALSE(Shown("btnImg4"));
    // The two x values are not mirror images, so tiles spaced evenly around the middle would fail
    // here.
    eng::Vec3 p1 = g->Must("btnImg1").localPosition, p2 = g->Must("btnImg2").localPosition;
    EXPECT_EQ(p1.x, -420);
    EXPECT_EQ(p2.x, 515);
    EXPECT_EQ(p1.y, 0);
    EXPECT_EQ(p1.z, 0);
    // The manager's own picture for the tile must be empty as well, not just the tile hidden.
    EXPECT_EQ(z().imgBtn3, nullptr);
    g->Tap("btnImg2");
    g->driver.Frames(30);
    EXPECT_EQ(g->Must("btnImg2").Get<eng::Image>()->sprite->path(), kPic2);
}

TEST_F(ZdaniaPack, NoPicturesAtAllShowTheSentenceAlone) {
    // Record 0 is the one without pictures. Drawn as {0, 1} it is already on screen. Drawn as {1,
    // 0} it takes one tap to the right, and the tiles of the other board must then disappear. That
    // other record leaves a gap at tile 2, between two pictures.
    Open({ZdaniaContent::Record({nullptr, nullptr, nullptr, nullptr}, {0, 0, 0, 0}, kSentence, kClip),
          ZdaniaContent::Record({kPic1, nullptr, kPic2, nullptr}, {-600, 0, 600, 0}, kSentence, kClip)});
    // Whichever the order, the board without pictures shows the sentence and no tile.
    if (z().zdaniaListRandomInt[0] != 0) g->Tap("btnRight");
    for (int t = 1; t <= 4; ++t) EXPECT_FALSE(Shown("btnImg" + std::to_string(t))) << t;
    EXPECT_TRUE(Shown("imgTxt"));
    EXPECT_EQ(g->Must("imgTxt").Get<eng::Image>()->sprite->path(), kSentence);
    g->Tap("imgTxt");
    EXPECT_EQ(g->LastPlay(kClip), g->world.frame());
    EXPECT_TRUE(g->world.faults().empty());
}

TEST_F(ZdaniaPack, ASentenceWithoutItsPictureShowsNoBlankCardAndStillPlays) {
    Open({ZdaniaContent::Record({kPic1, kPic2, nullptr, nullptr}, {-350, 350, 0, 0}, nullptr, kClip)});
    EXPECT_FALSE(Shown("imgTxt"));
    EXPECT_TRUE(Shown("btnImg1"));
    // The speaker depends on the clip alone, so it must work with the sentence hidden.
    g->Tap("btnPlayTxt");
    EXPECT_EQ(g->LastPlay(kClip), g->world.frame());
}

TEST_F(ZdaniaPack, AnEmptyPackShowsAnEmptyBoardAndSaysSoOnce) {
    Open({});
    // Adding one to the board number, as is done for a filled pack, would give 1 / 0 here.
    EXPECT_EQ(g->TextOf("txtPlanszaNr"), "0 / 0");
    EXPECT_FALSE(Shown("btnLeft"));
    EXPECT_FALSE(Shown("btnRight"));
    for (int t = 1; t <= 4; ++t) EXPECT_FALSE(Shown("btnImg" + std::to_string(t))) << t;
    EXPECT_FALSE(Shown("imgTxt")) << "no blank card";
    // Whatever is asked of it, the screen goes on and the fault is named once.
    z().BtnRightClick();
    z().BtnLeftClick();
    z().Btn_1_Click();
    g->Tap("btnPlayTxt");
    g->Tap("btnOpis");
    // Time for a fault reported on every frame to pile up in the list.
    g->driver.Frames(40);
    int faults = 0;
    for (const std::string& f : g->world.faults())
        faults += f.find("ZdaniaManager.zdania_8") != std::string::npos;
    EXPECT_EQ(faults, 1);
    // The one fault naming the pack must also be the only fault, so none of the calls above may
    // add another of its own.
    EXPECT_EQ(g->world.faults().size(), 1u) << g->world.faults().back();
    // An empty board must still let the child leave.
    g->Tap("btnGloskaMainMenu");
    EXPECT_EQ(g->world.sceneIndex(), 2);
}

}  // namespace
