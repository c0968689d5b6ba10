#include "Managers/ZwrotyManager.h"

namespace brumelka {

namespace {
const BoardManager::PackTable<ZwrotyManager, ZwrotyManager::Pack> kZwrotyPacks = {
    &ZwrotyManager::zwroty_0, &ZwrotyManager::zwroty_1, &ZwrotyManager::zwroty_2,  &ZwrotyManager::zwroty_3,
    &ZwrotyManager::zwroty_4, &ZwrotyManager::zwroty_5, &ZwrotyManager::zwroty_6,  &ZwrotyManager::zwroty_7,
    &ZwrotyManager::zwroty_8, &ZwrotyManager::zwroty_9, &ZwrotyManager::zwroty_10, &ZwrotyManager::zwroty_11,
    &ZwrotyManager::zwroty_12};
}  // namespace

void ZwrotyManager::Register() {
    eng::ClassDef<ZwrotyManager> def("ZwrotyManager");
    RegisterShared(def);
    RegisterPacks(def, "zwroty", kZwrotyPacks);
    def.field("zwrotyClip", &ZwrotyManager::zwrotyClip);
}

void ZwrotyManager::SelectZwrotyByGloska(int gloska) {
    SelectPack(*this, gloska, kZwrotyPacks, selectedZwroty);
}

void ZwrotyManager::Start() {
    Prologue();
    SetPlanszaNrTxt();
    StartSpokenClips();
}

}  // namespace brumelka
