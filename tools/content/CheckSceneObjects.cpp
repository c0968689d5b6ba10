// The scene list and every object of each scene as written: the files they name, the controllers they hold,
// and the names a controller's object fields may use.
#include <ContentJson.h>
#include <Fault.h>
#include <SceneFile.h>

#include <climits>
#include <set>

#include "Checker.h"

namespace brumelka::content::check {

// Walks from the scene list down through scenes, objects, components and buttons, adding faults
// and gathering what the controller checks need. CheckScenes loads each scene with its includes,
// CheckScene passes its objects to CheckObject, and that calls itself for children and
// CheckComponent for components. On the way managers_ collects the controllers and sceneObjects_
// the names in each scene, which is why this must run before CheckManagers. A part of the wrong
// shape is reported and left, and the walk goes on with its neighbours.
void Checker::CheckScenes() {
    auto list = LoadJson(kScenesFile, "", "");
    if (!list) return;
    // Set once the list file has parsed. CheckManagers and CheckClicks ask for it, so that an
    // unreadable list does not also bring a fault for each game and each button that loads a
    // scene.
    scenesRead_ = true;
    if (!list->is_array()) {
        Fault(kScenesFile, "", "a list of scene file paths is needed, " + eng::Got(*list));
        return;
    }
    if (list->empty()) Fault(kScenesFile, "", "no scenes; a list of scene file paths is needed");
    // Scenes are called by their position in the list, so bad and repeated entries count too. It
    // must be set before the loop, because CheckClicks runs inside it: with 7 entries, a button in
    // the first scene may load scene 6, though that one has not been read yet.
    sceneCount_ = static_cast<int>(list->size());
    std::set<std::string> done;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& item = (*list)[i];
        if (!item.is_string()) {
            Fault(kScenesFile, Index("", i), "a scene file path is needed, " + eng::Got(item));
            continue;
        }
        const std::string path = item.get<std::string>();
        // A scene listed twice is walked once; otherwise its controllers would be collected twice.
        // The path is tested before Normal is applied to it.
        if (!Usable(path, kScenesFile, Index("", i)) || !done.insert(Normal(path)).second) continue;
        if (auto scene = LoadJson(path, kScenesFile, Index("", i))) {
            // Parts of a scene are read as the game reads them.
            try {
                json whole = eng::ExpandSceneIncludes(*scene, path, [&](const std::string& part) {
                    auto j = LoadJson(part, path, "include");
                    // LoadJson has already said what is wrong with the part. The throw gives up
                    // this one scene, whose objects cannot be judged without the part, and the
                    // catch below adds where it was included.
                    if (!j) throw eng::ContentFault(path, "include", part + ": cannot be used");
                    return *j;
                });
                CheckScene(whole, path);
            } catch (const eng::ContentFault& f) {
                Add(false, f.what());
            }
        }
    }
}

void Checker::CheckScene(const json& scene, const std::string& file) {
    if (!scene.is_object()) {
        Fault(file, "", "a scene object is needed, " + eng::Got(scene));
        return;
    }
    scenes_[file] = scene;
    // The picture behind the whole scene, as the game decodes it.
    if (const json* bg = Member(scene, "backgroundImage")) {
        if (!bg->is_string())
            Fault(file, "backgroundImage", "a picture path is needed, " + eng::Got(*bg));
        else
            CheckAsset(bg->get<std::string>(), AssetKind::Picture, file, "backgroundImage");
    }
    for (const char* list : {"objects", "templates"}) {
        const json* objects = Member(scene, list);
        if (!objects) continue;
        if (!objects->is_array()) {
            Fault(file, list, "expected an array of objects, " + Got(*objects));
            continue;
        }
        // The prefix keeps templates apart: CheckObject sees "templates/" at the start of the
        // path, also for everything nested inside, and does not offer those names to the
        // controllers.
        const std::string parent = std::string_view(list) == "templates" ? "templates" : "";
        for (std::size_t i = 0; i < objects->size(); ++i)
            CheckObject((*objects)[i], file, parent, Index(list, i), 0);
    }
}

