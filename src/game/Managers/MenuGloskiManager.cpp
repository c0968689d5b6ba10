#include "Managers/MenuGloskiManager.h"

#include "Managers/GameManager.h"
#include "Reflect.h"

namespace brumelka {

void MenuGloskiManager::Register() {
    eng::ClassDef<MenuGloskiManager>("MenuGloskiManager")
        .field("txtGloskaName", &MenuGloskiManager::txtGloskaName)
        .field("imgLoad", &MenuGloskiManager::imgLoad)
        .method("LoadSelectedScene", &MenuGloskiManager::LoadSelectedScene);
}

void MenuGloskiManager::Start() {
    if (imgLoad) imgLoad->object()->SetActive(false);
    gameManager = FindGameManager(world());
    selectedGloska = GameManager::GetGloskaName(gameManager->GetSelectedGloska());
    if (txtGloskaName) txtGloskaName->SetText("Głoska " + selectedGloska);
}

void MenuGloskiManager::LoadSelectedScene(int sceneBuildIndex) {
    // Shown until the game's scene replaces the menu at the end of this frame.
    if (imgLoad) imgLoad->object()->SetActive(true);
    gameManager->LoadScene(sceneBuildIndex);
}

}  // namespace brumelka
