#pragma once
#include "Object.h"

namespace brumelka {

// The quit button: ends the program, silently. Where the program cannot end itself (a web page), it is
// not shown.
class BtnCloseApp : public eng::Component {
  public:
    const char* ClassName() const override { return "BtnCloseApp"; }
    static void Register();
    void Awake() override;
    void CloseApp();
};

}  // namespace brumelka
