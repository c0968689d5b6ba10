#include "MenuBtn/BtnCloseApp.h"

#include "Platform.h"
#include "Reflect.h"
#include "World.h"

namespace brumelka {

void BtnCloseApp::Register() {
    eng::ClassDef<BtnCloseApp>("BtnCloseApp").method("CloseApp", &BtnCloseApp::CloseApp);
}

void BtnCloseApp::Awake() {
    if (!eng::platform::CanQuit()) object()->SetActive(false);
}

void BtnCloseApp::CloseApp() {
    world().Quit();
}

}  // namespace brumelka
