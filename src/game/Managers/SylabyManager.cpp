#include "Managers/SylabyManager.h"

namespace brumelka {

void SylabyManager::Register() {
    eng::ClassDef<SylabyManager> def("SylabyManager");
    RegisterShared(def);
    Pack SylabyManager::*packs[13] = {
        &SylabyManager::sylaby_0, &SylabyManager::sylaby_1,  &SylabyManager::sylaby_2,
        &SylabyManager::sylaby_3, &SylabyManager::sylaby_4,  &SylabyManager::sylaby_5,
        &SylabyManager::sylaby_6, &SylabyManager::sylaby_7,  &SylabyManager::sylaby_8,
        &SylabyManager::sylaby_9, &SylabyManager::sylaby_10, &SylabyManager::sylaby_11,
        &SylabyManager::sylaby_12};
    for (int i = 0; i < 13; ++i) def.field("sylaby_" + std::to_string(i), packs[i]);
    def.field("btnSylaby", &SylabyManager::btnSylaby);
    def.field("btnImg", &SylabyManager::btnImg);
    def.field("sylabyClip", &SylabyManager::sylabyClip);
}

void SylabyManager::SelectSylabyByGloska(int gloska) {
    SelectPack<Pack>(gloska,
                     {&sylaby_0, &sylaby_1, &sylaby_2, &sylaby_3, &sylaby_4, &sylaby_5, &sylaby_6, &sylaby_7,
                      &sylaby_8, &sylaby_9, &sylaby_10, &sylaby_11, &sylaby_12},
                     selectedSylaby);
}

void SylabyManager::Start() {
    Prologue();
    SetPlanszaNrTxt();
    StartCoroutine(WaitAndPlayNazwa(0.5f));
    StartCoroutine(WaitAndPlayOpisZadania(1.7f));
}

}  // namespace brumelka
