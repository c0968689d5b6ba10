#include "BtnGloskaMenu.h"

#include "ContentRecords/Gloski.h"
#include "Reflect.h"
#include "Widgets.h"

namespace brumelka {

void BtnGloskaMenu::Register() {
    eng::ClassDef<BtnGloskaMenu>().field("numberGloski", &BtnGloskaMenu::numberGloski);
}

void BtnGloskaMenu::Start() {
    auto* btn = Get<eng::Button>();
    if (!btn) throw eng::ContentFault(world().currentSceneFile(), Place(), "no button");
    // Refused as the scene starts, as the check refuses it, not when a child taps it.
    if (numberGloski < 0 || numberGloski >= kGloskaCount)
        throw eng::ContentFault(world().currentSceneFile(), Place("numberGloski"), NoPhoneme(numberGloski));
    btn->interactable = true;
    const int n = numberGloski;
    btn->AddListener([this, life = Life(), n] {
        if (!life.expired()) chosen.Raise(n);
    });
}

}  // namespace brumelka
