#include "MenuBtn/BtnCloseApp.h"

#include "Reflect.h"
#include "World.h"

namespace brumelka {

void BtnCloseApp::Register() {
    eng::ClassDef<BtnCloseApp>("BtnCloseApp").method("CloseApp", &BtnCloseApp::CloseApp);
}

void BtnCloseApp::CloseApp() {
    world().Quit();
}

}  // namespace brumelka
