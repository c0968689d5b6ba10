#pragma once
#include "Event.h"
#include "Object.h"

namespace brumelka {

// A phoneme button of the main menu: a tap raises its phoneme for the menu to open.
class BtnGloskaMenu : public eng::Component {
  public:
    ENG_CLASS_NAME(BtnGloskaMenu)
    static void Register();
    void Start() override;

    int numberGloski = 0;
    eng::Event<int> chosen;
};

}  // namespace brumelka
