#pragma once
#include <vector>

#include "Object.h"
#include "Ref.h"

namespace brumelka {

// The quit button: ends the program, silently. Where the program cannot end itself (a web page), it is
// not shown. In the kiosk a tap only clicks softly: the button must be held for kHoldSeconds, while a ring
// of dots round it fills, so that a child's passing hand never ends the game.
class BtnCloseApp : public eng::Component {
  public:
    ENG_CLASS_NAME(BtnCloseApp)
    static void Register();
    void Awake() override;
    void Update(float dt) override;
    void CloseApp();

    static constexpr float kHoldSeconds = 2.0f;
    static constexpr int kRingDots = 12;
    float held = 0;  // seconds the current press has lasted (kiosk)

  private:
    void ShowRing(int lit);
    std::vector<eng::Ref<eng::Object>> ring_;
    bool quitting_ = false;
};

}  // namespace brumelka
