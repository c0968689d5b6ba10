#include "Managers/SlowaManager.h"

namespace brumelka {

void SlowaManager::Register() {
    eng::ClassDef<SlowaManager> def("SlowaManager");
    RegisterShared(def);
    def.field("slowaClip", &SlowaManager::slowaClip);
}

void SlowaManager::Start() {
    Prologue();
    SetPlanszaNrTxt();
    StartCoroutine(WaitAndPlayNazwa(0.5f));
    StartCoroutine(WaitAndPlayOpisZadania(1.7f));
}

}  // namespace brumelka
