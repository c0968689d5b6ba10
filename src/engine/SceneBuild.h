#pragma once
// What the scene loader shares between building a scene's objects (SceneLoader.cpp), reading the values of
// their descriptions (SceneValues.cpp) and linking them up once built (SceneLinks.cpp).
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "Template.h"
#include "World.h"

namespace eng {

class Button;
struct ClassInfo;

namespace loading {

using nlohmann::json;

struct PendingFields {
    Component* component;
    const ClassInfo* info;
    const json* fields;  // null when the scene gives none
    std::string path;
};

struct Build {
    Build(World& w, std::string f) : world(w), file(std::move(f)) {}
    World& world;
    std::string file;
    Object* instanceRoot = nullptr;
    const Template* spawning = nullptr;  // the template being copied, for an instance
    std::vector<Object*> objects;
    std::vector<PendingFields> fields;
    std::vector<std::pair<Button*, const json*>> bindings;
};

// Reads the values of one part of an object description ("pos", "image", ...). A value that is missing or
// null keeps its default; one of the wrong type or out of its range is a fault naming file, object and field,
// and keeps its default too: the rest of the object, and of the scene, is built all the same.
class Values {
  public:
    Values(Build& b, const json& d, std::string where) : b_(b), d_(d), where_(std::move(where)) {}

    // d[key] when it is there and not null.
    const json* Find(const char* key) const {
        if (!d_.is_object()) return nullptr;
        auto it = d_.find(key);
        return it == d_.end() || it->is_null() ? nullptr : &*it;
    }
    void Fault(const char* key, const std::string& why) const;

    bool Bool(const char* key, bool def) const;
    float Number(const char* key, float def, double lo, double hi) const;
    int Integer(const char* key, int def, int lo, int hi) const;
    std::string Text(const char* key, const std::string& def) const;
    // One of the words given; the first is the default.
    std::string Choice(const char* key, std::initializer_list<const char*> words) const;
    std::string Path(const char* key) const;
    // Two or three numbers (x, y[, z]) from lo to hi; the rest keep def.
    Vec3 Vector(const char* key, Vec3 def, double lo, double hi) const;
    // [r, g, b] or [r, g, b, a], each from 0 to 255.
    Color Colour(const char* key, Color def) const;
    // The part d[key] as an object to read values from, or null (a fault when it is not an object).
    const json* Part(const char* key) const;
    Values Of(const json& part, const char* key) const { return Values(b_, part, where_ + "." + key); }

  private:
    Build& b_;
    const json& d_;
    std::string where_;
};

// The fields of every component built, the templates they name and the bindings of the buttons, then every
// new object registered and awake.
void Finish(Build& b);

}  // namespace loading
}  // namespace eng
