/*
 * Ties the object's button to the scene a subclass names, asked for once at start; an object with
 * no button stops with a ContentFault.
 */
#include "MenuBtn/NavButton.h"

#include "Managers/GameManager.h"
#include "Widgets.h"
#include "World.h"

namespace brumelka {

void NavButton::Start() {
    gameManager = FindGameManager(world());
    auto* btn = Get<eng::Button>();
    if (!btn) throw eng::ContentFault(world().currentSceneFile(), Place(), "no button");
    GameManager* gm = gameManager;
    int scene = TargetScene();
    btn->AddListener([gm, scene] { gm->LoadScene(scene); });
}

}  // namespace brumelka
