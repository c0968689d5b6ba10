#pragma once
#include "ContentRecords/Gloski.h"
#include "MenuBtn/NavButton.h"

namespace brumelka {

// Leads to the start screen.
class BtnStartMenu : public NavButton {
  public:
    ENG_CLASS_NAME(BtnStartMenu)
    static void Register();

  protected:
    int TargetScene() const override { return scene::Start; }
};

}  // namespace brumelka
