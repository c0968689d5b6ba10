#include "Registration.h"

#include "AdultGate.h"
#include "BtnGloskaMenu.h"
#include "BtnMemoPrefab.h"
#include "BtnSlowoPrefab.h"
#include "ContentRecords/Games.h"
#include "ContentRecords/Gloski.h"
#include "Draggable.h"
#include "DraggableSpot.h"
#include "Echo.h"
#include "Managers/GameManager.h"
#include "Managers/KacikManager.h"
#include "Managers/MainMenuManager.h"
#include "Managers/MemoManager.h"
#include "Managers/MenuGloskiManager.h"
#include "Managers/SlowaManager.h"
#include "Managers/SoundManager.h"
#include "Managers/StartManager.h"
#include "Managers/SylabyManager.h"
#include "Managers/ZdaniaManager.h"
#include "Managers/ZwrotyManager.h"
#include "MenuBtn/BtnCloseApp.h"
#include "MenuBtn/BtnGloskaMainMenu.h"
#include "MenuBtn/BtnMainMenu.h"
#include "MenuBtn/BtnStartMenu.h"
#include "OverlayControls.h"
#include "RecordBar.h"
#include "World.h"

namespace brumelka {

namespace {

// Once a process: a class is the same in every world.
void RegisterGameClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    GameManager::Register();
    SoundManager::Register();
    StartManager::Register();
    MainMenuManager::Register();
    MenuGloskiManager::Register();
    BtnGloskaMenu::Register();
    BtnCloseApp::Register();
    BtnGloskaMainMenu::Register();
    BtnMainMenu::Register();
    BtnStartMenu::Register();
    MemoManager::Register();
    BtnMemoPrefab::Register();
    SlowaManager::Register();
    BtnSlowoPrefab::Register();
    SylabyManager::Register();
    ZdaniaManager::Register();
    ZwrotyManager::Register();
    Draggable::Register();
    DraggableSpot::Register();
    AdultGate::Register();
    KacikManager::Register();
    RecordBar::Register();
    EchoButton::Register();
}

// What the adult's corner adds to the game's own screens: the record bar on every game screen of the
// phoneme she records for, the child's microphone on the boards that speak a model to repeat.
void AddCornerControls(eng::World& world, int index) {
    const GameInfo* game = FindGameByScene(index);
    if (!game) return;
    GameManager* gm = world.FindObjectOfType<GameManager>();
    eng::Object* canvas = FindCanvas(world);
    if (!gm || !canvas) return;
    if (gm->settings.recordGloska >= 0 && gm->settings.recordGloska == gm->selectedGloska)
        RecordBar::AddTo(world, *canvas);
    else if (gm->settings.echo && game->echo)
        EchoButton::AddTo(world, *canvas);
}

}  // namespace

void SetUpGameWorld(eng::World& world) {
    RegisterGameClasses();
    // A requirement of the game's scene set, not of the classes: a world of other scenes (an engine test's)
    // needs neither, however many game worlds the process has made.
    world.startSceneClasses = {"GameManager", "SoundManager"};
    world.onSceneBuilt = AddCornerControls;
}

}  // namespace brumelka
