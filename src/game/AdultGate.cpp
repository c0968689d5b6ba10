/*
 * Update counts how long the button is held and, at the limit, Open draws a sum and shows the
 * panel. Key checks the answer digit by digit; the right one stores the scene to return to, then
 * loads the corner. Open, Key and Close share answer_ and typed_.
 */
#include "AdultGate.h"

#include "ContentRecords/Gloski.h"
#include "Managers/GameManager.h"
#include "Reflect.h"
#include "World.h"

namespace brumelka {

void AdultGate::Register() {
    eng::ClassDef<AdultGate>()
        .field("panelGate", &AdultGate::panelGate)
        .field("txtGateQuestion", &AdultGate::txtGateQuestion)
        .field("txtGateAnswer", &AdultGate::txtGateAnswer)
        .field("fill", &AdultGate::fill)
        .method("Key", &AdultGate::Key)
        .method("Close", &AdultGate::Close);
}

void AdultGate::Start() {
    if (panelGate) panelGate->SetActive(false);
    ShowFill();
}

bool AdultGate::NeedsFrames() const {
    const auto* b = Get<eng::Button>();
    // A leftover held_ asks for one more frame after release, in which Update clears it.
    return (b && b->pressed) || held_ > 0;
}

void AdultGate::Update(float dt) {
    const auto* b = Get<eng::Button>();
    // An open panel counts as not pressed, so a finger still down does not start a second hold.
    const bool pressed = b && b->pressed && !(panelGate && panelGate->activeSelf());
    if (pressed) {
        held_ += dt;
        if (held_ >= kHoldSeconds) {
            held_ = 0;
            Open();
        }
    } else {
        held_ = 0;
    }
    // The frame after release draws once more, to empty the fill.
    if (pressed || wasPressed_) ShowFill();
    wasPressed_ = pressed;
}

void AdultGate::ShowFill() {
    if (!fill || !object()) return;
    const float h = object()->size.y;
    const float part = std::min(held_ / kHoldSeconds, 1.0f);
    fill->size = {object()->size.x, h * part};
    // Keeps the lower edge still: with h 100 and part 0.5, height 50 centred at -25 still starts
    // at -50.
    fill->localPosition = {0, -h / 2 + h * part / 2, fill->localPosition.z};
    fill->SetActive(part > 0);
}

void AdultGate::Open() {
    // The lower bound of b keeps the sum above 10: for a = 3, b starts at 8.
    const int a = world().RandomRange(3, 10), b = world().RandomRange(10 - a + 1, 10);
    answer_ = a + b;  // 11 to 18: two digits
    typed_.clear();
    if (txtGateQuestion)
        txtGateQuestion->SetText("Ile to jest " + std::to_string(a) + " + " + std::to_string(b) + "?");
    if (txtGateAnswer) txtGateAnswer->SetText("");
    if (panelGate) panelGate->SetActive(true);
}

void AdultGate::Key(int digit) {
    if (digit < 0 || digit > 9 || !panelGate || !panelGate->activeSelf()) return;
    typed_ += static_cast<char>('0' + digit);
    if (txtGateAnswer) txtGateAnswer->SetText(typed_);
    const std::string want = std::to_string(answer_);
    // Compares only what is typed so far: for 14, "1" waits and "13" closes.
    if (want.compare(0, typed_.size(), typed_) != 0) {
        Close();
        return;
    }
    if (typed_ == want) {
        Close();
        GameManager* gm = FindGameManager(world());
        gm->cornerReturnScene = world().sceneIndex();
        gm->LoadScene(scene::Kacik);
    }
}

void AdultGate::Close() {
    typed_.clear();
    if (panelGate) panelGate->SetActive(false);
}

}  // namespace brumelka
