#include "Managers/SylabyManager.h"

namespace brumelka {

void SylabyManager::Register() {
    eng::ClassDef<SylabyManager> def("SylabyManager");
    RegisterShared(def);
    def.field("sylabyClip", &SylabyManager::sylabyClip);
}

void SylabyManager::Start() {
    Prologue();
    SetPlanszaNrTxt();
    StartCoroutine(WaitAndPlayNazwa(0.5f));
    StartCoroutine(WaitAndPlayOpisZadania(1.7f));
}

}  // namespace brumelka
