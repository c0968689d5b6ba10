#include "Managers/MainMenuManager.h"
#include "ContentRecords/Gloski.h"

#include "Managers/GameManager.h"
#include "Reflect.h"

namespace brumelka {

void MainMenuManager::Register() {
    eng::ClassDef<MainMenuManager>("MainMenuManager")
        .method("LoadStartScene", &MainMenuManager::LoadStartScene);
}

void MainMenuManager::Start() {
    gameManager = FindGameManager(world());
}

void MainMenuManager::LoadStartScene() {
    gameManager->LoadScene(scene::Start);
}

}  // namespace brumelka
