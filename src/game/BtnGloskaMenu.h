#pragma once
#include "Object.h"

namespace brumelka {

class GameManager;

// A phoneme button of the main menu.
class BtnGloskaMenu : public eng::Component {
  public:
    const char* ClassName() const override { return "BtnGloskaMenu"; }
    static void Register();
    void Start() override;

    GameManager* gameManager = nullptr;
    int numberGloski = 0;
};

}  // namespace brumelka
