#include "Managers/MenuGloskiManager.h"

#include "ContentRecords/Gloski.h"
#include "Managers/GameManager.h"
#include "Reflect.h"

namespace brumelka {

void MenuGloskiManager::Register() {
    eng::ClassDef<MenuGloskiManager>()
        .field("txtGloskaName", &MenuGloskiManager::txtGloskaName)
        .field("imgLoad", &MenuGloskiManager::imgLoad)
        .method("LoadSelectedScene", &MenuGloskiManager::LoadSelectedScene);
}

void MenuGloskiManager::Start() {
    if (imgLoad) imgLoad->object()->SetActive(false);
    gameManager = FindGameManager(world());
    selectedGloska = GameManager::GetGloskaName(gameManager->GetSelectedGloska());
    if (txtGloskaName) txtGloskaName->SetText("Głoska " + selectedGloska);
    // The phoneme's pictures and recordings, where they come when first needed, start coming now.
    const int g = gameManager->GetSelectedGloska();
    if (g >= 0 && g < kGloskaCount) world().assets.Prepare(kGloskaKeys[g]);
}

void MenuGloskiManager::LoadSelectedScene(int sceneBuildIndex) {
    // Shown until the game's scene replaces the menu at the end of this frame (or, where content arrives
    // when first needed, once it is in).
    if (imgLoad) imgLoad->object()->SetActive(true);
    gameManager->LoadScene(sceneBuildIndex);
}

}  // namespace brumelka
