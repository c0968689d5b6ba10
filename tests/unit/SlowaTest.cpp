// The words game's menus and boards, played headless on the real scene and default content.
#include <algorithm>
#include <map>
#include <set>

#include "SlowaFixture.h"

namespace slowa_test {

// Per phoneme: the imgBtnMenu entries its menu buttons show and where the buttons stand.
struct MenuCase {
    int gloska;
    std::vector<int> entries;
    // Position x, y of each button, in the same order as `entries`.
    std::vector<std::pair<float, float>> at;
};
const std::vector<std::pair<float, float>> kThree = {{-1261, 231}, {-15, 231}, {1246, 231}};
const std::vector<std::pair<float, float>> kTwo = {{-650, 231}, {650, 231}};
// Phonemes 7 and 11 are left out because they open a board directly and have no menu of their own.
const MenuCase kMenus[] = {
    {0, {13, 14, 15}, kThree},
    {1, {8, 9}, kTwo},
    {2, {10, 11, 12}, kThree},
    {3, {16, 17}, kTwo},
    {4, {23, 24, 25}, kThree},
    {5, {18, 19}, kTwo},
    {6, {20, 21, 22}, kThree},
    {8, {0, 1, 2}, kThree},
    {9, {3, 4}, kTwo},
    {10, {5, 6, 7}, kThree},
    {12,
     {26, 27, 28, 29, 30, 31},
     {{-996, 532}, {-14, 532}, {968, 532}, {-996, -360}, {-14, -360}, {968, -360}}},
};

// Opens each phoneme of the table and checks the six possible menu buttons in turn: which are
// shown, with which picture and at which place.
TEST_F(Slowa, EachPhonemeMenuShowsItsPicturesWhereThePhonemeSaysOneButtonABoard) {
    for (const MenuCase& c : kMenus) {
        Open(c.gloska);
        SCOPED_TRACE(kLetters[c.gloska]);
        EXPECT_EQ(g->world.sceneIndex(), 4);
        ExpectMenu();
        EXPECT_EQ(g->TextOf("txtGloskaName"), std::string("Głoska ") + kLetters[c.gloska]);
        // Stops here on a mismatch, since the loop below indexes the table by button.
        ASSERT_EQ(slowa().taskCount, static_cast<int>(c.entries.size())) << "one board per menu button";
        for (int j = 0; j < 6; ++j) {
            EXPECT_EQ(g->Shown("btnMenu" + std::to_string(j)), j < slowa().taskCount) << j;
            // The table has no row for a hidden button.
            if (j >= slowa().taskCount) continue;
            EXPECT_EQ(Menu(j).Get<eng::Image>()->sprite, Entry(c.entries[j])) << j;
            EXPECT_EQ(Menu(j).localPosition.x, c.at[j].first) << j;
            EXPECT_EQ(Menu(j).localPosition.y, c.at[j].second) << j;
            EXPECT_EQ(Menu(j).localPosition.z, 0);
        }
        // Only the six-button menu resizes its buttons, every one of them.
        for (int j = 0; j < 6; ++j) {
            eng::Vec2 size = Menu(j).size;
            if (c.gloska == 12)
                EXPECT_TRUE(size.x == 700 && size.y == 710) << j;
            else
                EXPECT_FALSE(size.x == 700 && size.y == 710) << j;
        }
        EXPECT_EQ(Faults("slowa"), 0);
    }
}

TEST_F(Slowa, TheMenuSpeaksTheGameNameHalfASecondLaterEachTimeItShows) {
    Open(8);
    g->driver.Seconds(1);
    EXPECT_EQ(g->LastPlay(kName), openedAt + 30);
    EXPECT_EQ(g->Plays(kTask), 0) << "the task waits for a board";
    g->Tap("btnMenu0");
    Settle();
    g->Tap("btnSlowaMenu");
    // The menu is back in the frame of this tap, so its name is due 30 frames from here.
    uint64_t back = g->world.frame();
    ExpectMenu();
    g->driver.Seconds(1);
    EXPECT_EQ(g->Plays(kName), 2);
    EXPECT_EQ(g->LastPlay(kName), back + 30);
}

// These two phonemes have a single board, so the menu step is skipped: "1 / 1" with no arrows, and
// the button back leads to the phoneme menu instead of the board menu.
TEST_F(Slowa, DzAndDzhOpenBoardOneWithTheWayBackToThePhonemeMenu) {
    for (int gloska : {7, 11}) {
        Open(gloska);
        SCOPED_TRACE(kLetters[gloska]);
        EXPECT_EQ(slowa().activePanel, 1);
        EXPECT_EQ(g->TextOf("txtPanelName"), std::string("GŁOSKA ") + kLetters[gloska] + " W NAGŁOSIE");
        EXPECT_TRUE(g->Shown("panelSlowa1"));
        EXPECT_FALSE(g->Shown("panelMenu"));
        EXPECT_TRUE(g->Shown("btnGloskaMainMenu"));
        EXPECT_FALSE(g->Shown("btnSlowaMenu"));
        EXPECT_FALSE(g->Shown("txtGloskaName"));
        EXPECT_EQ(g->TextOf("txtPlanszaNr"), "1 / 1");
        EXPECT_FALSE(g->Shown("btnLeft"));
        EXPECT_FALSE(g->Shown("btnRight"));
        EXPECT_TRUE(g->Shown("btnPlay"));
        EXPECT_EQ(tiles().size(), static_cast<size_t>(slowa().selectedSlowa[0]->GetSlowaCount()));
        g->driver.Seconds(3);
        EXPECT_EQ(g->LastPlay(kTask), openedAt + 30);
        // The menu was not shown, so its name is not spoken; the task takes its place at 30
        // frames.
        EXPECT_EQ(g->Plays(kName), 0);
        g->Tap("btnGloskaMainMenu");
        // The scene changes when the next frame runs, not within the tap.
        g->driver.Frames(1);
        EXPECT_EQ(g->world.sceneIndex(), 2);
    }
}

TEST_F(Slowa, BoardTwoOfThreeHasItsTitleNumberAndBothArrows) {
    Open(8);
    g->Tap("btnMenu1");
    EXPECT_EQ(slowa().activePanel, 2);
    // `taskNr` counts from 0 and the panels from 1, so the second button gives panel 2, index 1
    // and the label "2 / 3".
    EXPECT_EQ(slowa().taskNr, 1);
    EXPECT_EQ(g->TextOf("txtPanelName"), "GŁOSKA SZ W ŚRÓDGLOSIE");
    EXPECT_EQ(g->TextOf("txtPlanszaNr"), "2 / 3");
    for (const char* shown :
         {"btnLeft", "btnRight", "btnSlowaMenu", "btnPlay", "panelPlanszaNr", "imgPlanszaNr", "panelSlowa2"})
        EXPECT_TRUE(g->Shown(shown)) << shown;
    for (const char* hidden :
         {"btnGloskaMainMenu", "panelMenu", "panelSlowa1", "panelSlowa3", "txtGloskaName"})
        EXPECT_FALSE(g->Shown(hidden)) << hidden;
    EXPECT_EQ(g->Must("imgPlanszaNr").Get<eng::Image>()->sprite,
              g->Controller<brumelka::GameManager>().imgPlanszaTlo);

    // Counted here so that clicks from opening the board do not matter. One tap left and two right
    // add three.
    int clicks = g->Plays("snd/click.ogg");
    g->Tap("btnLeft");
    EXPECT_EQ(g->Plays("snd/click.ogg"), clicks + 1);
    EXPECT_EQ(g->TextOf("txtPanelName"), "GŁOSKA SZ W NAGŁOSIE");
    EXPECT_EQ(g->TextOf("txtPlanszaNr"), "1 / 3");
    EXPECT_FALSE(g->Shown("btnLeft"));
    EXPECT_TRUE(g->Shown("btnRight"));
    g->Tap("btnRight");
    g->Tap("btnRight");
    EXPECT_EQ(g->Plays("snd/click.ogg"), clicks + 3);
    EXPECT_EQ(g->TextOf("txtPanelName"), "GŁOSKA SZ W WYGŁOSIE");
    EXPECT_EQ(g->TextOf("txtPlanszaNr"), "3 / 3");
    EXPECT_TRUE(g->Shown("btnLeft"));
    EXPECT_FALSE(g->Shown("btnRight"));
    EXPECT_TRUE(g->Shown("panelSlowa3"));
    // The speaker replays the task.
    g->driver.Seconds(1);
    int told = g->Plays(kTask);
    g->Tap("btnPlay");
    EXPECT_EQ(g->Plays(kTask), told + 1);
    EXPECT_EQ(g->LastPlay(kTask), g->world.frame());
}

TEST_F(Slowa, RHasSixBoardsAndTheLastFourEndTheWord) {
    Open(12);
    // By board: the start of the word, the middle, and four times the end.
    const char* suffixes[6] = {" W NAGŁOSIE", " W ŚRÓDGLOSIE", " W WYGŁOSIE",
                               " W WYGŁOSIE", " W WYGŁOSIE",   " W WYGŁOSIE"};
    for (int j = 0; j < 6; ++j) {
        g->Tap("btnMenu" + std::to_string(j));
        EXPECT_EQ(g->TextOf("txtPanelName"), std::string("GŁOSKA R") + suffixes[j]) << j;
        EXPECT_EQ(g->TextOf("txtPlanszaNr"), std::to_string(j + 1) + " / 6");
        EXPECT_EQ(g->Shown("btnRight"), j < 5);
        // Back to the menu, since the next round taps a menu button again.
        g->Tap("btnSlowaMenu");
    }
}

TEST_F(Slowa, ABoardShownAgainIsDealtAfreshFaceDownAndTheTaskIsNotSpokenAgain) {
    Open(8);
    g->Tap("btnMenu0");
    uint64_t boardAt = g->world.frame();
    Settle();
    auto first = tiles();
    // The pictures in tile order stand for the deal, to be compared with the one of the second
    // showing.
    std::vector<eng::Sprite> order;
    for (auto* t : first) order.push_back(Of(t)->imgBtn);
    g->driver.Seconds(1);  // the task is spoken first: a word tapped under it would drop it
    g->Tap(first[0]);
    g->driver.Frames(30);
    EXPECT_FALSE(FaceDown(first[0]));
    g->Tap("btnSlowaMenu");
    g->driver.Seconds(1);
    g->Tap("btnMenu0");
    auto again = tiles();
    // The permutation check further down reads `order.size()` entries, so the sizes have to agree
    // first.
    ASSERT_EQ(again.size(), first.size());
    std::vector<eng::Sprite> reorder;
    for (auto* t : again) {
        EXPECT_TRUE(FaceDown(t));
        // Only the addresses are compared; the earlier tiles may be gone by now and must not be
        // read.
        EXPECT_EQ(std::count(first.begin(), first.end(), t), 0) << "a tile of the earlier showing";
        reorder.push_back(Of(t)->imgBtn);
    }
    // Rests on the seed: another seed could by chance deal the same order twice.
    EXPECT_NE(reorder, order) << "the same order (seed 3 draws a new one)";
    EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), reorder.begin()));
    g->driver.Frames(1);
    for (auto* t : again) EXPECT_FALSE(t->PendingDestroy());
    // After one frame the earlier tiles have left the world too, so the count is that of the new
    // board alone.
    EXPECT_EQ(g->world.CountObjectsOfType<BtnSlowoPrefab>(), static_cast<int>(again.size()));
    g->driver.Seconds(2);
    // Both showings are over 30 frames old by now, so a second task would have been heard.
    EXPECT_EQ(g->Plays(kTask), 1);
    EXPECT_EQ(g->LastPlay(kTask), boardAt + 30);
}

