#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ContentRecords/Slowa.h"
#include "Managers/BoardManager.h"
#include "Ref.h"
#include "World.h"

namespace brumelka {

class BtnSlowoPrefab;

// The words game: a board menu with one picture button per board, and up to six boards of face-down word
// tiles in a fresh random order each time a board shows.
class SlowaManager : public BoardManager {
  public:
    ENG_CLASS_NAME(SlowaManager)
    static void Register();
    void Start() override;

    using Pack = std::vector<std::shared_ptr<const Slowa>>;
    Pack slowa_0, slowa_1, slowa_2, slowa_3, slowa_4, slowa_5, slowa_6, slowa_7, slowa_8, slowa_9, slowa_10,
        slowa_11, slowa_12;
    Pack selectedSlowa;
    eng::Ref<eng::Button> btnGloskaMenu;
    eng::Ref<eng::Button> btnSlowaMenu;
    eng::Ref<eng::Button> btnPlay;
    eng::Ref<eng::Button> btnLeft, btnRight;
    eng::Ref<eng::Text> txtPanelName;
    // 0 the board menu, 1..6 the boards; each board panel arranges its tiles.
    std::vector<eng::Ref<eng::Object>> panels;
    std::vector<eng::Ref<eng::Button>> btnMenu;
    eng::TemplateRef btnPrefab;
    eng::Clip slowaClip;
    eng::Ref<eng::Object> panelPlanszaNr;
    std::vector<eng::Sprite> imgBtnMenu;
    int buttonsCount = 0;
    std::vector<int> buttons;
    std::vector<eng::Ref<eng::Object>> respawnsBtnPrefab;
    int activePanel = 0;
    int taskNr = 0;
    int taskCount = 0;
    bool playOpis = false;
    // The most tiles a board panel holds at a fingertip's size; a board with more pictures shows this many,
    // drawn afresh each time. 0: no limit.
    int maxButtonsCount = 0;

    // The boards of the pack and the panels; the board menu for any other number.
    void SetPanel(int number);
    void BtnLeftClick();
    void BtnRightClick();

    static constexpr int kMaxBoards = 6;

  protected:
    void SelectPackByGloska(int gloska) override { SelectSlowaByGloska(gloska); }
    eng::Clip NameClip() const override { return slowaClip; }
    int BoardIndex() const override { return taskNr; }
    int BoardCount() const override { return taskCount; }

  private:
    void SelectSlowaByGloska(int gloska);
    void SetBtnMenuPositionForTwoBtn();
    void SetBtnMenuPositionForSixBtn();
    void PlaceMenuButton(int index, float x, float y);
    void SetButtonsSlowa(eng::Object* btnPrefabParent);
    eng::Task PanelSlowaReScale(int panelNr);
    // The boards this screen can show of the pack: at most six, and no more than it has board panels.
    int ShowableBoards();
    void ShowPanels(int shown);
    // Logged once, naming the scene and the field.
    void Fault(const std::string& field, const std::string& why);
    void OnTileOpened(BtnSlowoPrefab& tile);
};

}  // namespace brumelka
