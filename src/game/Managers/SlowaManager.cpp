#include "Managers/SlowaManager.h"

namespace brumelka {

namespace {
const BoardManager::PackTable<SlowaManager, SlowaManager::Pack> kSlowaPacks = {
    &SlowaManager::slowa_0, &SlowaManager::slowa_1, &SlowaManager::slowa_2,  &SlowaManager::slowa_3,
    &SlowaManager::slowa_4, &SlowaManager::slowa_5, &SlowaManager::slowa_6,  &SlowaManager::slowa_7,
    &SlowaManager::slowa_8, &SlowaManager::slowa_9, &SlowaManager::slowa_10, &SlowaManager::slowa_11,
    &SlowaManager::slowa_12};
}  // namespace

void SlowaManager::Register() {
    eng::ClassDef<SlowaManager> def("SlowaManager");
    RegisterShared(def);
    RegisterPacks(def, "slowa", kSlowaPacks);
    def.field("btnMenu", &SlowaManager::btnMenu);
    def.field("slowaClip", &SlowaManager::slowaClip);
}

void SlowaManager::SelectSlowaByGloska(int gloska) {
    SelectPack(*this, gloska, kSlowaPacks, selectedSlowa);
}

void SlowaManager::Start() {
    Prologue();
    SetPlanszaNrTxt();
    StartSpokenClips();
}

}  // namespace brumelka
