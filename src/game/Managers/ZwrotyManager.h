#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ContentRecords/Zwroty.h"
#include "Managers/BoardManager.h"

namespace brumelka {

class Draggable;

// The phrases game: a phrase picture, two drop spots and four pieces to drag, two answers and two decoys.
class ZwrotyManager : public BoardManager {
  public:
    ENG_CLASS_NAME(ZwrotyManager)
    static void Register();
    void Start() override;

    using Pack = std::vector<std::shared_ptr<const Zwroty>>;
    // One pack per phoneme, in the order the content author fills them; the phoneme goes by the name.
    Pack zwroty_0, zwroty_1, zwroty_2, zwroty_3, zwroty_8, zwroty_4, zwroty_5, zwroty_6, zwroty_7, zwroty_9,
        zwroty_10, zwroty_11, zwroty_12;
    Pack selectedZwroty;
    eng::Clip zwrotyClip;
    std::vector<eng::Ref<eng::Object>> Drag;
    eng::Ref<eng::Object> panelDragDrop;
    eng::Ref<eng::Image> imgTxt;
    eng::Ref<eng::Button> btnLeft;
    eng::Ref<eng::Button> btnRight;
    eng::Ref<eng::Text> txtBrawo;
    const int dragObjCount = 4;
    int taskNr = 0;
    int taskCount = 0;
    std::vector<int> dragObj;
    eng::Clip txtClip;
    int randomNumber = 0;
    bool isReScale = false;
    eng::Ref<eng::Object> spot1;
    eng::Ref<eng::Object> spot2;

    void BtnLeftClick();
    void BtnRightClick();
    // The next board after 3.5 s, the arrows locked meanwhile.
    void BtnRightwait();
    // "Brawo!" for a second.
    void ChangeBrawoTxt();
    void PlayTxt();

    // The record of the board on screen, or null.
    const Zwroty* CurrentRecord() const;
    // The board as dealt: every piece home and in play, both spots empty, no answer placed.
    void ResetPieces();
    // Answers placed on this board since the last pair was completed: 0 or 1.
    int Placed() const { return placed_; }
    bool FirstPlaced() const { return firstPlaced_; }

  protected:
    void SelectPackByGloska(int gloska) override { SelectZwrotyByGloska(gloska); }
    eng::Clip NameClip() const override { return zwrotyClip; }
    int BoardIndex() const override { return taskNr; }
    int BoardCount() const override { return taskCount; }

  private:
    void SelectZwrotyByGloska(int gloska);
    void SetDragabbleObj();
    // The pieces of the scene, up to dragObjCount; a missing one is a fault of the scene.
    std::vector<Draggable*> Pieces();
    eng::Task PanelDragDropReScale();
    eng::Task waitForGObtnRight();
    eng::Task waitForGO();
    void SetArrowsInteractable(bool on);
    void Fault(const std::string& file, const std::string& field, const std::string& why);
    void ResetPieces(const std::vector<Draggable*>& pieces);
    // What the pieces raise: the spot under a dragged piece's centre, if empty and live, judges it.
    void OnPieceDragged(Draggable& piece, eng::Vec2 centre);
    void OnPieceLetGo(Draggable& piece);
    void Judge(Draggable& piece, eng::Object* spot);
    void Accept(Draggable& piece, eng::Object* spot);
    eng::Coroutine popIn_;
    int placed_ = 0;
    // The first answer is in (or was judged right): the second may follow.
    bool firstPlaced_ = false;
};

}  // namespace brumelka
