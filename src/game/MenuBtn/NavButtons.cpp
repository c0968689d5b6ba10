/*
 * Makes the three navigation buttons known to the reflection system by class alone, with no
 * methods or fields listed.
 */
#include "MenuBtn/BtnGloskaMainMenu.h"
#include "MenuBtn/BtnMainMenu.h"
#include "MenuBtn/BtnStartMenu.h"
#include "Reflect.h"

namespace brumelka {

void BtnGloskaMainMenu::Register() {
    eng::ClassDef<BtnGloskaMainMenu>();
}
void BtnMainMenu::Register() {
    eng::ClassDef<BtnMainMenu>();
}
void BtnStartMenu::Register() {
    eng::ClassDef<BtnStartMenu>();
}

}  // namespace brumelka