TEST_F(Slowa, SetPanelOutsideTheBoardsOfThePackShowsTheMenu) {
    Open(8);
    // This pack has three boards, so 4 is the first number past its end although the screen has
    // panels up to 6.
    for (int number : {0, 7, -1, 4, 100}) {
        // Goes to a real board first, so that each number is tried from a board and `taskNr` is
        // known to be 1.
        slowa().SetPanel(2);
        slowa().SetPanel(number);
        SCOPED_TRACE(number);
        ExpectMenu();
        EXPECT_EQ(slowa().taskNr, 1) << "the board index stays";
    }
    EXPECT_TRUE(g->world.faults().empty());
}

TEST_F(Slowa, ABoardWithMorePicturesThanThePanelHoldsShowsADrawOfThemAndSaysSoOnce) {
    Open(8);
    ASSERT_EQ(slowa().maxButtonsCount, 12);
    // Two pictures more than the 12 places, so each deal has to leave two out.
    auto big = Record(14, 14, "packs/test/Slowa_14.json");
    slowa().selectedSlowa[0] = big;
    // Shown twice to see that the fault is reported once and not with each showing.
    for (int i = 0; i < 2; ++i) {
        slowa().SetPanel(1);
        std::set<eng::SpriteAsset*> faces;
        for (auto* t : tiles()) faces.insert(Of(t)->imgBtn.get());
        EXPECT_EQ(tiles().size(), 12u);
        // A set drops repeats, so 12 faces mean 12 different pictures.
        EXPECT_EQ(faces.size(), 12u);
        EXPECT_EQ(slowa().buttonsCount, 12);
        EXPECT_TRUE(slowa().buttons.empty());
    }
    EXPECT_EQ(Faults("packs/test/Slowa_14.json: slowaImage: 14 pictures"), 1);
}