// Builds the object's path from its parent's: "Tile" inside "Board" becomes "Board/Tile", and a
// second child without a name becomes "Board/children[1]". That path is the place given in the
// faults below it.
void Checker::CheckObject(const json& object, const std::string& file, const std::string& parent,
                          const std::string& unnamed, int depth) {
    const std::string prefix = parent.empty() ? "" : parent + "/";
    if (!object.is_object()) {
        Fault(file, prefix + unnamed, "expected an object, " + Got(object));
        return;
    }
    // Top objects are at depth 0 and each level of children adds one. Returning here ends the
    // recursion, so nothing below the limit is looked at.
    if (depth > kMaxDepth) {
        Fault(file, prefix + unnamed, "objects nested more than " + std::to_string(kMaxDepth) + " deep");
        return;
    }
    const json* name = Member(object, "name");
    const std::string path =
        prefix + (name && name->is_string() && !name->get_ref<const std::string&>().empty()
                      ? name->get<std::string>()
                      : unnamed);
    // What a controller's object fields may name: a scene object by its name or its path.
    if (path.rfind("templates/", 0) != 0) {
        // Both forms are kept because a controller may use either: "Tile" inside "Board" can be
        // named "Tile" or "Board/Tile". An object without a name is entered by its path alone.
        if (name && name->is_string()) sceneObjects_[file].insert(name->get<std::string>());
        sceneObjects_[file].insert(path);
    }
    CheckNamedFile(object, "image", "sprite", AssetKind::Picture, file, path);
    CheckNamedFile(object, "text", "font", AssetKind::Font, file, path);
    CheckClicks(object, file, path);
    if (const json* components = Member(object, "components")) {
        if (!components->is_array())
            Fault(file, path + ".components", "expected an array, " + Got(*components));
        else
            for (std::size_t i = 0; i < components->size(); ++i)
                CheckComponent((*components)[i], file, path, Index(path + ".components", i));
    }
    if (const json* children = Member(object, "children")) {
        if (!children->is_array())
            Fault(file, path + ".children", "expected an array of objects, " + Got(*children));
        else
            for (std::size_t i = 0; i < children->size(); ++i)
                CheckObject((*children)[i], file, path, Index("children", i), depth + 1);
    }
}

// object.part.key, a path to a file of kind, e.g. image.sprite.
void Checker::CheckNamedFile(const json& object, const char* part, const char* key, AssetKind kind,
                             const std::string& file, const std::string& path) {
    const json* block = Member(object, part);
    // A missing block, like a missing key further down, simply means no file is named; only a
    // wrong type is a fault.
    if (!block) return;
    const std::string field = path + "." + part;
    if (!block->is_object()) {
        Fault(file, field, "expected an object, " + Got(*block));
        return;
    }
    const json* value = Member(*block, key);
    if (!value) return;
    if (!value->is_string())
        Fault(file, field + "." + key, "expected a path or null, " + Got(*value));
    else
        CheckAsset(value->get<std::string>(), kind, file, field + "." + key);
}

