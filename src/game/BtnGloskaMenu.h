#pragma once
#include "Object.h"
#include "Ref.h"

namespace brumelka {

class GameManager;

// A phoneme button of the main menu.
class BtnGloskaMenu : public eng::Component {
  public:
    const char* ClassName() const override { return "BtnGloskaMenu"; }
    static void Register();
    void Start() override;

    eng::Ref<GameManager> gameManager;
    int numberGloski = 0;
};

}  // namespace brumelka
