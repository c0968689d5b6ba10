#include "Managers/ZwrotyManager.h"

#include "Draggable.h"
#include "DraggableSpot.h"
#include "Managers/GameManager.h"
#include "TileFlip.h"
#include "Widgets.h"
#include "World.h"

namespace brumelka {

namespace {
const BoardManager::PackTable<ZwrotyManager, ZwrotyManager::Pack> kZwrotyPacks = {
    &ZwrotyManager::zwroty_0, &ZwrotyManager::zwroty_1, &ZwrotyManager::zwroty_2,  &ZwrotyManager::zwroty_3,
    &ZwrotyManager::zwroty_4, &ZwrotyManager::zwroty_5, &ZwrotyManager::zwroty_6,  &ZwrotyManager::zwroty_7,
    &ZwrotyManager::zwroty_8, &ZwrotyManager::zwroty_9, &ZwrotyManager::zwroty_10, &ZwrotyManager::zwroty_11,
    &ZwrotyManager::zwroty_12};

const eng::Color kSpotEmpty{204, 225, 226, 250};
const eng::Color kSpotFilled{250, 250, 250, 250};

const eng::Color kBadgeFirst{254, 202, 87, 255}, kBadgeDone{92, 184, 92, 255};

// The badge in a spot's corner: "1" on the spot of the first answer while it waits, a star on a spot that
// holds its answer (which keeps its own colours: done, not disabled), none otherwise. Made once per spot;
// it blocks no tap.
enum class Badge { None, First, Done };
void ShowBadge(eng::World& world, eng::Object* spot, Badge badge) {
    if (!spot) return;
    eng::Object* b = nullptr;
    for (const auto& c : spot->children())
        if (c->name == "spotBadge") b = c.get();
    if (!b) {
        if (badge == Badge::None) return;
        b = world.CreateObject("spotBadge", spot);
        b->localPosition = {spot->size.x * 0.4f, spot->size.y * 0.4f, 0};
        b->size = {150, 150};
        auto* ring = b->Add<eng::Image>();
        ring->sprite = world.assets.GetSprite("ui/circle.png");
        ring->raycastTarget = false;
        eng::Object* digit = world.CreateObject("spotBadgeText", b);
        digit->size = {150, 150};
        auto* t = digit->Add<eng::Text>();
        t->SetText("1");
        t->fontSize = 110;
        t->color = {255, 255, 255, 255};
        eng::Object* star = world.CreateObject("spotBadgeStar", b);
        star->size = {100, 100};
        auto* s = star->Add<eng::Image>();
        s->sprite = world.assets.GetSprite("ui/icon_star.png");
        s->color = {255, 255, 255, 255};
        s->preserveAspect = true;
        s->raycastTarget = false;
    }
    b->SetActive(badge != Badge::None);
    if (auto* ring = b->Get<eng::Image>()) ring->color = badge == Badge::Done ? kBadgeDone : kBadgeFirst;
    for (const auto& c : b->children())
        c->SetActive(c->name == "spotBadgeStar" ? badge == Badge::Done : badge == Badge::First);
}

void EmptySpot(eng::World& world, eng::Object* spot, bool first) {
    if (!spot) return;
    if (auto* img = spot->Get<eng::Image>()) {
        img->sprite = nullptr;
        img->color = kSpotEmpty;
    }
    if (auto* c = spot->Get<eng::Collider>()) c->SetTrigger(true);
    ShowBadge(world, spot, first ? Badge::First : Badge::None);
}
}  // namespace

void ZwrotyManager::Register() {
    eng::ClassDef<ZwrotyManager> def;
    RegisterShared(def);
    RegisterPacks(def, kZwrotyPacks);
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
    placed_ = 0;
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
        if (d) {
            d->draggedTo.Handle(this, &ZwrotyManager::OnPieceDragged);
            d->letGo.Handle(this, &ZwrotyManager::OnPieceLetGo);
            pieces.push_back(d);
        } else
            Fault(world().currentSceneFile(), "ZwrotyManager.Drag[" + std::to_string(i) + "]",
                  "no piece with a Draggable");
    }
    if (static_cast<int>(pieces.size()) < dragObjCount)
        Fault(world().currentSceneFile(), "ZwrotyManager.Drag",
              std::to_string(pieces.size()) + " pieces, " + std::to_string(dragObjCount) + " needed");
    return pieces;
}

