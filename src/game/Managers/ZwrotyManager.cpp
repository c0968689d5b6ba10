#include "Managers/ZwrotyManager.h"

namespace brumelka {

void ZwrotyManager::Register() {
    eng::ClassDef<ZwrotyManager> def("ZwrotyManager");
    RegisterShared(def);
    Pack ZwrotyManager::*packs[13] = {
        &ZwrotyManager::zwroty_0, &ZwrotyManager::zwroty_1,  &ZwrotyManager::zwroty_2,
        &ZwrotyManager::zwroty_3, &ZwrotyManager::zwroty_4,  &ZwrotyManager::zwroty_5,
        &ZwrotyManager::zwroty_6, &ZwrotyManager::zwroty_7,  &ZwrotyManager::zwroty_8,
        &ZwrotyManager::zwroty_9, &ZwrotyManager::zwroty_10, &ZwrotyManager::zwroty_11,
        &ZwrotyManager::zwroty_12};
    for (int i = 0; i < 13; ++i) def.field("zwroty_" + std::to_string(i), packs[i]);
    def.field("zwrotyClip", &ZwrotyManager::zwrotyClip);
}

void ZwrotyManager::SelectZwrotyByGloska(int gloska) {
    SelectPack<Pack>(gloska,
                     {&zwroty_0, &zwroty_1, &zwroty_2, &zwroty_3, &zwroty_4, &zwroty_5, &zwroty_6, &zwroty_7,
                      &zwroty_8, &zwroty_9, &zwroty_10, &zwroty_11, &zwroty_12},
                     selectedZwroty);
}

void ZwrotyManager::Start() {
    Prologue();
    SetPlanszaNrTxt();
    StartCoroutine(WaitAndPlayNazwa(0.5f));
    StartCoroutine(WaitAndPlayOpisZadania(1.7f));
}

}  // namespace brumelka