void Checker::CheckComponent(const json& component, const std::string& file, const std::string& path,
                             const std::string& where) {
    const json* type = Member(component, "type");
    if (!type || !type->is_string()) {
        Fault(file, where, "expected a component with a \"type\"");
        return;
    }
    const std::string label = eng::ComponentPlace(path, type->get<std::string>());
    const json* fields = Member(component, "fields");
    if (fields && !fields->is_object()) {
        Fault(file, label + ".fields", "expected an object, " + Got(*fields));
        return;
    }
    if (*type == "BtnGloskaMenu" && fields)
        if (const json* n = Member(*fields, "numberGloski")) {
            // The whole int range is let through so that the two mistakes get different messages:
            // text is told that a whole number is needed, while -1 or kPhonemes is told that there
            // is no such phoneme.
            auto index = eng::IntegerIn(*n, INT_MIN, INT_MAX);
            if (!index)
                Fault(file, label + ".numberGloski", "a whole number is needed, " + eng::Got(*n));
            else if (*index < 0 || *index >= kPhonemes)
                Fault(file, label + ".numberGloski", brumelka::NoPhoneme(*index));
        }
    const GameInfo* game = FindManager(type->get_ref<const std::string&>());
    // Recorded before the test for missing fields, so a controller without any still counts as
    // present in its scene. It then carries an empty object, and CheckManager reports each needed
    // field as not set.
    if (game) managers_.push_back({game, file, label, fields ? *fields : json::object()});
    if (!fields) return;
    for (const auto& item : fields->items()) {
        // Pack fields are left to CheckManager, which reads what they name as lists or records.
        // Taken here as well, the same file would be checked a second time as plain JSON.
        if (game && IsPackField(item.key(), game->packPrefix)) continue;
        CheckFieldFiles(item.value(), file, label + "." + item.key(), 0);
    }
}

// A button's operations that take a scene or a phoneme by number, their first argument read as the game
// reads it when the button is pressed.
void Checker::CheckClicks(const json& object, const std::string& file, const std::string& path) {
    const json* button = Member(object, "button");
    const json* clicks = button && button->is_object() ? Member(*button, "onClick") : nullptr;
    // Absent parts all end up as a null pointer in the lines above, so a button without click
    // operations leaves here without a message.
    if (!clicks || !clicks->is_array()) return;
    for (std::size_t i = 0; i < clicks->size(); ++i) {
        const json& bind = (*clicks)[i];
        const json* method = bind.is_object() ? Member(bind, "method") : nullptr;
        const json* args = bind.is_object() ? Member(bind, "args") : nullptr;
        if (!method || !method->is_string() || !args || !args->is_array() || args->empty()) continue;
        const bool scene = *method == "LoadScene" || *method == "LoadSelectedScene";
        const bool phoneme = *method == "SelectGloskaLoadGloskaMenu";
        if (!scene && !phoneme) continue;
        // The operation is counted from 0 as in the file, while "argument 1" in the message below
        // means the first, args[0].
        const std::string where = path + ".onClick[" + std::to_string(i) + "]";
        // A scene number is good from 0 to sceneCount_ - 1 and a phoneme from 0 to kPhonemes - 1.
        // Whether it is a whole number is judged in either case, the scene's range only when the
        // list was read.
        auto index = eng::IntegerIn((*args)[0], INT_MIN, INT_MAX);
        if (!index)
            Fault(file, where, "argument 1: a whole number is needed, " + eng::Got((*args)[0]));
        else if (scene && scenesRead_ && (*index < 0 || *index >= sceneCount_))
            Fault(file, where, kScenesFile + ": no scene " + std::to_string(*index));
        else if (phoneme && (*index < 0 || *index >= kPhonemes))
            Fault(file, where, brumelka::NoPhoneme(*index));
    }
}

// Strings in a component field that name a file by their extension.
void Checker::CheckFieldFiles(const json& value, const std::string& file, const std::string& field,
                              int depth) {
    // Depth is counted from the component field, apart from the nesting of objects, and keeps the
    // recursion bounded.
    if (depth > kMaxDepth) return;
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // Text without a known extension is left alone, so ordinary strings and object names such
        // as "Board/Tile" pass, while "a.png" and "a.PNG" are both decoded as pictures.
        if (auto kind = KindByExtension(text)) CheckAsset(text, *kind, file, field);
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            CheckFieldFiles(value[i], file, Index(field, i), depth + 1);
    } else if (value.is_object()) {
        // The place grows with the nesting: in field f of label L, the value {"a": ["x.png"]} is
        // reported at "L.f.a[0]".
        for (const auto& item : value.items())
            CheckFieldFiles(item.value(), file, field + "." + item.key(), depth + 1);
    }
}

}  // namespace brumelka::content::check
