#pragma once
#include <string>

#include "Object.h"
#include "Ref.h"
#include "Widgets.h"

namespace brumelka {

class GameManager;

// The phoneme menu: "Głoska " and the phoneme's name, one button per game.
class MenuGloskiManager : public eng::Component {
  public:
    ENG_CLASS_NAME(MenuGloskiManager)
    static void Register();
    void Start() override;
    void LoadSelectedScene(int sceneBuildIndex);

    eng::Ref<eng::Text> txtGloskaName;
    eng::Ref<eng::Image> imgLoad;
    eng::Ref<GameManager> gameManager;
    std::string selectedGloska;
};

}  // namespace brumelka