void ZwrotyManager::SetDragabbleObj() {
    firstPlaced_ = false;
    placed_ = 0;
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
        ResetPieces(pieces);
        for (Draggable* d : pieces) d->object()->SetActive(false);
        RestartCoroutine(popIn_, PanelDragDropReScale(),
                         {panelDragDrop ? panelDragDrop->Life() : eng::Life()});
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
    }
    ResetPieces(pieces);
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
    RestartCoroutine(popIn_, PanelDragDropReScale(), {panelDragDrop ? panelDragDrop->Life() : eng::Life()});
}

void ZwrotyManager::ResetPieces() {
    ResetPieces(Pieces());
}

void ZwrotyManager::ResetPieces(const std::vector<Draggable*>& pieces) {
    firstPlaced_ = false;
    placed_ = 0;
    if (pieces.empty()) return;
    for (Draggable* d : pieces) d->SetStartSettings();
    if (spot1) spot1->SetActive(true);
    EmptySpot(world(), spot1, true);
    EmptySpot(world(), spot2, false);
}

void ZwrotyManager::OnPieceDragged(Draggable& piece, eng::Vec2 centre) {
    for (eng::Object* spot : {spot1.get(), spot2.get()}) {
        if (!spot || !spot->ActiveInHierarchy()) continue;
        auto* c = spot->Get<eng::Collider>();
        // A filled spot is solid (no longer a trigger): it takes nothing more.
        if (!c || !c->isTrigger || !c->Contains(centre)) continue;
        Judge(piece, spot);
        return;
    }
}

void ZwrotyManager::OnPieceLetGo(Draggable&) {
    if (gameManager) gameManager->PlaySound(sound::Click);
}

void ZwrotyManager::Judge(Draggable& piece, eng::Object* spotObject) {
    if (piece.onPosicion || !spotObject) return;
    auto* spot = spotObject->Get<DraggableSpot>();
    if (!spot) return;
    // The first answer goes first; the second is taken only once the first is in.
    const std::string& s = spot->GetName();
    if (piece.objName == s && piece.objName == "1") firstPlaced_ = true;
    if (!(piece.objName == s && (piece.objName == "1" || firstPlaced_))) {
        piece.Refuse();
        if (gameManager) gameManager->PlaySound(sound::Click);
        return;
    }
    Accept(piece, spotObject);
    spot->Filled();
}

void ZwrotyManager::Accept(Draggable& piece, eng::Object* spotObject) {
    const int grey = piece.objName == "1" ? 0 : 1;
    const eng::Sprite own = piece.PlaceOn(spotObject);
    eng::Object* spot = grey == 0 ? spot1.get() : spot2.get();
    if (spot) {
        if (auto* img = spot->Get<eng::Image>()) {
            // The answer keeps its own colours on its spot, with the badge's star: done, not disabled. The
            // grey picture stands in only for a piece without a picture.
            const Zwroty* record = CurrentRecord();
            img->sprite = own ? own
                          : record && grey < record->GetDragSpriteGreyCount()
                              ? record->GetDragSpriteGrey(grey)
                              : nullptr;
            img->color = kSpotFilled;
        }
        if (auto* c = spot->Get<eng::Collider>()) c->SetTrigger(false);
        ShowBadge(world(), spot, Badge::Done);
    }
    if (placed_ != 0) {
        placed_ = 0;
        firstPlaced_ = false;
        if (gameManager) gameManager->PlaySound(sound::Match);
        Cheer();
    } else {
        placed_ = 1;
    }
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
