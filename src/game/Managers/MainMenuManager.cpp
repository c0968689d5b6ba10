#include "Managers/MainMenuManager.h"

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
    gameManager->LoadScene(0);
}

}  // namespace brumelka
