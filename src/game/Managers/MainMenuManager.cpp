/*
 * On start, subscribes to each phoneme button in the world and hides those whose phoneme is
 * switched off in the settings; a tap then passes the phoneme's number to the game manager, which
 * opens its menu.
 */
#include "Managers/MainMenuManager.h"
#include "ContentRecords/Gloski.h"

#include "BtnGloskaMenu.h"
#include "Managers/GameManager.h"
#include "Reflect.h"
#include "Widgets.h"
#include "World.h"

namespace brumelka {

void MainMenuManager::Register() {
    eng::ClassDef<MainMenuManager>().method("LoadStartScene", &MainMenuManager::LoadStartScene);
}

void MainMenuManager::Start() {
    gameManager = FindGameManager(world());
    world().ForEachComponent([&](eng::Component& c) {
        if (auto* b = dynamic_cast<BtnGloskaMenu*>(&c))
            b->chosen.Handle(this, &MainMenuManager::OnGloskaChosen);
    });
    ShowChosenGloski();
}

void MainMenuManager::ShowChosenGloski() {
    const Settings& s = gameManager->settings;
    // With all phonemes shown, the scene's own layout is left as it is, including its maximum
    // scale.
    if (s.shownCount() >= kGloskaCount) return;
    eng::Layout* grid = nullptr;
    world().ForEachComponent([&](eng::Component& c) {
        auto* b = dynamic_cast<BtnGloskaMenu*>(&c);
        if (!b) return;
        const int g = b->numberGloski;
        // The range is tested before the index is used, so a button with a number outside the list
        // is hidden instead of reading past its end.
        b->object()->SetActive(g >= 0 && g < kGloskaCount && s.gloski[static_cast<size_t>(g)]);
        if (!grid && b->object()->parent()) grid = b->object()->parent()->Get<eng::Layout>();
    });
    // Fewer buttons grow to fill the room, up to twice their size: two phonemes are two large buttons.
    if (grid && grid->fit) grid->maxScale = 2;
}

void MainMenuManager::OnGloskaChosen(int gloska) {
    gameManager->SelectGloskaLoadGloskaMenu(gloska);
}

void MainMenuManager::LoadStartScene() {
    gameManager->LoadScene(scene::Start);
}

}  // namespace brumelka
