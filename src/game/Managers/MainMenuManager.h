#pragma once
#include "Object.h"

namespace brumelka {

class GameManager;

class MainMenuManager : public eng::Component {
  public:
    const char* ClassName() const override { return "MainMenuManager"; }
    static void Register();
    void Start() override;
    void LoadStartScene();

    GameManager* gameManager = nullptr;
};

}  // namespace brumelka
