#include "Managers/SylabyManager.h"

namespace brumelka {

namespace {
const BoardManager::PackTable<SylabyManager, SylabyManager::Pack> kSylabyPacks = {
    &SylabyManager::sylaby_0, &SylabyManager::sylaby_1, &SylabyManager::sylaby_2,  &SylabyManager::sylaby_3,
    &SylabyManager::sylaby_4, &SylabyManager::sylaby_5, &SylabyManager::sylaby_6,  &SylabyManager::sylaby_7,
    &SylabyManager::sylaby_8, &SylabyManager::sylaby_9, &SylabyManager::sylaby_10, &SylabyManager::sylaby_11,
    &SylabyManager::sylaby_12};
}  // namespace

void SylabyManager::Register() {
    eng::ClassDef<SylabyManager> def("SylabyManager");
    RegisterShared(def);
    RegisterPacks(def, "sylaby", kSylabyPacks);
    def.field("btnSylaby", &SylabyManager::btnSylaby);
    def.field("btnImg", &SylabyManager::btnImg);
    def.field("sylabyClip", &SylabyManager::sylabyClip);
}

void SylabyManager::SelectSylabyByGloska(int gloska) {
    SelectPack(*this, gloska, kSylabyPacks, selectedSylaby);
}

void SylabyManager::Start() {
    Prologue();
    SetPlanszaNrTxt();
    StartSpokenClips();
}

}  // namespace brumelka
