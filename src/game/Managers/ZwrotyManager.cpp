#include "Managers/ZwrotyManager.h"

namespace brumelka {

void ZwrotyManager::Register() {
    eng::ClassDef<ZwrotyManager> def("ZwrotyManager");
    RegisterShared(def);
    def.field("zwrotyClip", &ZwrotyManager::zwrotyClip);
}

void ZwrotyManager::Start() {
    Prologue();
    SetPlanszaNrTxt();
    StartCoroutine(WaitAndPlayNazwa(0.5f));
    StartCoroutine(WaitAndPlayOpisZadania(1.7f));
}

}  // namespace brumelka
