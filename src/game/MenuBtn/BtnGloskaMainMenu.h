#pragma once
#include "ContentRecords/Gloski.h"
#include "MenuBtn/NavButton.h"

namespace brumelka {

// Leads to the phoneme menu of the phoneme already chosen.
class BtnGloskaMainMenu : public NavButton {
  public:
    ENG_CLASS_NAME(BtnGloskaMainMenu)
    static void Register();

  protected:
    int TargetScene() const override { return scene::GloskaMenu; }
};

}  // namespace brumelka
