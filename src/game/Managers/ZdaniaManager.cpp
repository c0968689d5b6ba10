#include "Managers/ZdaniaManager.h"

namespace brumelka {

void ZdaniaManager::Register() {
    eng::ClassDef<ZdaniaManager> def("ZdaniaManager");
    RegisterShared(def);
    Pack ZdaniaManager::*packs[13] = {
        &ZdaniaManager::zdania_0, &ZdaniaManager::zdania_1,  &ZdaniaManager::zdania_2,
        &ZdaniaManager::zdania_3, &ZdaniaManager::zdania_4,  &ZdaniaManager::zdania_5,
        &ZdaniaManager::zdania_6, &ZdaniaManager::zdania_7,  &ZdaniaManager::zdania_8,
        &ZdaniaManager::zdania_9, &ZdaniaManager::zdania_10, &ZdaniaManager::zdania_11,
        &ZdaniaManager::zdania_12};
    for (int i = 0; i < 13; ++i) def.field("zdania_" + std::to_string(i), packs[i]);
    def.field("zdaniaClip", &ZdaniaManager::zdaniaClip);
}

void ZdaniaManager::SelectZadaniaByGloska(int gloska) {
    SelectPack<Pack>(gloska,
                     {&zdania_0, &zdania_1, &zdania_2, &zdania_3, &zdania_4, &zdania_5, &zdania_6, &zdania_7,
                      &zdania_8, &zdania_9, &zdania_10, &zdania_11, &zdania_12},
                     selectedZdania);
}

void ZdaniaManager::Start() {
    Prologue();
    SetPlanszaNrTxt();
    StartCoroutine(WaitAndPlayNazwa(0.5f));
    StartCoroutine(WaitAndPlayOpisZadania(1.7f));
}

}  // namespace brumelka
