/*
 * Runs a board of paired tiles. SetPanel deals: it checks that the pack has enough pictures,
 * resets the counters and has CreateMemoPanel pick pictures, double them, shuffle them and make
 * the tiles. Taps come back through OnTileClicked, which keeps the current attempt in first_ and
 * second_, and SetPuzzleMatchTxt turns the last pair into a win. Giving up locks the tiles and
 * deals the same board size again after a delay. The clock starts with the first tap and stands
 * still during a pause.
 */
#include "Managers/MemoManager.h"
#include "ContentRecords/Gloski.h"

#include "BtnMemoPrefab.h"
#include "Format.h"
#include "Managers/GameManager.h"
#include "TileFlip.h"

namespace brumelka {

namespace {
// The position in this table is the phoneme number, so the entries have to stay in numeric order.
const BoardManager::PackTable<MemoManager, MemoManager::MemoRef> kMemoPacks = {
    &MemoManager::memo_0, &MemoManager::memo_1, &MemoManager::memo_2,  &MemoManager::memo_3,
    &MemoManager::memo_4, &MemoManager::memo_5, &MemoManager::memo_6,  &MemoManager::memo_7,
    &MemoManager::memo_8, &MemoManager::memo_9, &MemoManager::memo_10, &MemoManager::memo_11,
    &MemoManager::memo_12};
}  // namespace

void MemoManager::Register() {
    eng::ClassDef<MemoManager> def;
    RegisterShared(def);
    RegisterPacks(def, kMemoPacks);
    def.field("memoClip", &MemoManager::memoClip)
        .field("btnPrefab", &MemoManager::btnPrefab, eng::Required{})
        .field("panels", &MemoManager::panels, eng::AtLeast{4})
        .field("btnPanelSizes", &MemoManager::btnPanelSizes)
        .field("txtPuzzleMatch", &MemoManager::txtPuzzleMatch)
        .field("txtTime", &MemoManager::txtTime)
        .field("txtBrawo", &MemoManager::txtBrawo)
        .field("txtPause", &MemoManager::txtPause)
        .method("SetPanel", &MemoManager::SetPanel)
        .method("TxtTimeOnOff", &MemoManager::TxtTimeOnOff)
        .method("LostGame", &MemoManager::LostGame)
        .method("WinGame", &MemoManager::WinGame);
}

std::string MemoManager::DifferentPictures(int pictures, int tiles) {
    return std::to_string(pictures) + " different picture" + (pictures == 1 ? "" : "s") + ", at least " +
           std::to_string(tiles / 2) + " needed for a board of " + std::to_string(tiles) + " tiles";
}

void MemoManager::SelectMemoByGloska(int gloska) {
    SelectPack(*this, gloska, kMemoPacks, selectedMemo);
}

void MemoManager::Start() {
    Prologue();
    timeStart = 0;
    if (txtTime) txtTime->object()->SetActive(false);
    SetPaused(false);
    if (txtPause) txtPause->object()->SetActive(false);
    // Both this and SetPanel read selectedMemo, so the pack has to be chosen by this point.
    ShowBoardSizes();
    SetPanel(0);
    StartSpokenClips();
}

void MemoManager::ShowBoardSizes() {
    // Without a pack the count is 0, which leaves only the first button. With 13 different
    // pictures the boards of 16 and 24 tiles, needing 8 and 12, are offered, and the one of 30,
    // needing 15, is hidden.
    const int pictures = selectedMemo ? static_cast<int>(selectedMemo->DistinctIkons().size()) : 0;
    for (size_t i = 0; i < btnPanelSizes.size(); ++i) {
        int panel = 0, tiles = 0;
        BoardSize(static_cast<int>(i), panel, tiles);
        // The smallest board is always offered: a pack too small even for it is a fault, said when dealt.
        if (btnPanelSizes[i]) btnPanelSizes[i]->object()->SetActive(i == 0 || pictures >= tiles / 2);
    }
}

// Tile counts have to be even, since half of each is the number of pairs.
void MemoManager::BoardSize(int number, int& panel, int& tiles) {
    switch (number) {
        case 1:
            panel = 1, tiles = 16;
            break;
        case 2:
            panel = 2, tiles = 24;
            break;
        case 3:
            panel = 3, tiles = 30;
            break;
        default:
            panel = 0, tiles = 8;
            break;
    }
}

// Both faults are thrown before any member changes, so a further check belongs above the resets as
// well.
void MemoManager::SetPanel(int number) {
    int panel = 0, tiles = 0;
    BoardSize(number, panel, tiles);
    // A pack too small for this board deals nothing and leaves the board that is on screen.
    // Different pictures only: empty entries and repeats would make tiles that match any other.
    int pictures = selectedMemo ? static_cast<int>(selectedMemo->DistinctIkons().size()) : 0;
    if (pictures < tiles / 2) {
        std::string file = selectedMemo ? selectedMemo->file() : world().currentSceneFile();
        throw eng::ContentFault(file, selectedMemo ? "ikons" : "memo_" + std::to_string(selectedGloska),
                                DifferentPictures(pictures, tiles));
    }
    // Only the upper bound needs testing, because BoardSize gives panels 0 to 3.
    if (panel >= static_cast<int>(panels.size()) || !panels[panel])
        throw eng::ContentFault(world().currentSceneFile(),
                                "MemoManager.panels[" + std::to_string(panel) + "]", "no panel");
    // The board the child picks wins over a deal still pending from a give-up.
    pendingDeal_.Stop();
    boardLost = false;
    timeCurrent = timeStart;
    machPair = 0;
    // The clock stays at its start value until the first tap sets this again.
    gamePlay = false;
    WriteClock();
    if (txtBrawo) txtBrawo->object()->SetActive(false);
    // A new board is meant to be played: it ends a pause, which would otherwise lock its tiles for good.
    SetPaused(false);
    if (txtPause) txtPause->object()->SetActive(false);
    // Keeps the board number, not the panel index, because LostGame hands it back to SetPanel.
    currentPanel = number;
    for (size_t i = 0; i < panels.size() && i < 4; ++i)
        if (panels[i]) panels[i]->SetActive(static_cast<int>(i) == panel);
    // Has to be set before CreateMemoPanel, which compares the pair count with half of this. Left
    // at its initial 0, a fresh board with 0 pairs would count as won.
    elementNumber = tiles;
    CreateMemoPanel(panel, tiles);
    StartCoroutine(PanelMemoReScale(panel));
}

void MemoManager::CreateMemoPanel(int panelNumber, int elements) {
    // A tile template the scene does not give was a fault as the scene loaded: the board stays empty.
    if (!btnPrefab) return;
    SetPlanszaNrTxt();
    SetPuzzleMatchTxt(machPair);
    for (eng::Object* tile : respawnsBtnPrefab) world().Destroy(tile);
    respawnsBtnPrefab.clear();
    ikons.clear();
    choseIkons.clear();
    // The tiles of the old board are gone, so an attempt begun on it must not carry over into the
    // new one.
    first_ = second_ = nullptr;
    firstFace_ = nullptr;
    wrongPair_ = false;
    ikons = selectedMemo->DistinctIkons();
    // Half as many different pictures as tiles are drawn and each is entered twice: for 8 tiles, 4
    // pictures give 8 entries.
    if (elements > 1)
        for (int i : DrawWithoutRepeats(world(), ikons, elements / 2)) {
            choseIkons.push_back(i);
            choseIkons.push_back(i);
        }
    // This draw takes every entry of the doubled list, so it serves as the shuffle.
    for (int face : DrawWithoutRepeats(world(), choseIkons, elements)) {
        eng::Object* tile = world().Instantiate(btnPrefab, panels.at(panelNumber));
        auto* behaviour = tile->Get<BtnMemoPrefab>();
        if (!behaviour) {
            // The tile is not yet in respawnsBtnPrefab, so no later deal would remove it; it has
            // to go before the throw.
            world().Destroy(tile);
            throw eng::ContentFault(world().currentSceneFile(), "MemoManager.btnPrefab",
                                    "the tile has no BtnMemoPrefab");
        }
        behaviour->memo_ikona = selectedMemo->GetIkon(face);
        behaviour->clicked.Handle(this, &MemoManager::OnTileClicked);
        behaviour->turnedBack.Handle(this, &MemoManager::OnTileTurnedBack);
        respawnsBtnPrefab.push_back(tile);
    }
}

// Does more than write the text: reaching the full count, 15 for a board of 30, starts the win. A
// caller must therefore have its own state settled first.
void MemoManager::SetPuzzleMatchTxt(int matchPair) {
    if (txtPuzzleMatch)
        txtPuzzleMatch->SetText("Odkryto " + std::to_string(matchPair) + " z " +
                                std::to_string(elementNumber / 2) + " par");
    if (matchPair == elementNumber / 2) WinGame();
}

void MemoManager::WinGame() {
    gamePlay = false;
    gameManager->PlaySound(sound::Win);
    Cheer();
    StartCoroutine(waitBrawo());
}

void MemoManager::Update(float) {
    if (gamePlay && !timePause) CountDownTime();
}

void MemoManager::CountDownTime() {
    // Time is added only on frames that pass the test in Update, so a pause is left out of the
    // total.
    timeCurrent += world().lastDeltaTime();
    WriteClock();
}

void MemoManager::WriteClock() {
    if (txtTime) txtTime->SetText(eng::FormatF2(timeCurrent));
}

void MemoManager::TxtTimeOnOff() {
    if (!txtTime) return;
    eng::Object* clock = txtTime->object();
    // A visible clock during play acts as the pause switch. In the other cases the tap shows or
    // hides it: a hidden clock appears, and a visible one disappears while no play is running.
    if (clock->activeSelf() && gamePlay) {
        SetPaused(!timePause);
        if (txtPause) txtPause->object()->SetActive(timePause);
    } else {
        clock->SetActive(!clock->activeSelf());
    }
}

void MemoManager::SetPaused(bool paused) {
    timePause = paused;
    for (eng::Object* tile : respawnsBtnPrefab)
        if (auto* t = tile ? tile->Get<BtnMemoPrefab>() : nullptr) t->paused = paused;
}

void MemoManager::OnTileClicked(BtnMemoPrefab& tile) {
    if (boardLost) return;
    // Set at the top because the last pair clears it again through WinGame further down.
    gamePlay = true;
    // A wrong pair still on its way back: this tap begins a new attempt.
    if (wrongPair_) {
        // Only the references are dropped here. The two tiles go on turning back by themselves,
        // and OnTileTurnedBack frees them.
        first_ = second_ = nullptr;
        wrongPair_ = false;
    }
    if (!first_) {
        tile.Open();
        firstFace_ = tile.memo_ikona;
        first_ = &tile;
        return;
    }
    if (second_) return;
    tile.Open();
    second_ = &tile;
    // Both tiles of a pair got their sprite from the same picture number, so comparing sprites is
    // enough.
    if (firstFace_ == tile.memo_ikona) {
        if (gameManager) gameManager->PlaySound(sound::Match);
        Cheer();
        // Matched tiles are never told to turn back, so nothing enables them again and they stay
        // open for the rest of the board.
        for (BtnMemoPrefab* t : {first_.get(), second_.get()})
            if (t && t->btn) t->btn->enabled = false;
        first_ = second_ = nullptr;
        machPair += 1;
        SetPuzzleMatchTxt(machPair);
    } else {
        wrongPair_ = true;
        for (BtnMemoPrefab* t : {first_.get(), second_.get()})
            if (t) t->TurnBackLater();
    }
}

void MemoManager::OnTileTurnedBack(BtnMemoPrefab& tile) {
    // A given-up board stays locked until the next one is dealt.
    if (!boardLost && tile.btn) tile.btn->enabled = true;
}

void MemoManager::LostGame() {
    gamePlay = false;
    boardLost = true;
    for (eng::Object* tile : respawnsBtnPrefab)
        if (auto* b = tile ? tile->Get<eng::Button>() : nullptr) b->enabled = false;
    gameManager->PlaySound(sound::Fail);
    // The deal is kept in pendingDeal_ so that SetPanel can stop it when another board is chosen
    // during the wait.
    RestartCoroutine(pendingDeal_, waitChangePanel(currentPanel));
}

eng::Task MemoManager::waitChangePanel(int panel) {
    co_await eng::Wait{1.6};
    SetPanel(panel);
}

eng::Task MemoManager::waitBrawo() {
    if (!txtBrawo) co_return;
    txtBrawo->object()->SetActive(true);
    // Tied to the text object's life, so the animation does not outlive what it moves.
    StartCoroutine(PopBrawo(txtBrawo->object()), {txtBrawo->object()->Life()});
    co_await eng::Wait{1.5};
    txtBrawo->object()->SetActive(false);
}

eng::Task MemoManager::PanelMemoReScale(int panelNr) {
    // Not a coroutine itself: the panel is looked up at once, and the task from ReScale is passed
    // on.
    return ReScale(panels.at(panelNr));
}

}  // namespace brumelka
