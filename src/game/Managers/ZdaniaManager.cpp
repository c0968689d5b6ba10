/*
 * Runs a board-by-board picture game without judging answers. Start counts the selected pack,
 * draws a random order of its record indices and shows the first board; the arrows then move
 * taskNr and redraw through the same SetTaskPanel. Each redraw stores the record's pictures and
 * recording in members, which the tile taps and PlayTxt read later. Flips run as coroutines kept
 * per tile, and a redraw stops them before it touches the tiles.
 */
#include "Managers/ZdaniaManager.h"

#include "Managers/GameManager.h"
#include "TileFlip.h"
#include "World.h"

namespace brumelka {

namespace {
// Position n holds zdania_n, the same numbering that SetTaskPanel uses to name the field in its
// empty-board fault.
const BoardManager::PackTable<ZdaniaManager, ZdaniaManager::Pack> kZdaniaPacks = {
    &ZdaniaManager::zdania_0, &ZdaniaManager::zdania_1, &ZdaniaManager::zdania_2,  &ZdaniaManager::zdania_3,
    &ZdaniaManager::zdania_4, &ZdaniaManager::zdania_5, &ZdaniaManager::zdania_6,  &ZdaniaManager::zdania_7,
    &ZdaniaManager::zdania_8, &ZdaniaManager::zdania_9, &ZdaniaManager::zdania_10, &ZdaniaManager::zdania_11,
    &ZdaniaManager::zdania_12};

// Takes buttons and images alike, through their object(). An unset reference is skipped, so
// callers need no check of their own.
template <class W>
void Show(const eng::Ref<W>& w, bool shown) {
    if (w) w->object()->SetActive(shown);
}
}  // namespace

void ZdaniaManager::Register() {
    eng::ClassDef<ZdaniaManager> def;
    RegisterShared(def);
    RegisterPacks(def, kZdaniaPacks);
    def.field("zdaniaClip", &ZdaniaManager::zdaniaClip)
        .field("btnLeft", &ZdaniaManager::btnLeft)
        .field("btnRight", &ZdaniaManager::btnRight)
        .field("btnImg1", &ZdaniaManager::btnImg1)
        .field("btnImg2", &ZdaniaManager::btnImg2)
        .field("btnImg3", &ZdaniaManager::btnImg3)
        .field("btnImg4", &ZdaniaManager::btnImg4)
        .field("imgKafelek", &ZdaniaManager::imgKafelek)
        .field("imgTxt", &ZdaniaManager::imgTxt)
        .field("panelZdania", &ZdaniaManager::panelZdania)
        .method("Btn_1_Click", &ZdaniaManager::Btn_1_Click)
        .method("Btn_2_Click", &ZdaniaManager::Btn_2_Click)
        .method("Btn_3_Click", &ZdaniaManager::Btn_3_Click)
        .method("Btn_4_Click", &ZdaniaManager::Btn_4_Click)
        .method("BtnLeftClick", &ZdaniaManager::BtnLeftClick)
        .method("BtnRightClick", &ZdaniaManager::BtnRightClick)
        .method("PlayTxt", &ZdaniaManager::PlayTxt);
}

void ZdaniaManager::SelectZadaniaByGloska(int gloska) {
    SelectPack(*this, gloska, kZdaniaPacks, selectedZdania);
}

void ZdaniaManager::Start() {
    // A screen without one of these still plays what it has; each gap is named once.
    const std::pair<const char*, bool> needed[] = {{"btnLeft", btnLeft.Set()},
                                                   {"btnRight", btnRight.Set()},
                                                   {"btnImg1", btnImg1.Set()},
                                                   {"btnImg2", btnImg2.Set()},
                                                   {"btnImg3", btnImg3.Set()},
                                                   {"btnImg4", btnImg4.Set()},
                                                   {"imgKafelek", imgKafelek != nullptr},
                                                   {"imgTxt", imgTxt.Set()},
                                                   {"panelZdania", panelZdania.Set()}};
    for (const auto& [name, set] : needed)
        if (!set) world().ReportFault(world().currentSceneFile(), Field(name), "not set");

    Prologue();
    taskNr = 0;
    // BoardNumberText reads both taskNr and taskCount, so they are set before the number is shown.
    taskCount = static_cast<int>(selectedZdania.size());
    SetPlanszaNrTxt();
    StartSpokenClips();
    // Must come before SetTaskPanel, which looks the board up in this order: with the list still
    // empty, even the first board would find no record.
    SetRandomTaskArrangement();
    // Stands last because it throws on a board without a record; the number and the spoken clips
    // have been dealt with by then.
    SetTaskPanel();
}

std::string ZdaniaManager::BoardNumberText() const {
    return taskCount > 0 ? OfCount(taskNr, taskCount) : "0 / 0";
}

// Both lists are appended to, so they must be empty on entry. With three records the indices are
// 0, 1, 2 and the order may come out as 2, 0, 1: board 0 then shows record 2.
void ZdaniaManager::SetRandomTaskArrangement() {
    for (int i = 0; i < static_cast<int>(selectedZdania.size()); ++i) zdaniaListInt.push_back(i);
    for (int r : DrawWithoutRepeats(world(), zdaniaListInt, taskCount)) zdaniaListRandomInt.push_back(r);
}

void ZdaniaManager::SetTaskPanel() {
    Show(btnRight, false);
    Show(btnLeft, false);
    // Of three boards, the first shows only the right arrow, the second both and the third only
    // the left. A single board shows neither.
    if (taskNr + 1 < taskCount) Show(btnRight, true);
    if (taskNr > 0) Show(btnLeft, true);

    EndFlips();
    const eng::Ref<eng::Button> tiles[] = {btnImg1, btnImg2, btnImg3, btnImg4};
    std::shared_ptr<const Zdania> record;
    // The record stays null when the order is too short, when the index lies outside the pack, or
    // when the pack's entry is itself null; all three end in the empty board below.
    if (taskNr >= 0 && taskNr < static_cast<int>(zdaniaListRandomInt.size())) {
        int r = zdaniaListRandomInt[taskNr];
        if (r >= 0 && r < static_cast<int>(selectedZdania.size())) record = selectedZdania[r];
    }
    if (!record) {
        // Nothing to show: an empty board, and the sentence control plays nothing.
        for (const auto& tile : tiles) Show(tile, false);
        if (imgTxt) imgTxt->sprite = nullptr;
        Show(imgTxt, false);
        imgBtn1 = imgBtn2 = imgBtn3 = imgBtn4 = nullptr;
        txtClip = nullptr;
        const std::string field = selectedGloska >= 0 && selectedGloska < kGloskaCount
                                      ? "zdania_" + std::to_string(selectedGloska)
                                      : "selectedZdania";
        // Thrown only after the old board is cleared, so no picture or recording of it stays
        // behind. Boards are counted from 1 in the message: taskNr 2 reads "board 3".
        throw eng::ContentFault(world().currentSceneFile(), Field(field),
                                selectedZdania.empty() ? "no records, the board stays empty"
                                                       : "no record for board " + std::to_string(taskNr + 1));
    }

    const float x[] = {record->xPozChange1, record->xPozChange2, record->xPozChange3, record->xPozChange4};
    const eng::Sprite pictures[] = {record->GetImage1(), record->GetImage2(), record->GetImage3(),
                                    record->GetImage4()};
    // Index i means the same tile in tiles, x and pictures. Only x comes from the record; y and z
    // are set to 0.
    for (int i = 0; i < 4; ++i)
        if (tiles[i]) tiles[i]->object()->localPosition = {x[i], 0, 0};
    for (const auto& tile : tiles) Show(tile, true);
    // Every board starts face down. WaitPleace tells a tile's side by comparing its sprite with
    // imgKafelek, so this is also the flip's starting state.
    for (const auto& tile : tiles)
        if (tile && tile->image()) tile->image()->sprite = imgKafelek;
    // Hiding follows showing all four, because the last board may have hidden a tile this one
    // needs. A record with no fourth picture leaves three tiles.
    for (int i = 0; i < 4; ++i)
        if (!pictures[i]) Show(tiles[i], false);
    if (imgTxt) imgTxt->sprite = record->GetTxtImage();
    // A sentence without its picture shows no blank card; its speaker still plays it.
    Show(imgTxt, record->GetTxtImage() != nullptr);
    imgBtn1 = pictures[0];
    imgBtn2 = pictures[1];
    imgBtn3 = pictures[2];
    imgBtn4 = pictures[3];
    txtClip = record->GetTxtClip();
    // Decoded now, so that the sentence plays the moment it is asked for.
    if (txtClip) txtClip->Preload();
    StartCoroutine(PanelZdaniaReScale());
}

// The index must match the tile's place in EndFlips, from 0: btnImg3 goes with 2. Finished flips
// are dropped first, so repeated taps on one board don't pile up handles.
void ZdaniaManager::StartFlip(int index, const eng::Ref<eng::Button>& tile, const eng::Sprite& picture) {
    if (!tile) return;
    auto& flips = flips_[index];
    std::erase_if(flips, [](const eng::Coroutine& c) { return !c.Running(); });
    flips.push_back(StartCoroutine(WaitPleace(0.0001f, 1, tile, picture), {tile->Life()}));
}

void ZdaniaManager::EndFlips() {
    const eng::Ref<eng::Button> tiles[] = {btnImg1, btnImg2, btnImg3, btnImg4};
    for (int i = 0; i < 4; ++i) {
        for (auto& flip : flips_[i]) flip.Stop();
        flips_[i].clear();
        // A tile stopped half turned stands upright again.
        if (tiles[i]) tiles[i]->object()->localScale = {1, 1, 1};
    }
}

void ZdaniaManager::Btn_1_Click() {
    StartFlip(0, btnImg1, imgBtn1);
}
void ZdaniaManager::Btn_2_Click() {
    StartFlip(1, btnImg2, imgBtn2);
}
void ZdaniaManager::Btn_3_Click() {
    StartFlip(2, btnImg3, imgBtn3);
}
void ZdaniaManager::Btn_4_Click() {
    StartFlip(3, btnImg4, imgBtn4);
}

eng::Task ZdaniaManager::WaitPleace(float duration, float size, eng::Ref<eng::Button> btn,
                                    eng::Sprite imgBtn) {
    // The path is taken before the flip starts, so a fault raised midway can still name the tile
    // if its button is gone. The callback holds copies, since it runs after this call has
    // returned.
    eng::Object* tile = btn ? btn->object() : nullptr;
    std::string where = tile ? tile->Path() : std::string("tile");
    return TileFlip(
        tile,
        [this, btn, imgBtn, where] {
            eng::Image* img = btn ? btn->image() : nullptr;
            if (!img) throw eng::ContentFault(world().currentSceneFile(), where, "a tile without a picture");
            // The side is read at the moment of the swap, not at the tap, so a second swap turns
            // the tile back.
            img->sprite = img->sprite == imgKafelek ? imgBtn : imgKafelek;
        },
        FlipAxes{}, duration, size);
}

void ZdaniaManager::BtnLeftClick() {
    // The layout hides the arrow on the first board; a move past it is refused all the same.
    if (taskNr <= 0) return;
    taskNr = taskNr - 1;
    gameManager->PlaySound(sound::Click);
    SetPlanszaNrTxt();
    SetTaskPanel();
}

void ZdaniaManager::BtnRightClick() {
    // With three boards, taskNr 2 gives 3 >= 3 and stays put. An empty pack is refused too, as 1
    // >= 0.
    if (taskNr + 1 >= taskCount) return;
    taskNr = taskNr + 1;
    gameManager->PlaySound(sound::Click);
    SetPlanszaNrTxt();
    SetTaskPanel();
}

void ZdaniaManager::PlayTxt() {
    if (gameManager) gameManager->PlaySelectedClip(txtClip);
}

eng::Task ZdaniaManager::PanelZdaniaReScale() {
    return ReScale(panelZdania);
}

}  // namespace brumelka
