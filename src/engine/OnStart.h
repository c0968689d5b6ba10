#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "Object.h"

namespace eng {

// Lets a scene call a public operation when it starts (a decorative animation, say), as a button would.
class OnStart : public Component {
  public:
    ENG_CLASS_NAME(OnStart)
    void Start() override;
    Object* target = nullptr;
    std::string component;
    std::string method;
    nlohmann::json args = nlohmann::json::array();
};

}  // namespace eng
