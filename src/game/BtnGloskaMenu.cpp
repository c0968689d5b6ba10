#include "BtnGloskaMenu.h"

#include "Managers/GameManager.h"
#include "Reflect.h"
#include "Widgets.h"

namespace brumelka {

void BtnGloskaMenu::Register() {
    eng::ClassDef<BtnGloskaMenu>("BtnGloskaMenu").field("numberGloski", &BtnGloskaMenu::numberGloski);
}

void BtnGloskaMenu::Start() {
    gameManager = FindGameManager(world());
    auto* btn = Get<eng::Button>();
    if (!btn)
        throw eng::ContentFault(world().currentSceneFile(), object()->Path() + ".BtnGloskaMenu", "no button");
    btn->interactable = true;
    GameManager* gm = gameManager;
    int n = numberGloski;
    btn->AddListener([gm, n] { gm->SelectGloskaLoadGloskaMenu(n); });
}

}  // namespace brumelka
