// A scene's objects linked up once built: component fields set (references found in the scene or the copy,
// templates refused when a copy would spawn itself), button clicks bound to operations, then every new
// object registered and awake.
#include <functional>
#include <map>
#include <set>

#include "ContentJson.h"
#include "Fault.h"
#include "Reflect.h"
#include "SceneBuild.h"
#include "SceneLoader.h"
#include "Utf8.h"
#include "Widgets.h"

namespace eng {

namespace loading {

namespace {

// Matches a key by name, by full path, or by path below root: with root at "Canvas/Card", the key
// "Face/Icon" finds "Canvas/Card/Face/Icon". The search is depth-first in child order and the
// first match wins, so a name used twice gives the earlier one.
Object* FindIn(Object* root, const std::string& key) {
    if (!root) return nullptr;
    if (root->name == key) return root;
    std::string rootPath = root->Path();
    std::function<Object*(Object*)> walk = [&](Object* o) -> Object* {
        if (o->name == key || o->Path() == key || o->Path() == rootPath + "/" + key) return o;
        for (auto& c : o->children())
            if (Object* f = walk(c.get())) return f;
        return nullptr;
    };
    return walk(root);
}

// True when template `from` leads to `to` through the templates their copies were seen to spawn.
bool Spawns(const std::map<std::string, std::set<std::string>>& edges, const std::string& from,
            const std::string& to) {
    // A template already seen is not expanded again, so the search ends even if the edges form a
    // loop.
    std::set<std::string> seen;
    std::vector<std::string> todo{from};
    while (!todo.empty()) {
        std::string t = todo.back();
        todo.pop_back();
        if (t == to) return true;
        if (!seen.insert(t).second) continue;
        if (auto it = edges.find(t); it != edges.end())
            todo.insert(todo.end(), it->second.begin(), it->second.end());
    }
    return false;
}

}  // namespace

// Runs on a Build whose objects all exist already, so a field or a binding may name an object
// written later in the scene. The order matters: fields, then bindings, then registering, then
// Awake, so that a component wakes with its values set and the buttons bound.
void Finish(Build& b) {
    World& w = b.world;
    LoadContext ctx{w, b.file, "", nullptr, nullptr};
    // The copy's own objects come first, so a reference inside an instance finds its own part and
    // not one of the same name elsewhere. For a whole scene instanceRoot is null and the world is
    // asked directly.
    ctx.findObject = [&](const std::string& key) -> Object* {
        if (Object* o = FindIn(b.instanceRoot, key)) return o;
        return w.FindByNameOrPath(key);
    };
    ctx.findTemplate = [&](const std::string& key) -> TemplateRef {
        auto it = w.templates_.find(key);
        if (it == w.templates_.end()) return nullptr;
        // A copy that would spawn its own template again (directly or through others) would grow without end.
        if (b.spawning) {
            const std::string& self = b.spawning->name;
            // The edges are learned as copies are made. Copying A with a field naming B records A
            // -> B; when B is copied later and a field names A, the search from A reaches B and
            // the reference is refused. A key equal to self matches at the first step.
            if (Spawns(w.templateSpawns_, key, self))
                ctx.Fail("the template \"" + self + "\" would spawn itself" +
                         (key == self ? "" : " through \"" + key + "\""));
            w.templateSpawns_[self].insert(key);
        }
        return it->second;
    };
    for (auto& pf : b.fields) {
        // A required field counts as given when its key is there, whatever its value; checking the
        // value is left to the setter. A missing one is reported, but the component stays and its
        // other fields are still set.
        for (auto& [name, least] : pf.info->required)
            if (!pf.fields || !pf.fields->contains(name))
                w.ReportFault(b.file, pf.path + "." + name,
                              "not set" + (least ? "; at least " + std::to_string(least) + " entries needed"
                                                 : std::string()));
        if (!pf.fields) continue;
        for (auto& [name, value] : pf.fields->items()) {
            ctx.where = pf.path + "." + name;
            auto setter = pf.info->fields.find(name);
            if (setter == pf.info->fields.end()) {
                // The name comes from the scene file and can be of any length, so it is cut; the
                // cut may split a character, which is why ValidUtf8 is applied after it.
                w.ReportFault(b.file, ValidUtf8(ctx.where.substr(0, 400)), "no such field");
                continue;
            }
            // Caught per field, so one bad value leaves the following fields to be set. The text
            // of a ContentFault is reported as it stands; other exceptions get the file and the
            // field added.
            try {
                setter->second(*pf.component, value, ctx);
            } catch (const ContentFault& f) {
                w.ReportFault(f.what());
            } catch (const std::exception& e) {
                w.ReportFault(b.file, ctx.where, e.what());
            }
        }
    }
    // A binding that fails gives an empty function and adds no listener; the others in the list
    // are still bound, in their written order.
    for (auto& [btn, list] : b.bindings)
        for (size_t i = 0; i < list->size(); ++i)
            if (auto call = SceneLoader::Bind(w, btn->object(), (*list)[i], b.file,
                                              btn->object()->Path() + ".onClick[" + std::to_string(i) + "]",
                                              ctx.findObject))
                btn->AddListener(std::move(call));
    // Two separate loops: every new object is registered before the first Awake runs. Objects are
    // listed parents before children, so a parent's components wake before those of its children.
    for (Object* o : b.objects) w.RegisterNew(o);
    for (Object* o : b.objects)
        for (auto& c : o->components()) w.CallSafely(c->ClassName(), [&] { c->Awake(); });
}

}  // namespace loading

using nlohmann::json;

// Target, component and method are resolved here, once, so a wrong name is reported when the scene
// is built and not at the click. The arguments are only known to be a list at this point; the
// operation receives them when the call is made.
std::function<void()> SceneLoader::Bind(World& w, Object* self, const json& bind, const std::string& file,
                                        const std::string& field,
                                        const std::function<Object*(const std::string&)>& find) {
    if (!bind.is_object()) {
        w.ReportFault(file, field, "an object naming an operation is needed, " + Got(bind));
        return nullptr;
    }
    // The binding's parts are read with their types checked; a fault names the binding and the part.
    auto fault = [&](const std::string& part, const std::string& why) {
        w.ReportFault(file, field + "." + part, why);
    };
    // Gives "" for a part that is missing, null or refused, so the checks below need to handle
    // only one case.
    auto text = [&](const char* key) -> std::string {
        auto it = bind.find(key);
        if (it == bind.end() || it->is_null()) return "";
        if (it->is_string() && it->get_ref<const std::string&>().size() <= kMaxTextBytes)
            return it->get<std::string>();
        fault(key, "a text is needed, " + Got(*it));
        return "";
    };
    std::string target = text("target");
    // An empty target means self; find is called only for a name that was given.
    Object* to = target.empty() ? self : find(target);
    if (!to) {
        w.ReportFault(file, field, "no object named \"" + ValidUtf8(target) + "\"");
        return nullptr;
    }
    std::string type = text("component");
    std::string method = text("method");
    json args = json::array();
    if (auto a = bind.find("args"); a != bind.end() && !a->is_null()) {
        if (!a->is_array()) {
            fault("args", "a list of arguments is needed, " + Got(*a));
            return nullptr;
        }
        args = *a;
    }
    if (const Registry::Operation op = Registry::Get().FindOperation(*to, type, method); op.invoke) {
        auto invoke = *op.invoke;
        Component* comp = op.component;
        // The call may outlive the component, and comp is a plain pointer. The weak pointer tells
        // whether it may still be used, without keeping the component alive.
        std::weak_ptr<void> life = comp->Life();
        // A bad argument is a fault of this binding, named so.
        return [comp, life, invoke, args, file, field] {
            if (life.expired()) return;
            try {
                invoke(*comp, args);
            } catch (const ContentFault&) {
                // A ContentFault goes on unchanged; this clause must stay before the general one,
                // which would give it the binding's place instead.
                throw;
            } catch (const std::exception& e) {
                throw ContentFault(file, field, e.what());
            }
        };
    }
    w.ReportFault(file, field,
                  "\"" + to->Path() + "\" has no operation " + ValidUtf8(type) + "." + ValidUtf8(method));
    return nullptr;
}

}  // namespace eng
