#pragma once
#include "ContentRecords/Gloski.h"
#include "MenuBtn/NavButton.h"

namespace brumelka {

// Leads to the main menu.
class BtnMainMenu : public NavButton {
  public:
    ENG_CLASS_NAME(BtnMainMenu)
    static void Register();

  protected:
    int TargetScene() const override { return scene::MainMenu; }
};

}  // namespace brumelka
