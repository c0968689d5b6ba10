// The words game's test fixture: the real scene and default content played headless, with fixed seeds.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "BtnSlowoPrefab.h"
#include "Managers/GameManager.h"
#include "Managers/SlowaManager.h"
#include "TestSupport.h"

namespace slowa_test {

using brumelka::BtnSlowoPrefab;
using brumelka::SlowaManager;

inline const char* const kName = "snd/games/slowa_nazwa.ogg";
inline const char* const kTask = "snd/games/slowa_opis.ogg";
// By phoneme index, 0 to 12, the same number that Open takes.
inline const char* const kLetters[13] = {"Ś",  "Ź",  "Ć", "DŹ", "S",  "Z", "C",
                                         "DZ", "SZ", "Ż", "CZ", "DŻ", "R"};

// Nothing here works before Open, which makes the game. A test may call Open again; the old game
// goes with everything in it, so tiles and managers taken from it must not be used afterwards.
class Slowa : public ::testing::Test {
  protected:
    // The seed fixes the deal of the tiles, so a test that depends on an order gets the same one
    // on each run.
    void Open(int gloska, uint64_t seed = 3) {
        g = std::make_unique<test::GameRun>(BRUMELKA_CONTENT, seed);
        g->Open(gloska, "btnGameSlowa");
        openedAt = g->world.frame();
    }
    SlowaManager& slowa() { return g->Controller<SlowaManager>(); }
    // Plain pointers to the tiles now on the board. Showing a board again makes new tiles, so ask
    // again after it.
    std::vector<eng::Object*> tiles() {
        std::vector<eng::Object*> out;
        for (auto& t : slowa().respawnsBtnPrefab) out.push_back(t.get());
        return out;
    }
    static BtnSlowoPrefab* Of(eng::Object* t) { return t->Get<BtnSlowoPrefab>(); }
    static eng::Sprite Shows(eng::Object* t) { return t->Get<eng::Image>()->sprite; }
    // A tile is face down while its image is its own back, `imgKafelek`; once turned it shows
    // `imgBtn`.
    static bool FaceDown(eng::Object* t) { return Shows(t) == Of(t)->imgKafelek; }
    eng::Sprite Entry(int i) { return slowa().imgBtnMenu.at(i); }
    eng::Object& Menu(int j) { return g->Must("btnMenu" + std::to_string(j)); }
    // A board pops in over 25 frames; a tap lands where the tile is when the finger lifts.
    void Settle() { g->driver.Frames(26); }
    // Counts the faults that contain `part`, so a test can check that a message came exactly once.
    int Faults(const std::string& part) {
        int n = 0;
        for (auto& f : g->world.faults()) n += f.find(part) != std::string::npos;
        return n;
    }
    // A record of the first n word pictures of SZ (all boards), with the first `clips` recordings.
    std::shared_ptr<const brumelka::Slowa> Record(int n, int clips, const std::string& file) {
        nlohmann::json images = nlohmann::json::array(), sounds = nlohmann::json::array();
        for (auto& board : slowa().slowa_8)
            for (int i = 0; i < board->GetSlowaCount(); ++i) {
                // Picture and clip are taken at the same index, so they stay paired. The sizes are
                // checked before each push: Record(5, 4) yields five pictures and four clips, and
                // the fifth has no word.
                if (static_cast<int>(images.size()) < n) images.push_back(board->GetSlowaSprite(i)->path());
                if (static_cast<int>(sounds.size()) < clips) sounds.push_back(board->GetClip(i)->path());
            }
        // Reports a request for more pictures than the SZ boards have.
        EXPECT_EQ(static_cast<int>(images.size()), n);
        // `file` is the name under which the record appears in faults.
        return brumelka::Slowa::FromJson(
            {{"kind", "Slowa"}, {"slowaImage", images}, {"audioClipsSlowa", sounds}}, file, g->world.assets);
    }
    // The whole look of the menu: its panel and header shown, all six board panels and the board's
    // controls hidden.
    void ExpectMenu() {
        EXPECT_EQ(slowa().activePanel, 0);
        EXPECT_TRUE(g->Shown("panelMenu"));
        for (int k = 1; k <= 6; ++k) EXPECT_FALSE(g->Shown("panelSlowa" + std::to_string(k)));
        EXPECT_TRUE(g->Shown("btnGloskaMainMenu"));
        EXPECT_TRUE(g->Shown("txtGloskaName"));
        EXPECT_TRUE(g->Shown("txtGameName"));
        for (const char* hidden : {"btnSlowaMenu", "txtPanelName", "imgPlanszaNr", "panelPlanszaNr",
                                   "btnPlay", "btnLeft", "btnRight"})
            EXPECT_FALSE(g->Shown(hidden)) << hidden;
    }

    std::unique_ptr<test::GameRun> g;
    // The frame right after opening, from which the spoken clips are timed.
    uint64_t openedAt = 0;
};

}  // namespace slowa_test
