#include "Managers/SlowaManager.h"

namespace brumelka {

void SlowaManager::Register() {
    eng::ClassDef<SlowaManager> def("SlowaManager");
    RegisterShared(def);
    Pack SlowaManager::*packs[13] = {&SlowaManager::slowa_0, &SlowaManager::slowa_1,  &SlowaManager::slowa_2,
                                     &SlowaManager::slowa_3, &SlowaManager::slowa_4,  &SlowaManager::slowa_5,
                                     &SlowaManager::slowa_6, &SlowaManager::slowa_7,  &SlowaManager::slowa_8,
                                     &SlowaManager::slowa_9, &SlowaManager::slowa_10, &SlowaManager::slowa_11,
                                     &SlowaManager::slowa_12};
    for (int i = 0; i < 13; ++i) def.field("slowa_" + std::to_string(i), packs[i]);
    def.field("btnMenu", &SlowaManager::btnMenu);
    def.field("slowaClip", &SlowaManager::slowaClip);
}

void SlowaManager::SelectSlowaByGloska(int gloska) {
    SelectPack<Pack>(gloska,
                     {&slowa_0, &slowa_1, &slowa_2, &slowa_3, &slowa_4, &slowa_5, &slowa_6, &slowa_7,
                      &slowa_8, &slowa_9, &slowa_10, &slowa_11, &slowa_12},
                     selectedSlowa);
}

void SlowaManager::Start() {
    Prologue();
    SetPlanszaNrTxt();
    StartCoroutine(WaitAndPlayNazwa(0.5f));
    StartCoroutine(WaitAndPlayOpisZadania(1.7f));
}

}  // namespace brumelka
