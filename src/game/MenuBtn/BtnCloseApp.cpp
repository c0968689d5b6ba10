#include "MenuBtn/BtnCloseApp.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ContentRecords/Gloski.h"
#include "Managers/GameManager.h"
#include "Platform.h"
#include "Reflect.h"
#include "Widgets.h"
#include "World.h"

namespace brumelka {

namespace {
// The ring lies on the button itself, between its icon and its edge, so that it shows wherever the button
// sits (the start screen puts it in a corner, partly past the screen's edge at some shapes).
constexpr float kRingInset = 28, kDotSize = 26;
constexpr eng::Color kDotLit{255, 255, 255, 255}, kDotDim{255, 255, 255, 90};
}  // namespace

void BtnCloseApp::Register() {
    eng::ClassDef<BtnCloseApp>().method("CloseApp", &BtnCloseApp::CloseApp);
}

void BtnCloseApp::Awake() {
    if (!eng::platform::CanQuit()) object()->SetActive(false);
}

void BtnCloseApp::Update(float dt) {
    if (!world().kiosk || quitting_) return;
    const auto* button = object()->Get<eng::Button>();
    if (!button || !button->pressed || !button->Clickable()) {
        held = 0;
        ShowRing(-1);
        return;
    }
    held += dt;
    if (held >= kHoldSeconds) {
        quitting_ = true;
        ShowRing(kRingDots);
        world().Quit();
        return;
    }
    ShowRing(static_cast<int>(held / kHoldSeconds * kRingDots));
}

// lit < 0 hides the ring; otherwise that many dots, clockwise from the top, are lit and the rest dim.
void BtnCloseApp::ShowRing(int lit) {
    if (lit < 0) {
        for (auto& dot : ring_)
            if (dot) dot->SetActive(false);
        return;
    }
    if (ring_.empty()) {
        const float radius = std::min(object()->size.x, object()->size.y) / 2 - kRingInset;
        for (int i = 0; i < kRingDots; ++i) {
            eng::Object* dot = world().CreateObject("closeRing" + std::to_string(i), object());
            const float a = static_cast<float>(i) / kRingDots * 6.2831853f;
            // Canvas y grows upwards: the first dot is at the top, the next ones clockwise.
            dot->localPosition = {radius * std::sin(a), radius * std::cos(a), 0};
            dot->size = {kDotSize, kDotSize};
            auto* image = dot->Add<eng::Image>();
            image->raycastTarget = false;
            ring_.emplace_back(dot);
        }
    }
    for (int i = 0; i < static_cast<int>(ring_.size()); ++i) {
        if (!ring_[i]) continue;
        ring_[i]->SetActive(true);
        ring_[i]->Get<eng::Image>()->color = i < lit ? kDotLit : kDotDim;
    }
}

void BtnCloseApp::CloseApp() {
    if (world().kiosk) {
        // A tap in the kiosk: a soft click and nothing else; the held press quits (Update).
        if (!quitting_)
            if (GameManager* game = FindGameManager(world())) game->PlaySound(sound::Click);
        return;
    }
    world().Quit();
}

}  // namespace brumelka
