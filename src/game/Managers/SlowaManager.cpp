/*
 * Switches one screen between a board menu and the word boards of the chosen phoneme. SetPanel is
 * the single switch: 1 to taskCount shows a board, anything else the menu. Start therefore selects
 * the pack and settles taskCount before its first call to SetPanel. Entering a board destroys the
 * previous tiles and draws new ones, and each tile plays its own clip when opened. Gaps in the
 * content are reported through Fault, and the screen carries on with what it has.
 */
#include "Managers/SlowaManager.h"

#include "BtnSlowoPrefab.h"
#include "Managers/GameManager.h"
#include "TileFlip.h"

namespace brumelka {

namespace {
// The position in this table is the phoneme number, and kMenus below has to follow the same order.
const BoardManager::PackTable<SlowaManager, SlowaManager::Pack> kSlowaPacks = {
    &SlowaManager::slowa_0, &SlowaManager::slowa_1, &SlowaManager::slowa_2,  &SlowaManager::slowa_3,
    &SlowaManager::slowa_4, &SlowaManager::slowa_5, &SlowaManager::slowa_6,  &SlowaManager::slowa_7,
    &SlowaManager::slowa_8, &SlowaManager::slowa_9, &SlowaManager::slowa_10, &SlowaManager::slowa_11,
    &SlowaManager::slowa_12};

// Three has no function of its own: it is the placement Start makes before the pack is selected,
// and the other two override it.
enum class MenuLayout { Three, Two, Six };

// Per phoneme: the first of its entries in imgBtnMenu, how many, and the layout of its board menu.
struct MenuOfGloska {
    int first;
    int count;
    MenuLayout layout;
};
// Together the ranges cover entries 0 to 31 of imgBtnMenu without overlap, so moving one picture
// shifts the first entry of every range after it. R, for example, takes 26 to 31.
constexpr MenuOfGloska kMenus[kGloskaCount] = {
    {13, 3, MenuLayout::Three},  // Ś
    {8, 2, MenuLayout::Two},     // Ź
    {10, 3, MenuLayout::Three},  // Ć
    {16, 2, MenuLayout::Two},    // DŹ
    {23, 3, MenuLayout::Three},  // S
    {18, 2, MenuLayout::Two},    // Z
    {20, 3, MenuLayout::Three},  // C
    {0, 0, MenuLayout::Three},   // DZ: no board menu
    {0, 3, MenuLayout::Three},   // SZ
    {3, 2, MenuLayout::Two},     // Ż
    {5, 3, MenuLayout::Three},   // CZ
    {0, 0, MenuLayout::Three},   // DŻ: no board menu
    {26, 6, MenuLayout::Six},    // R
};

// These two have no board menu, so Start goes straight to board 1, and the back button there leads
// to the phoneme menu.
bool OpensOnBoardOne(int gloska) {
    return gloska == kGloskaDZ || gloska == kGloskaDZH;
}

// Null is accepted in both overloads, so a part the scene does not supply is skipped without a
// test at each call.
void Show(eng::Component* c, bool on) {
    if (c) c->object()->SetActive(on);
}

void Show(eng::Object* o, bool on) {
    if (o) o->SetActive(on);
}

// Names where in the word the sound stands: 1 is the beginning, 2 the middle, and any other number
// the end.
std::string BoardSuffix(int board) {
    switch (board) {
        case 1:
            return " W NAGŁOSIE";
        case 2:
            return " W ŚRÓDGLOSIE";
        default:
            return " W WYGŁOSIE";
    }
}
}  // namespace

void SlowaManager::Register() {
    eng::ClassDef<SlowaManager> def;
    RegisterShared(def);
    RegisterPacks(def, kSlowaPacks);
    def.field("btnGloskaMenu", &SlowaManager::btnGloskaMenu)
        .field("btnSlowaMenu", &SlowaManager::btnSlowaMenu)
        .field("btnPlay", &SlowaManager::btnPlay)
        .field("btnLeft", &SlowaManager::btnLeft)
        .field("btnRight", &SlowaManager::btnRight)
        .field("txtPanelName", &SlowaManager::txtPanelName)
        .field("panels", &SlowaManager::panels)
        .field("btnMenu", &SlowaManager::btnMenu)
        .field("btnPrefab", &SlowaManager::btnPrefab)
        .field("slowaClip", &SlowaManager::slowaClip)
        .field("panelPlanszaNr", &SlowaManager::panelPlanszaNr)
        .field("imgBtnMenu", &SlowaManager::imgBtnMenu)
        .field("maxButtonsCount", &SlowaManager::maxButtonsCount)
        .method("SetPanel", &SlowaManager::SetPanel)
        .method("BtnLeftClick", &SlowaManager::BtnLeftClick)
        .method("BtnRightClick", &SlowaManager::BtnRightClick);
}

// Callers give the field without its class name. It returns void, so a void method can report and
// leave in one statement.
void SlowaManager::Fault(const std::string& field, const std::string& why) {
    world().ReportFault(world().currentSceneFile(), "SlowaManager." + field, why);
}

void SlowaManager::Start() {
    FindGameManagerAndGloska();
    // The three-button placement comes first, because SelectSlowaByGloska may then move the
    // buttons for two or six.
    PlaceMenuButton(0, -1261, 231);
    PlaceMenuButton(1, -15, 231);
    PlaceMenuButton(2, 1246, 231);
    SelectSlowaByGloska(selectedGloska);
    ShowGloskaName();
    ShowBoardPicture();
    ShowBee();
    taskCount = ShowableBoards();
    // Cleared here so that the first board opened announces the task.
    playOpis = false;
    for (auto& b : btnMenu) Show(b, false);
    // All buttons were hidden just above, so the ones beyond taskCount stay out of sight. Button j
    // opens board j + 1, since number 0 is the menu.
    for (int j = 0; j < taskCount; ++j) {
        if (j < static_cast<int>(btnMenu.size()) && btnMenu[j])
            Show(btnMenu[j], true);
        else
            Fault("btnMenu", "no button " + std::to_string(j) + " for board " + std::to_string(j + 1));
    }
    SetPanel(OpensOnBoardOne(selectedGloska) ? 1 : 0);
}

// The result is the smallest of three counts: the pack's boards, kMaxBoards and the panels left
// for boards. SetPanel indexes panels and selectedSlowa on the strength of this limit.
int SlowaManager::ShowableBoards() {
    const std::string pack = "slowa_" + std::to_string(selectedGloska);
    int boards = static_cast<int>(selectedSlowa.size());
    if (boards == 0) Fault(pack, "no boards; the board menu stays empty");
    if (boards > kMaxBoards) {
        Fault(pack,
              std::to_string(boards) + " boards, the screen shows the first " + std::to_string(kMaxBoards));
        boards = kMaxBoards;
    }
    // Panel 0 holds the menu, so 4 panels leave room for 3 boards. An empty list would give -1,
    // which is raised to 0.
    int panelBoards = std::max(0, static_cast<int>(panels.size()) - 1);
    if (boards > panelBoards) {
        Fault("panels", std::to_string(panelBoards) + " board panels, " + pack + " has " +
                            std::to_string(boards) + " boards");
        boards = panelBoards;
    }
    return boards;
}

void SlowaManager::SelectSlowaByGloska(int gloska) {
    if (gloska < 0 || gloska >= kGloskaCount) return;
    SelectPack(*this, gloska, kSlowaPacks, selectedSlowa);
    const MenuOfGloska& menu = kMenus[gloska];
    // Button j takes picture first + j: for Ś, buttons 0, 1 and 2 get entries 13, 14 and 15. A
    // missing button or picture is reported and skipped, so the others still get theirs.
    for (int j = 0; j < menu.count; ++j) {
        const int entry = menu.first + j;
        if (j >= static_cast<int>(btnMenu.size()) || !btnMenu[j] || !btnMenu[j]->image()) {
            Fault("btnMenu", "no button " + std::to_string(j) + " with a picture");
            continue;
        }
        if (entry >= static_cast<int>(imgBtnMenu.size())) {
            Fault("imgBtnMenu", std::to_string(imgBtnMenu.size()) + " pictures, entry " +
                                    std::to_string(entry) + " needed");
            continue;
        }
        btnMenu[j]->image()->sprite = imgBtnMenu[entry];
    }
    if (menu.layout == MenuLayout::Two) SetBtnMenuPositionForTwoBtn();
    if (menu.layout == MenuLayout::Six) SetBtnMenuPositionForSixBtn();
}

void SlowaManager::PlaceMenuButton(int index, float x, float y) {
    if (index < static_cast<int>(btnMenu.size()) && btnMenu[index])
        btnMenu[index]->object()->localPosition = {x, y, 0};
}

void SlowaManager::SetBtnMenuPositionForTwoBtn() {
    PlaceMenuButton(0, -650, 231);
    PlaceMenuButton(1, 650, 231);
}

void SlowaManager::SetBtnMenuPositionForSixBtn() {
    PlaceMenuButton(0, -996, 532);
    PlaceMenuButton(1, -14, 532);
    PlaceMenuButton(2, 968, 532);
    PlaceMenuButton(3, -996, -360);
    PlaceMenuButton(4, -14, -360);
    PlaceMenuButton(5, 968, -360);
    // The columns are 982 apart and the rows 892, so the buttons are set to 700 by 710 to fit
    // between their neighbours.
    for (auto& b : btnMenu)
        if (b) b->object()->size = {700, 710};
}

void SlowaManager::ShowPanels(int shown) {
    // The limit is inclusive because index 0 is the menu and the boards take 1 to kMaxBoards.
    for (int i = 0; i < static_cast<int>(panels.size()) && i <= kMaxBoards; ++i) Show(panels[i], i == shown);
}

void SlowaManager::SetPanel(int number) {
    Show(btnRight, number < taskCount);
    // The left arrow appears from board 2 on, so it leads to another board and not back to the
    // menu.
    Show(btnLeft, number >= 2);
    // What was due for the part of the screen that goes is not said over the one that comes.
    DropSpokenClips();
    // A board the pack has; anything else, the board menu.
    if (number >= 1 && number <= taskCount) {
        const int k = number;
        // Boards count from 1 on screen and in panels, but from 0 in selectedSlowa.
        // SetButtonsSlowa reads taskNr, so it has to be set before that call.
        taskNr = k - 1;
        SetButtonsSlowa(panels[k]);
        const bool backToGloska = k == 1 && OpensOnBoardOne(selectedGloska);
        Show(btnGloskaMenu, backToGloska);
        Show(btnSlowaMenu, !backToGloska);
        // The board's title stands where the menu names the phoneme.
        Show(txtGloskaName, false);
        if (txtPanelName) {
            Show(txtPanelName, true);
            txtPanelName->SetText("GŁOSKA " + selectedGloskaName + BoardSuffix(k));
        }
        ShowPanels(k);
        Show(panelPlanszaNr, true);
        SetPlanszaNrTxt();
        Show(imgPlanszaNr, true);
        Show(btnPlay, true);
        // Scheduled after DropSpokenClips, which would otherwise discard it. The flag is not
        // cleared on the way back to the menu, so the task is spoken once for each start of the
        // scene.
        if (!playOpis) ScheduleOpisZadania(0.5f);
        playOpis = true;
        activePanel = k;
        // Tied to the panel's life, so the animation ends with the panel it scales.
        if (panels[k]) StartCoroutine(PanelSlowaReScale(k), {panels[k]->Life()});
        return;
    }
    ScheduleNazwa(0.5f);
    Show(btnGloskaMenu, true);
    Show(btnSlowaMenu, false);
    Show(txtPanelName, false);
    Show(txtGloskaName, true);
    Show(imgPlanszaNr, false);
    ShowPanels(0);
    Show(panelPlanszaNr, false);
    Show(btnPlay, false);
    Show(btnLeft, false);
    // For 0 the test at the top would leave this arrow on whenever there is a board, so the menu
    // hides it explicitly.
    Show(btnRight, false);
    activePanel = 0;
}

void SlowaManager::SetButtonsSlowa(eng::Object* btnPrefabParent) {
    // The old tiles go before anything is checked, so each early return below leaves an empty
    // board and not the words of the previous one.
    for (eng::Object* tile : respawnsBtnPrefab)
        if (tile) world().Destroy(tile);
    respawnsBtnPrefab.clear();
    buttons.clear();
    buttonsCount = 0;
    const std::string pack = "slowa_" + std::to_string(selectedGloska);
    const std::shared_ptr<const Slowa>& slowa = selectedSlowa.at(taskNr);
    if (!slowa) return Fault(pack + "[" + std::to_string(taskNr) + "]", "no record");
    if (!btnPrefab) return Fault("btnPrefab", "not set");
    if (!btnPrefabParent) return Fault("panels[" + std::to_string(taskNr + 1) + "]", "no panel");
    const int words = slowa->GetSlowaCount();
    buttonsCount = words;
    // A maxButtonsCount of 0 or less means no limit. With a limit of 12 and 14 words, 12 tiles are
    // made.
    if (maxButtonsCount > 0 && words > maxButtonsCount) {
        world().ReportFault(slowa->file(), "slowaImage",
                            std::to_string(words) + " pictures, a board holds " +
                                std::to_string(maxButtonsCount) + "; as many are drawn");
        buttonsCount = maxButtonsCount;
    }
    // The pool holds every word and not just as many as fit, so on a crowded board any of them can
    // be drawn.
    for (int i = 0; i < words; ++i) buttons.push_back(i);
    for (int w : DrawWithoutRepeats(world(), buttons, buttonsCount)) {
        eng::Object* tile = world().Instantiate(btnPrefab, btnPrefabParent);
        auto* behaviour = tile->Get<BtnSlowoPrefab>();
        if (!behaviour) {
            world().Destroy(tile);
            buttons.clear();
            return Fault("btnPrefab", "the tile has no BtnSlowoPrefab");
        }
        respawnsBtnPrefab.push_back(tile);
        behaviour->opened.Handle(this, &SlowaManager::OnTileOpened);
        // Sprite and clip are taken with the same index, which keeps each picture with its own
        // word.
        behaviour->imgBtn = slowa->GetSlowaSprite(w);
        behaviour->selectedClip = slowa->GetClip(w);
        // Decoded now, so that a tap never waits for a file.
        if (behaviour->selectedClip) behaviour->selectedClip->Preload();
    }
    buttons.clear();
}

eng::Task SlowaManager::PanelSlowaReScale(int panelNr) {
    return ReScale(panels.at(panelNr));
}

void SlowaManager::BtnLeftClick() {
    gameManager->PlaySound(sound::Click);
    // SetPanel stores the new activePanel, so repeated clicks move on one board at a time.
    SetPanel(activePanel - 1);
}

void SlowaManager::BtnRightClick() {
    gameManager->PlaySound(sound::Click);
    SetPanel(activePanel + 1);
}

void SlowaManager::OnTileOpened(BtnSlowoPrefab& tile) {
    if (gameManager) gameManager->PlaySelectedClip(tile.selectedClip);
}

}  // namespace brumelka
