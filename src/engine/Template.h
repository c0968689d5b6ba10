#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace eng {

// A template: an object tree described in a scene file, copied at run time.
struct Template {
    std::string sceneFile;
    std::string name;
    nlohmann::json description;
};
using TemplateRef = std::shared_ptr<const Template>;

}  // namespace eng
