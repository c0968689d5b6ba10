#pragma once
#include "Object.h"
#include "Ref.h"

namespace brumelka {

class GameManager;

// A button that leads to one fixed scene through the application controller.
class NavButton : public eng::Component {
  public:
    void Start() override;
    eng::Ref<GameManager> gameManager;

  protected:
    virtual int TargetScene() const = 0;
};

}  // namespace brumelka
