#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace eng {

// A scene file's object lists ("objects", and "children" at any depth) may hold an entry
// {"include": "scenes/parts/header.json", "set": {"objName": {...}}}: it stands for the objects of that part
// file (a JSON object with an "objects" list), each object named in "set" merged with what is given there
// (a JSON merge patch). Parts may include parts. Returns the scene with every include replaced; throws
// ContentFault (file, field) for a part that cannot be read, includes itself, or nests too deep.
nlohmann::json ExpandSceneIncludes(const nlohmann::json& scene, const std::string& file,
                                   const std::function<nlohmann::json(const std::string&)>& read);

}  // namespace eng
