#include "MenuBtn/NavButton.h"

#include "Managers/GameManager.h"
#include "Widgets.h"
#include "World.h"

namespace brumelka {

void NavButton::Start() {
    gameManager = FindGameManager(world());
    auto* btn = Get<eng::Button>();
    if (!btn)
        throw eng::ContentFault(world().currentSceneFile(), object()->Path() + "." + ClassName(),
                                "no button");
    GameManager* gm = gameManager;
    int scene = TargetScene();
    btn->AddListener([gm, scene] { gm->LoadScene(scene); });
}

}  // namespace brumelka
