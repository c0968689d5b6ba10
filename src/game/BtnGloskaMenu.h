#pragma once
#include "Object.h"
#include "Ref.h"

namespace brumelka {

class GameManager;

// A phoneme button of the main menu.
class BtnGloskaMenu : public eng::Component {
  public:
    ENG_CLASS_NAME(BtnGloskaMenu)
    static void Register();
    void Start() override;

    eng::Ref<GameManager> gameManager;
    int numberGloski = 0;
};

}  // namespace brumelka
