#include "Managers/ZdaniaManager.h"

namespace brumelka {

void ZdaniaManager::Register() {
    eng::ClassDef<ZdaniaManager> def("ZdaniaManager");
    RegisterShared(def);
    def.field("zdaniaClip", &ZdaniaManager::zdaniaClip);
}

void ZdaniaManager::Start() {
    Prologue();
    SetPlanszaNrTxt();
    StartCoroutine(WaitAndPlayNazwa(0.5f));
    StartCoroutine(WaitAndPlayOpisZadania(1.7f));
}

}  // namespace brumelka