TEST_F(Slowa, AnEmptyPackLeavesAnEmptyMenuWithTheWayBackAndSaysSoOnce) {
    // One phoneme that has a menu and one that goes straight to its board. With no boards, both
    // are expected to end on the menu.
    for (int gloska : {8, 7}) {
        Open(gloska);
        SCOPED_TRACE(kLetters[gloska]);
        auto& m = slowa();
        (gloska == 8 ? m.slowa_8 : m.slowa_7).clear();
        // Start reads the pack again after it was emptied. The second call is there for the fault,
        // which has to come once.
        m.Start();
        m.Start();
        EXPECT_EQ(m.taskCount, 0);
        ExpectMenu();
        for (int j = 0; j < 6; ++j) EXPECT_FALSE(g->Shown("btnMenu" + std::to_string(j)));
        EXPECT_EQ(Faults("SlowaManager.slowa_" + std::to_string(gloska) + ": no boards"), 1);
        g->driver.Seconds(1);
        // At least one, because Start has run several times and how often the name is heard is not
        // what is checked here.
        EXPECT_GE(g->Plays(kName), 1);
        g->Tap("btnGloskaMainMenu");
        g->driver.Frames(1);
        EXPECT_EQ(g->world.sceneIndex(), 2);
    }
}

TEST_F(Slowa, APackOfMoreThanSixBoardsOffersTheFirstSix) {
    Open(12);
    auto& m = slowa();
    // The pack has six boards of its own, so two more make the eight named in the fault.
    m.slowa_12.push_back(m.slowa_12[0]);
    m.slowa_12.push_back(m.slowa_12[1]);
    m.Start();
    EXPECT_EQ(m.taskCount, 6);
    EXPECT_EQ(Faults("SlowaManager.slowa_12: 8 boards, the screen shows the first 6"), 1);
    for (int j = 0; j < 6; ++j) EXPECT_TRUE(g->Shown("btnMenu" + std::to_string(j)));
    g->Tap("btnMenu5");
    // The last board on offer counts as the end: the total is 6, not 8, and there is no arrow on
    // to a seventh.
    EXPECT_EQ(g->TextOf("txtPlanszaNr"), "6 / 6");
    EXPECT_FALSE(g->Shown("btnRight"));
}

// Back to the board menu (its name due in 0.5 s), into a board and onto a tile at once: the child hears the
// tile's word whole, and the menu's name, due for a screen part no longer shown, never comes.
TEST_F(Slowa, AWordTappedRightAfterTheMenuIsHeardWholeAndTheMenuNameIsDropped) {
    Open(8);
    g->Tap("btnMenu0");
    g->driver.Seconds(2);  // the task has been spoken
    // Counted after the first menu and its task are over, so any later play of the name belongs to
    // the second menu.
    const int names = g->Plays(kName);
    g->Tap("btnSlowaMenu");
    g->Tap("btnMenu0");
    // Without Settle, so the tile is tapped while the board is still popping in.
    auto shown = tiles();
    ASSERT_FALSE(shown.empty());
    g->Tap(shown[0]);
    const std::string word = Of(shown[0])->selectedClip->path();
    // Long enough for the word to end and for the name, due after half a second, to have come.
    g->driver.Seconds(3);
    EXPECT_EQ(g->PlayedWhole(word), "");
    EXPECT_EQ(g->Plays(kName), names) << "the menu's name came after the menu had gone";
}

}  // namespace slowa_test
