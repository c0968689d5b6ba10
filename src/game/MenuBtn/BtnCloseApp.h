#pragma once
#include "Object.h"

namespace brumelka {

// The quit button: ends the program, silently.
class BtnCloseApp : public eng::Component {
  public:
    const char* ClassName() const override { return "BtnCloseApp"; }
    static void Register();
    void CloseApp();
};

}  // namespace brumelka
