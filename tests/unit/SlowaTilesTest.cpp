// The words game's tiles: what a tap does, every board of every phoneme, the layout at every aspect, and
// leaving mid-flip.
#include <algorithm>
#include <map>
#include <set>

#include "SlowaFixture.h"

namespace slowa_test {

// Records the tile's height and face on each frame after one tap. It shrinks for 13 frames face
// down, then grows for 13 with the picture showing.
TEST_F(Slowa, AFirstTapPlaysTheWordAtOnceAndTurnsTheTileIn26Frames) {
    Open(8);
    g->Tap("btnMenu0");
    g->driver.Seconds(1);  // past the spoken name and task
    eng::Object* t = tiles()[2];
    size_t before = g->world.audio.log().size();
    g->Tap(t);
    const auto& log = g->world.audio.log();
    // Exactly one new sound, the word itself. The second waited above keeps the task from falling
    // into this count.
    ASSERT_EQ(log.size(), before + 1);
    EXPECT_EQ(log.back().clip, Of(t)->selectedClip->path());
    EXPECT_EQ(log.back().frame, g->world.frame()) << "in the frame of the tap";
    // Taken right after the tap, when the first step is already done, so `ys[0]` is 0.93 and not
    // 1.
    std::vector<float> ys{t->localScale.y};
    std::vector<bool> down{FaceDown(t)};
    for (int i = 0; i < 30; ++i) {
        g->driver.Frames(1);
        ys.push_back(t->localScale.y);
        down.push_back(FaceDown(t));
    }
    // From 0.93 at index 0 down to 0.09 at index 12, the back still showing.
    for (int i = 0; i < 13; ++i) {
        EXPECT_NEAR(ys[i], 1 - 0.07f * (i + 1), 1e-4) << i;
        EXPECT_TRUE(down[i]) << i;
    }
    // The picture appears with the first growing step: 0.16 at index 13, up to 1 at index 25.
    for (int i = 13; i < 26; ++i) {
        EXPECT_NEAR(ys[i], 0.09f + 0.07f * (i - 12), 1e-4) << i;
        EXPECT_FALSE(down[i]) << i;
    }
    EXPECT_EQ(Shows(t), Of(t)->imgBtn);
    // One sample at the tap and thirty after it give indices 0 to 30, so the last five have to
    // stay as they were.
    for (int i = 26; i < 31; ++i) EXPECT_EQ(ys[i], ys[25]) << "the flip ended with its last step";
    EXPECT_EQ(t->localScale.x, 1);
    EXPECT_EQ(t->localScale.z, 1) << "the words tile keeps its depth";
    EXPECT_EQ(g->world.audio.log().size(), before + 1);
}

TEST_F(Slowa, AFaceUpTileTurnsBackSilently) {
    Open(8);
    g->Tap("btnMenu0");
    Settle();
    eng::Object* t = tiles()[0];
    g->Tap(t);
    // More than the 26 frames of a turn, so the second tap meets a tile at rest and face up.
    g->driver.Frames(30);
    // Taken after the first tap, whose word is already in the log.
    size_t before = g->world.audio.log().size();
    g->Tap(t);
    g->driver.Frames(30);
    EXPECT_EQ(g->world.audio.log().size(), before);
    EXPECT_TRUE(FaceDown(t));
    EXPECT_TRUE(t->Get<eng::Button>()->Clickable());
}

TEST_F(Slowa, TwoTapsDuringTheShrinkPlayTheWordTwiceAndLeaveTheTileFaceDown) {
    Open(8);
    g->Tap("btnMenu0");
    Settle();
    eng::Object* t = tiles()[1];
    g->Tap(t);
    EXPECT_TRUE(t->Get<eng::Button>()->Clickable()) << "never locked";
    // Three frames into the 13 of the shrink, so the tile is still face down and the second tap
    // counts as another first one.
    g->driver.Frames(3);
    g->Tap(t);
    EXPECT_EQ(g->Plays(Of(t)->selectedClip->path()), 2);
    // The second tap starts its own flip beside the one still running.
    EXPECT_GE(g->world.runningSequences(), 2u);
    g->driver.Frames(40);
    // Two taps make two turns, which bring the tile back to its starting side.
    EXPECT_TRUE(FaceDown(t));
    EXPECT_EQ(g->Plays(Of(t)->selectedClip->path()), 2);
}

TEST_F(Slowa, APictureWithoutARecordingTurnsAndHandsTheSoundPlayerNoClip) {
    Open(8);
    // Five pictures with four clips: the picture at index 4 is the one without a word.
    auto five = Record(5, 4, "packs/test/Slowa_5_4.json");
    slowa().selectedSlowa[0] = five;
    slowa().SetPanel(1);
    Settle();
    ASSERT_EQ(tiles().size(), 5u);
    eng::Object* fifth = nullptr;
    // The deal is shuffled, so the tile is found by its picture and not by its place.
    for (auto* t : tiles())
        if (Of(t)->imgBtn == five->GetSlowaSprite(4)) fifth = t;
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(Of(fifth)->selectedClip, nullptr);
    g->Tap(fifth);
    // The tap still reaches the log, as an entry without a clip.
    EXPECT_FALSE(g->world.audio.log().back().clip.has_value());
    g->driver.Frames(30);
    EXPECT_EQ(Shows(fifth), five->GetSlowaSprite(4));
}

// Every board of every phoneme, reached and left as a child would: one tile per picture, each picture once
// with its own word; tapping every tile plays each word once and shows each picture.
TEST_F(Slowa, EveryBoardOfEveryPhonemeDealsEachWordOnceAndPlaysItOnce) {
    for (int gloska = 0; gloska < 13; ++gloska) {
        // A different seed for each phoneme, so the deals vary across the run but repeat from one
        // run to the next.
        Open(gloska, 11 + gloska);
        SCOPED_TRACE(kLetters[gloska]);
        // Both open their only board directly, so there is no menu button to tap and no board menu
        // to go back to.
        const bool direct = gloska == 7 || gloska == 11;
        ASSERT_GE(slowa().taskCount, 1);
        for (int k = 1; k <= slowa().taskCount; ++k) {
            if (!direct) g->Tap("btnMenu" + std::to_string(k - 1));
            SCOPED_TRACE("board " + std::to_string(k));
            ASSERT_EQ(slowa().activePanel, k);
            Settle();
            const auto& pack = *slowa().selectedSlowa[k - 1];
            ASSERT_EQ(static_cast<int>(tiles().size()), pack.GetSlowaCount());
            std::map<eng::SpriteAsset*, int> seen;
            for (auto* t : tiles()) {
                EXPECT_EQ(t->parent(), slowa().panels[k].get());
                EXPECT_TRUE(FaceDown(t));
                ++seen[Of(t)->imgBtn.get()];
            }
            for (int w = 0; w < pack.GetSlowaCount(); ++w) {
                // A picture that was not dealt reads as 0 from the map, so missing and doubled
                // pictures both fail here.
                EXPECT_EQ(seen[pack.GetSlowaSprite(w).get()], 1) << w;
                for (auto* t : tiles()) {
                    if (Of(t)->imgBtn == pack.GetSlowaSprite(w)) {
                        EXPECT_EQ(Of(t)->selectedClip, pack.GetClip(w));
                    }
                }
            }
            size_t before = g->world.audio.log().size();
            for (auto* t : tiles()) g->Tap(t);
            g->driver.Frames(30);
            // Multisets ignore the order of the tiles but keep repeats, so a word played twice is
            // noticed. "none" stands for a missing clip on both sides.
            std::multiset<std::string> heard, words;
            for (size_t i = before; i < g->world.audio.log().size(); ++i)
                heard.insert(g->world.audio.log()[i].clip.value_or("none"));
            for (int w = 0; w < pack.GetSlowaCount(); ++w)
                words.insert(pack.GetClip(w) ? pack.GetClip(w)->path() : "none");
            // The task or the game's name may be spoken while the tiles are tapped. Erasing by
            // value drops all their plays, which leaves the words.
            heard.erase(kTask);
            heard.erase(kName);
            EXPECT_EQ(heard, words);
            for (auto* t : tiles()) EXPECT_EQ(Shows(t), Of(t)->imgBtn);
            if (!direct) {
                g->Tap("btnSlowaMenu");
                ExpectMenu();
            }
        }
        // Reached from the menu for most phonemes and from the board itself for the direct two.
        g->Tap("btnGloskaMainMenu");
        g->driver.Frames(1);
        EXPECT_EQ(g->world.sceneIndex(), 2);
        EXPECT_TRUE(g->world.faults().empty()) << g->world.faults().front();
    }
}

// The layout at 4:3, 16:9 and 20:9, the canvas grown to the window: board tiles at least an eighth of its
// height, inside it, clear of each other and of every control; the menu buttons clear of each other and of
// the header.
struct Box {
    float l, b, r, t;
    // Strict comparisons: boxes that merely share an edge do not overlap, such as one ending at x
    // = 100 and one starting there.
    bool Overlaps(const Box& o) const { return l < o.r && o.l < r && b < o.t && o.b < t; }
};
// The position is taken as the centre, and half the scaled size goes to each side: a width of 200
// at scale 0.5 reaches 50 to the left and right. Rotation is not taken into account.
Box BoxOf(eng::Object& o) {
    eng::Vec3 p = o.WorldPosition();
    eng::Vec2 s = o.WorldScale();
    float w = o.size.x * s.x / 2, h = o.size.y * s.y / 2;
    return {p.x - w, p.y - h, p.x + w, p.y + h};
}

TEST_F(Slowa, TilesAreFingertipSizedAndClearOfEverythingAtEveryAspect) {
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1024, 768}, std::pair{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Open(8);
        // The window size is set after opening, so the layout has to be run again before anything
        // is measured.
        g->world.camera.screenW = w;
        g->world.camera.screenH = h;
        g->world.LayoutPass();
        const eng::Vec2 visible = g->world.camera.VisibleSize();
        const float minTile = visible.y / 8;
        // The canvas is centred on the origin, as the world positions are.
        const Box canvas{-visible.x / 2, -visible.y / 2, visible.x / 2, visible.y / 2};
        // An ordinary board of 8 and the fullest one the panel holds.
        for (int count : {8, slowa().maxButtonsCount}) {
            SCOPED_TRACE(count);
            // Index 1 is the second of three boards, which shows both arrows, so the tiles are
            // checked against all the controls.
            slowa().selectedSlowa[1] = Record(count, count, "packs/test/Slowa_n.json");
            slowa().SetPanel(2);
            // The tiles have to reach full size first; measured during the pop-in they would be
            // too small and hide overlaps.
            Settle();
            g->world.LayoutPass();
            std::vector<Box> boxes;
            for (auto* t : tiles()) boxes.push_back(BoxOf(*t));
            for (size_t i = 0; i < boxes.size(); ++i) {
                const Box& a = boxes[i];
                EXPECT_GE(a.t - a.b, minTile);
                EXPECT_GE(a.r - a.l, minTile);
                EXPECT_TRUE(a.l >= canvas.l && a.r <= canvas.r && a.b >= canvas.b && a.t <= canvas.t);
                // Starting at i + 1 compares each pair once and no tile with itself.
                for (size_t j = i + 1; j < boxes.size(); ++j)
                    EXPECT_FALSE(a.Overlaps(boxes[j])) << i << " " << j;
                for (const char* control :
                     {"btnSlowaMenu", "btnMainMenu", "txtPanelName", "imgPlanszaNr", "txtPlanszaNr",
                      "panelPlanszaNr", "btnLeft", "btnRight", "btnPlay"})
                    EXPECT_FALSE(a.Overlaps(BoxOf(g->Must(control)))) << i << " " << control;
            }
        }
        // Menus of three, six and two buttons, one for each arrangement.
        for (int gloska : {8, 12, 9}) {
            // Opening makes a new world with its own camera, so the window size is set again.
            // `minTile` and `canvas` still hold, as the window is the same.
            Open(gloska);
            g->world.camera.screenW = w;
            g->world.camera.screenH = h;
            g->world.LayoutPass();
            std::vector<Box> menu;
            for (int j = 0; j < slowa().taskCount; ++j) menu.push_back(BoxOf(Menu(j)));
            for (size_t i = 0; i < menu.size(); ++i) {
                const Box& a = menu[i];
                EXPECT_GE(a.t - a.b, minTile);
                EXPECT_TRUE(a.l >= canvas.l && a.r <= canvas.r && a.b >= canvas.b && a.t <= canvas.t);
                for (size_t j = i + 1; j < menu.size(); ++j) EXPECT_FALSE(a.Overlaps(menu[j]));
                for (const char* control :
                     {"btnGloskaMainMenu", "btnMainMenu", "txtGloskaName", "txtGameName"})
                    EXPECT_FALSE(a.Overlaps(BoxOf(g->Must(control)))) << gloska << " " << i << " " << control;
            }
        }
    }
}

// Leaving the screen while tiles flip and a board pops in ends every sequence with the scene.
TEST_F(Slowa, LeavingMidFlipIsClean) {
    Open(8);
    // The third board, so that there is a board to the left to go to while the tiles here are
    // still turning.
    g->Tap("btnMenu2");
    Settle();
    for (auto* t : tiles()) g->Tap(t);
    // Starts the pop-in of board two on top of the flips, and the next tap leaves before either
    // has ended.
    g->Tap("btnLeft");
    g->Tap("btnMainMenu");
    g->driver.Frames(2);
    EXPECT_EQ(g->world.sceneIndex(), 1);
    // No tile of either board outlives the scene.
    EXPECT_EQ(g->world.CountObjectsOfType<BtnSlowoPrefab>(), 0);
    EXPECT_TRUE(g->world.faults().empty());
}

}  // namespace slowa_test
