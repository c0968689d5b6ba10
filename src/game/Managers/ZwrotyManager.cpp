#include "Managers/ZwrotyManager.h"

#include "Draggable.h"
#include "Managers/GameManager.h"
#include "TileFlip.h"

namespace brumelka {

namespace {
const BoardManager::PackTable<ZwrotyManager, ZwrotyManager::Pack> kZwrotyPacks = {
    &ZwrotyManager::zwroty_0, &ZwrotyManager::zwroty_1, &ZwrotyManager::zwroty_2,  &ZwrotyManager::zwroty_3,
    &ZwrotyManager::zwroty_4, &ZwrotyManager::zwroty_5, &ZwrotyManager::zwroty_6,  &ZwrotyManager::zwroty_7,
    &ZwrotyManager::zwroty_8, &ZwrotyManager::zwroty_9, &ZwrotyManager::zwroty_10, &ZwrotyManager::zwroty_11,
    &ZwrotyManager::zwroty_12};
}  // namespace

void ZwrotyManager::Register() {
    eng::ClassDef<ZwrotyManager> def;
    RegisterShared(def);
    RegisterPacks(def, "zwroty", kZwrotyPacks);
    def.field("zwrotyClip", &ZwrotyManager::zwrotyClip)
        .field("Drag", &ZwrotyManager::Drag)
        .field("panelDragDrop", &ZwrotyManager::panelDragDrop)
        .field("imgTxt", &ZwrotyManager::imgTxt)
        .field("btnLeft", &ZwrotyManager::btnLeft)
        .field("btnRight", &ZwrotyManager::btnRight)
        .field("txtBrawo", &ZwrotyManager::txtBrawo)
        .field("spot1", &ZwrotyManager::spot1)
        .field("spot2", &ZwrotyManager::spot2)
        .method("BtnLeftClick", &ZwrotyManager::BtnLeftClick)
        .method("BtnRightClick", &ZwrotyManager::BtnRightClick)
        .method("BtnRightwait", &ZwrotyManager::BtnRightwait)
        .method("ChangeBrawoTxt", &ZwrotyManager::ChangeBrawoTxt)
        .method("PlayTxt", &ZwrotyManager::PlayTxt);
}

void ZwrotyManager::SelectZwrotyByGloska(int gloska) {
    SelectPack(*this, gloska, kZwrotyPacks, selectedZwroty);
}

void ZwrotyManager::Fault(const std::string& file, const std::string& field, const std::string& why) {
    world().ReportFault(file, field, why);
}

void ZwrotyManager::Start() {
    Prologue();
    StartSpokenClips();
    Draggable::matchDragObj = 0;
    if (txtBrawo) txtBrawo->object()->SetActive(false);
    taskNr = 0;
    taskCount = static_cast<int>(selectedZwroty.size());
    SetPlanszaNrTxt();
    SetDragabbleObj();
}

const Zwroty* ZwrotyManager::CurrentRecord() const {
    if (taskNr < 0 || taskNr >= static_cast<int>(selectedZwroty.size())) return nullptr;
    return selectedZwroty[taskNr].get();
}

std::vector<Draggable*> ZwrotyManager::Pieces() {
    std::vector<Draggable*> pieces;
    for (size_t i = 0; i < Drag.size() && static_cast<int>(pieces.size()) < dragObjCount; ++i) {
        Draggable* d = Drag[i] ? Drag[i]->Get<Draggable>() : nullptr;
        if (d)
            pieces.push_back(d);
        else
            Fault(world().currentSceneFile(), "ZwrotyManager.Drag[" + std::to_string(i) + "]",
                  "no piece with a Draggable");
    }
    if (static_cast<int>(pieces.size()) < dragObjCount)
        Fault(world().currentSceneFile(), "ZwrotyManager.Drag",
              std::to_string(pieces.size()) + " pieces, " + std::to_string(dragObjCount) + " needed");
    return pieces;
}

void ZwrotyManager::SetDragabbleObj() {
    Draggable::machOne = false;
    Draggable::matchDragObj = 0;
    ShowArrows(btnLeft ? btnLeft->object() : nullptr, btnRight ? btnRight->object() : nullptr, taskNr,
               taskCount);
    // A new board ends the pop-in of the one before, so that the homes are taken at full size.
    popIn_.Stop();
    isReScale = false;
    if (panelDragDrop) panelDragDrop->localScale = {1, 1, 1};
    if (!spot1) Fault(world().currentSceneFile(), "ZwrotyManager.spot1", "no drop spot");
    if (!spot2) Fault(world().currentSceneFile(), "ZwrotyManager.spot2", "no drop spot");

    std::vector<Draggable*> pieces = Pieces();
    const Zwroty* R = CurrentRecord();
    if (!R) {
        // Nothing to deal: an empty board, its pieces put away.
        Fault(world().currentSceneFile(),
              "ZwrotyManager.zwroty_" + std::to_string(selectedGloska) +
                  (taskNr < taskCount ? "[" + std::to_string(taskNr) + "]" : ""),
              taskCount == 0 ? "no boards" : "no record");
        if (imgTxt) imgTxt->sprite = nullptr;
        txtClip = nullptr;
        for (Draggable* d : pieces) {
            d->SetStartSettings();
            d->object()->SetActive(false);
        }
        popIn_ =
            StartCoroutine(PanelDragDropReScale(), {panelDragDrop ? panelDragDrop->Life() : eng::Life()});
        return;
    }
    if (imgTxt) imgTxt->sprite = R->GetTxtImage();
    txtClip = R->GetClip();
    if (txtClip) txtClip->Preload();
    const int n = R->GetDragSpriteCount();
    for (const Zwroty::Shortfall& s : R->Shortfalls()) Fault(R->file(), s.field, s.why);

    // Both answers, then decoys from 2 up, each different from the one before. A record short of pictures
    // deals what it has: the redraw would never end with a single decoy to draw from.
    dragObj.clear();
    int previous = 0;
    for (int i = 0; i < dragObjCount; ++i) {
        if (i < 2) {
            if (i < n) dragObj.push_back(i);
        } else if (i - 1 <= n - 2) {
            do {
                randomNumber = world().RandomRange(2, n);
            } while (randomNumber == previous);
            previous = randomNumber;
            dragObj.push_back(randomNumber);
        }
        if (i < static_cast<int>(pieces.size())) pieces[i]->SetStartSettings();
    }
    // Dealt at random to the pieces; a piece left without a picture is put away.
    std::vector<int> dealt = DrawWithoutRepeats(world(), dragObj, static_cast<int>(pieces.size()));
    for (size_t j = 0; j < pieces.size(); ++j) {
        Draggable* d = pieces[j];
        if (j >= dealt.size()) {
            d->objName.clear();
            d->object()->SetActive(false);
            continue;
        }
        int s = dealt[j];
        d->objName = std::to_string(s + 1);
        // The object is named after its deal, so that a dump reads which piece is which.
        d->object()->name = "piece" + d->objName;
        d->object()->SetActive(true);
        if (auto* img = d->Get<eng::Image>()) img->sprite = R->GetDragSprite(s);
    }
    dragObj.clear();
    popIn_ = StartCoroutine(PanelDragDropReScale(), {panelDragDrop ? panelDragDrop->Life() : eng::Life()});
}

eng::Task ZwrotyManager::PanelDragDropReScale() {
    return ReScale(panelDragDrop, &isReScale);
}

void ZwrotyManager::BtnLeftClick() {
    // The arrow is hidden on the first board; a call from elsewhere does nothing there either.
    if (taskNr <= 0) return;
    taskNr -= 1;
    gameManager->PlaySound(sound::Click);
    SetPlanszaNrTxt();
    SetDragabbleObj();
}

void ZwrotyManager::BtnRightClick() {
    if (taskNr >= taskCount - 1) return;
    taskNr += 1;
    gameManager->PlaySound(sound::Click);
    SetPlanszaNrTxt();
    SetDragabbleObj();
}

void ZwrotyManager::SetArrowsInteractable(bool on) {
    if (btnLeft) btnLeft->interactable = on;
    if (btnRight) btnRight->interactable = on;
}

void ZwrotyManager::BtnRightwait() {
    StartCoroutine(waitForGObtnRight());
}

eng::Task ZwrotyManager::waitForGObtnRight() {
    SetArrowsInteractable(false);
    co_await eng::Wait{3.5};
    // The arrows come back even should the move meet a fault.
    world().CallSafely("ZwrotyManager.BtnRightClick", [this] { BtnRightClick(); });
    SetArrowsInteractable(true);
}

void ZwrotyManager::ChangeBrawoTxt() {
    StartCoroutine(waitForGO());
}

eng::Task ZwrotyManager::waitForGO() {
    // The last board of the series: the bee says so too.
    if (taskNr + 1 >= taskCount) Cheer(true);
    if (!txtBrawo) co_return;
    txtBrawo->object()->SetActive(true);
    StartCoroutine(PopBrawo(txtBrawo->object()), {txtBrawo->object()->Life()});
    co_await eng::Wait{1};
    if (txtBrawo) txtBrawo->object()->SetActive(false);
}

void ZwrotyManager::PlayTxt() {
    gameManager->PlaySelectedClip(txtClip);
}

}  // namespace brumelka
