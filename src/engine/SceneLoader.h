#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "World.h"

namespace eng {

// Builds objects from scene-file descriptions: widgets, components with their field values, the bindings of
// button clicks to public operations. Faults name the scene file and the object path.
class SceneLoader {
  public:
    // Creates the scene's root objects; returns the new components in creation order (already awake).
    static void LoadScene(World& world, const std::string& file, const nlohmann::json& scene);
    static Object* Instantiate(World& world, const TemplateRef& t, Object* parent);
};

}  // namespace eng
