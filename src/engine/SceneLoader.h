#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "World.h"

namespace eng {

// Builds objects from scene-file descriptions: widgets, components with their field values, the bindings of
// button clicks to public operations. Faults name the scene file and the object path.
class SceneLoader {
  public:
    // Creates the scene's objects and keeps its templates for Instantiate; once every field and binding is
    // set, each component is awake and waits for its Start.
    static void LoadScene(World& world, const std::string& file, const nlohmann::json& scene);
    static Object* Instantiate(World& world, const TemplateRef& t, Object* parent);
    // One binding of a scene file ({"target", "component", "method", "args"}; no target: `self`) as a call
    // that does nothing once its component is gone; `field` of `file` is where it is written. Null, with the
    // fault reported there, when the binding names no operation.
    static std::function<void()> Bind(World& world, Object* self, const nlohmann::json& binding,
                                      const std::string& file, const std::string& field,
                                      const std::function<Object*(const std::string&)>& find);
};

}  // namespace eng
