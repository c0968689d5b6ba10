#include "Managers/ZdaniaManager.h"

namespace brumelka {

namespace {
const BoardManager::PackTable<ZdaniaManager, ZdaniaManager::Pack> kZdaniaPacks = {
    &ZdaniaManager::zdania_0, &ZdaniaManager::zdania_1, &ZdaniaManager::zdania_2,  &ZdaniaManager::zdania_3,
    &ZdaniaManager::zdania_4, &ZdaniaManager::zdania_5, &ZdaniaManager::zdania_6,  &ZdaniaManager::zdania_7,
    &ZdaniaManager::zdania_8, &ZdaniaManager::zdania_9, &ZdaniaManager::zdania_10, &ZdaniaManager::zdania_11,
    &ZdaniaManager::zdania_12};
}  // namespace

void ZdaniaManager::Register() {
    eng::ClassDef<ZdaniaManager> def("ZdaniaManager");
    RegisterShared(def);
    RegisterPacks(def, "zdania", kZdaniaPacks);
    def.field("zdaniaClip", &ZdaniaManager::zdaniaClip);
}

void ZdaniaManager::SelectZadaniaByGloska(int gloska) {
    SelectPack(*this, gloska, kZdaniaPacks, selectedZdania);
}

void ZdaniaManager::Start() {
    Prologue();
    SetPlanszaNrTxt();
    StartSpokenClips();
}

}  // namespace brumelka
