#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ContentRecords/Zdania.h"
#include "Managers/BoardManager.h"
#include "Widgets.h"

namespace brumelka {

// The sentences game: boards in a random order, a sentence picture with its recording and up to four
// picture tiles that turn over when tapped. Nothing is judged.
class ZdaniaManager : public BoardManager {
  public:
    ENG_CLASS_NAME(ZdaniaManager)
    static void Register();
    void Start() override;

    using Pack = std::vector<std::shared_ptr<const Zdania>>;
    Pack zdania_0, zdania_1, zdania_2, zdania_3, zdania_4, zdania_5, zdania_6, zdania_7, zdania_8, zdania_9,
        zdania_10, zdania_11, zdania_12;
    Pack selectedZdania;
    eng::Clip zdaniaClip;
    eng::Ref<eng::Button> btnLeft, btnRight;
    eng::Ref<eng::Button> btnImg1, btnImg2, btnImg3, btnImg4;
    eng::Sprite imgKafelek;
    eng::Ref<eng::Image> imgTxt;
    eng::Ref<eng::Object> panelZdania;
    // Record indices not yet drawn into the board order; the board order itself (board n shows record
    // zdaniaListRandomInt[n] of selectedZdania).
    std::vector<int> zdaniaListInt;
    std::vector<int> zdaniaListRandomInt;
    int taskNr = 0;
    int taskCount = 0;
    // The pictures behind the tiles of the board on screen, and its sentence recording.
    eng::Sprite imgBtn1, imgBtn2, imgBtn3, imgBtn4;
    eng::Clip txtClip;

    void Btn_1_Click();
    void Btn_2_Click();
    void Btn_3_Click();
    void Btn_4_Click();
    void BtnLeftClick();
    void BtnRightClick();
    void PlayTxt();

    // The tile flip of one tile: `imgBtn` is the picture it turns up, fixed when the flip starts.
    eng::Task WaitPleace(float duration, float size, eng::Ref<eng::Button> btn, eng::Sprite imgBtn);
    eng::Task PanelZdaniaReScale();

  protected:
    void SelectPackByGloska(int gloska) override { SelectZadaniaByGloska(gloska); }
    eng::Clip NameClip() const override { return zdaniaClip; }
    // An empty pack reads "0 / 0" rather than a board 1 that is not there.
    std::string BoardNumberText() const override;
    int BoardIndex() const override { return taskNr; }
    int BoardCount() const override { return taskCount; }

  private:
    void SelectZadaniaByGloska(int gloska);
    void SetRandomTaskArrangement();
    void SetTaskPanel();
    void StartFlip(int index, const eng::Ref<eng::Button>& tile, const eng::Sprite& picture);
    // A board change ends every flip under way, so that none turns the last board's picture up on this one.
    void EndFlips();
    // Two quick taps set two flips going on one tile, and both must end with the board.
    std::vector<eng::Coroutine> flips_[4];
    // Where a fault of this screen's set-up is reported: the scene file and the field.
    std::string Field(const std::string& name) const { return "ZdaniaManager." + name; }
};

}  // namespace brumelka
