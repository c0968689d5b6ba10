#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Object.h"

namespace brumelka {

// A drop spot of the phrases board: "1" takes the first answer piece, "2" the second. Its image shows the
// answer's grey picture once the piece is placed; its circle collider is a trigger while it is empty.
class DraggableSpot : public eng::Component {
  public:
    ENG_CLASS_NAME(DraggableSpot)
    static void Register();
    void Start() override;

    std::string objName;
    // What the scene has happen once an answer piece is placed here: operations in the form of a button's
    // onClick ([{"target", "component", "method", "args"}]).
    nlohmann::json onFilled = nlohmann::json::array();

    const std::string& GetName() const { return objName; }
    // An answer piece has been placed on this spot.
    void Filled();

  private:
    std::vector<std::function<void()>> filledCalls_;
};

}  // namespace brumelka
