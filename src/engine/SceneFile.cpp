/*
 * Replaces each include entry with the objects of the part it names, working down depth first.
 * List walks one list, Object goes into an object's children, and Part reads a file and hands its
 * objects back to List. They share chain, the files open at that moment, which is how a loop or
 * too deep a nesting is found. The changes in "set" are applied once the part's own includes are
 * replaced, so they reach objects that came from nested parts too. The scene passed in stays as it
 * is; the result is a copy.
 */
#include "SceneFile.h"

#include <vector>

#include "Fault.h"

namespace eng {

namespace {

using nlohmann::json;
constexpr int kMaxIncludeDepth = 8;

struct Expander {
    const std::function<json(const std::string&)>& read;
    std::vector<std::string> chain;  // the files being expanded, outermost first

    json List(const json& list, const std::string& file, const std::string& where) {
        // A value that is not a list is passed on unchanged, not refused here.
        if (!list.is_array()) return list;
        json out = json::array();
        for (size_t i = 0; i < list.size(); ++i) {
            const json& entry = list[i];
            // The index is the entry's place as written, before parts are spliced in: in [A,
            // include of 3 objects, B], B is still named [2], though it ends up fifth in the
            // result.
            const std::string at = where + "[" + std::to_string(i) + "]";
            if (entry.is_object() && entry.contains("include")) {
                for (json& o : Part(entry, file, at)) out.push_back(std::move(o));
            } else {
                out.push_back(Object(entry, file, at));
            }
        }
        return out;
    }

    json Object(const json& o, const std::string& file, const std::string& where) {
        if (!o.is_object() || !o.contains("children")) return o;
        json copy = o;
        copy["children"] = List(o["children"], file, where + ".children");
        return copy;
    }

    json Part(const json& entry, const std::string& file, const std::string& where) {
        const json& name = entry["include"];
        if (!name.is_string()) throw ContentFault(file, where + ".include", "a part file path is needed");
        const std::string part = name.get<std::string>();
        // Only files still open are in chain, so one part may be included twice side by side; it
        // is refused only inside itself.
        for (const std::string& f : chain)
            if (f == part) throw ContentFault(file, where + ".include", part + " includes itself");
        // The chain starts with the scene file, so its size is the depth of the part about to
        // open: the eighth nested part passes with size 8, the ninth fails with 9.
        if (static_cast<int>(chain.size()) > kMaxIncludeDepth)
            throw ContentFault(file, where + ".include", "parts nested too deep");
        json partScene = read(part);
        if (!partScene.is_object() || !partScene.contains("objects") || !partScene["objects"].is_array())
            throw ContentFault(part, "objects", "a part file holds an object with an \"objects\" list");
        chain.push_back(part);
        json objects = List(partScene["objects"], part, "objects");
        chain.pop_back();
        if (auto set = entry.find("set"); set != entry.end()) {
            if (!set->is_object()) throw ContentFault(file, where + ".set", "an object of changes by name");
            for (auto& [target, patch] : set->items()) {
                bool found = false;
                // The |= runs Patch on each object even after a match, so all objects sharing the
                // name get the changes.
                for (json& o : objects) found |= Patch(o, target, patch);
                if (!found) throw ContentFault(file, where + ".set." + target, "no such object in " + part);
            }
        }
        return objects;
    }

    static bool Patch(json& o, const std::string& target, const json& patch) {
        if (!o.is_object()) return false;
        bool found = false;
        if (o.value("name", std::string()) == target) {
            o.merge_patch(patch);
            found = true;
        }
        // The children are looked up after the merge, because the patch may have replaced or
        // removed them; objects it brought in are searched as well.
        if (auto c = o.find("children"); c != o.end() && c->is_array())
            for (json& ch : *c) found |= Patch(ch, target, patch);
        return found;
    }
};

}  // namespace

json ExpandSceneIncludes(const json& scene, const std::string& file,
                         const std::function<json(const std::string&)>& read) {
    if (!scene.is_object()) return scene;
    // With the scene file first in the chain, a part that includes the scene itself is refused
    // like any other loop.
    Expander e{read, {file}};
    json out = scene;
    for (const char* list : {"objects", "templates"})
        if (scene.contains(list)) out[list] = e.List(scene[list], file, list);
    return out;
}

}  // namespace eng
