#pragma once
#include <string>

#include "Object.h"
#include "Ref.h"
#include "Widgets.h"

namespace brumelka {

// The way into the adult's corner, on the start screen: the button must be held for kHoldSeconds (its
// fill rises meanwhile), then a sum a reader works out at a glance is answered on a keypad. A child's
// taps do not get through: a short press does nothing, and after a hold a wrong digit closes the question,
// so that guessing two digits in a row is needed at one try in a hundred, each try after another hold.
class AdultGate : public eng::Component {
  public:
    ENG_CLASS_NAME(AdultGate)
    static void Register();
    void Start() override;
    void Update(float dt) override;
    bool NeedsFrames() const override;

    static constexpr float kHoldSeconds = 3;
    eng::Ref<eng::Object> panelGate;
    eng::Ref<eng::Text> txtGateQuestion;
    eng::Ref<eng::Text> txtGateAnswer;
    eng::Ref<eng::Object> fill;

    void Open();  // the question, after the hold
    void Key(int digit);
    void Close();

  private:
    void ShowFill();
    float held_ = 0;
    bool wasPressed_ = false;
    int answer_ = 0;
    std::string typed_;
};

}  // namespace brumelka
