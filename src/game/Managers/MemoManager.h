#pragma once
#include <memory>
#include <vector>

#include "ContentRecords/Memo.h"
#include "Managers/BoardManager.h"
#include "World.h"

namespace brumelka {

class BtnMemoPrefab;

// The memory game: boards of 8, 16, 24 or 30 face-down tiles, the pair count, the clock and the give-up.
class MemoManager : public BoardManager {
  public:
    ENG_CLASS_NAME(MemoManager)
    static void Register();
    void Start() override;
    void Update(float dt) override;
    // Only a clock on screen needs frames: a hidden one catches up with the time slept on the next frame.
    bool NeedsFrames() const override {
        return gamePlay && !timePause && txtTime && txtTime->object()->ActiveInHierarchy();
    }

    using MemoRef = std::shared_ptr<const Memo>;
    MemoRef memo_0, memo_1, memo_2, memo_3, memo_4, memo_5, memo_6, memo_7, memo_8, memo_9, memo_10, memo_11,
        memo_12;
    MemoRef selectedMemo;
    eng::Clip memoClip;
    eng::TemplateRef btnPrefab;
    std::vector<eng::Ref<eng::Object>> panels;
    // The board-size buttons (8, 16, 24, 30 cards): a size the phoneme's pack cannot fill with different
    // pictures is not offered, rather than padded with pictures a child would name wrong.
    std::vector<eng::Ref<eng::Button>> btnPanelSizes;
    void ShowBoardSizes();
    eng::Ref<eng::Text> txtPuzzleMatch;
    eng::Ref<eng::Text> txtTime;
    eng::Ref<eng::Text> txtBrawo;
    eng::Ref<eng::Text> txtPause;
    std::vector<int> ikons;
    std::vector<int> choseIkons;
    std::vector<eng::Ref<eng::Object>> respawnsBtnPrefab;
    int elementNumber = 0;
    int machPair = 0;
    float timeStart = 0;
    float timeCurrent = 0;
    bool gamePlay = false;
    int currentPanel = 0;
    bool timePause = false;
    // Given up: no tile of this board takes a tap until the next board is dealt.
    bool boardLost = false;

    void SetPanel(int number);
    // "3 different pictures, at least 4 needed for a board of 8 tiles": the game and the content check say it
    // alike.
    static std::string DifferentPictures(int pictures, int tiles);
    void SetPuzzleMatchTxt(int matchPair);
    void CountDownTime();
    void TxtTimeOnOff();
    void WinGame();
    void LostGame();

    // The panel and tile count of a board number: 1, 2, 3 the larger boards, anything else the 8-tile one.
    static void BoardSize(int number, int& panel, int& tiles);

    // The attempt in progress: the tile opened first, while its pair is not yet tapped; whether a wrong
    // pair is on its way back (the next tap begins a new attempt).
    const BtnMemoPrefab* FirstOpen() const { return first_.get(); }
    bool WrongPairShown() const { return wrongPair_; }

  protected:
    void SelectPackByGloska(int gloska) override { SelectMemoByGloska(gloska); }
    eng::Clip NameClip() const override { return memoClip; }
    std::string BoardNumberText() const override { return std::to_string(elementNumber); }

  private:
    void SelectMemoByGloska(int gloska);
    void CreateMemoPanel(int panelNumber, int elements);
    eng::Task waitChangePanel(int panel);
    eng::Task waitBrawo();
    eng::Task PanelMemoReScale(int panelNr);
    void WriteClock();
    // The clock paused or going on, and the tiles locked with it.
    void SetPaused(bool paused);
    void OnTileClicked(BtnMemoPrefab& tile);
    void OnTileTurnedBack(BtnMemoPrefab& tile);
    eng::Ref<BtnMemoPrefab> first_, second_;
    eng::Sprite firstFace_;
    bool wrongPair_ = false;
    eng::Coroutine pendingDeal_;  // the new board after a give-up; a board choice cancels it
};

}  // namespace brumelka
