#pragma once
#include "Object.h"
#include "Ref.h"

namespace brumelka {

class GameManager;

class MainMenuManager : public eng::Component {
  public:
    ENG_CLASS_NAME(MainMenuManager)
    static void Register();
    void Start() override;
    void LoadStartScene();
    // Only the phonemes the adult chose for this child, laid out for their number.
    void ShowChosenGloski();
    // A phoneme button tapped: its phoneme's menu.
    void OnGloskaChosen(int gloska);

    eng::Ref<GameManager> gameManager;
};

}  // namespace brumelka
