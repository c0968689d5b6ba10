#include "SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Collider.h"
#include "ContentJson.h"
#include "ContentPath.h"
#include "Reflect.h"
#include "Utf8.h"
#include "Widgets.h"

namespace eng {

namespace {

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
    void Fault(const char* key, const std::string& why) const {
        b_.world.ReportFault(b_.file + ": " + where_ + "." + key + ": " + why);
    }

    bool Bool(const char* key, bool def) const {
        const json* v = Find(key);
        if (!v) return def;
        if (v->is_boolean()) return v->get<bool>();
        Fault(key, "true or false is needed, " + Got(*v));
        return def;
    }
    float Number(const char* key, float def, double lo, double hi) const {
        const json* v = Find(key);
        if (!v) return def;
        if (auto n = NumberIn(*v, lo, hi)) return static_cast<float>(*n);
        Fault(key, NeedNumber(lo, hi, *v));
        return def;
    }
    int Integer(const char* key, int def, int lo, int hi) const {
        const json* v = Find(key);
        if (!v) return def;
        if (auto n = IntegerIn(*v, lo, hi)) return *n;
        Fault(key, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                       " is needed, " + Got(*v));
        return def;
    }
    std::string Text(const char* key, const std::string& def) const {
        const json* v = Find(key);
        if (!v) return def;
        if (!v->is_string()) {
            Fault(key, "a text is needed, " + Got(*v));
            return def;
        }
        const std::string& s = v->get_ref<const std::string&>();
        if (s.size() > kMaxTextBytes) {
            Fault(key, "a text of " + std::to_string(s.size()) + " bytes, more than the " +
                           std::to_string(kMaxTextBytes) + " a text may have");
            return def;
        }
        return s;
    }
    // One of the words given; the first is the default.
    std::string Choice(const char* key, std::initializer_list<const char*> words) const {
        std::string got = Text(key, *words.begin());
        for (const char* w : words)
            if (got == w) return got;
        std::string list;
        for (const char* w : words) list += std::string(list.empty() ? "" : " or ") + "\"" + w + "\"";
        Fault(key, list + " is needed, got \"" + ValidUtf8(got.substr(0, 80)) + "\"");
        return *words.begin();
    }
    std::string Path(const char* key) const {
        std::string p = Text(key, "");
        if (p.empty()) return p;
        if (auto problem = ContentPathProblem(p)) {
            Fault(key, "\"" + ValidUtf8(p.substr(0, 200)) + "\": " + *problem);
            return "";
        }
        return p;
    }
    // Two or three numbers (x, y[, z]) from lo to hi; the rest keep def.
    Vec3 Vector(const char* key, Vec3 def, double lo, double hi) const {
        const json* v = Find(key);
        if (!v) return def;
        bool ok = v->is_array() && v->size() >= 2 && v->size() <= 3;
        Vec3 out = def;
        float* parts[3] = {&out.x, &out.y, &out.z};
        for (size_t i = 0; ok && i < v->size(); ++i) {
            auto n = NumberIn((*v)[i], lo, hi);
            if (n)
                *parts[i] = static_cast<float>(*n);
            else
                ok = false;
        }
        if (ok) return out;
        char range[96];
        std::snprintf(range, sizeof range, "two or three numbers from %g to %g are needed", lo, hi);
        Fault(key, std::string(range) + ", " + Got(*v));
        return def;
    }
    // [r, g, b] or [r, g, b, a], each from 0 to 255.
    Color Colour(const char* key, Color def) const {
        const json* v = Find(key);
        if (!v) return def;
        bool ok = v->is_array() && v->size() >= 3 && v->size() <= 4;
        unsigned char c[4] = {0, 0, 0, 255};
        for (size_t i = 0; ok && i < v->size(); ++i) {
            auto n = IntegerIn((*v)[i], 0, 255);
            if (n)
                c[i] = static_cast<unsigned char>(*n);
            else
                ok = false;
        }
        if (ok) return Color{c[0], c[1], c[2], c[3]};
        Fault(key, "three or four whole numbers from 0 to 255 are needed, " + Got(*v));
        return def;
    }
    // The part d[key] as an object to read values from, or null (a fault when it is not an object).
    const json* Part(const char* key) const {
        const json* v = Find(key);
        if (v && !v->is_object()) {
            Fault(key, "an object is needed, " + Got(*v));
            return nullptr;
        }
        return v;
    }
    Values Of(const json& part, const char* key) const { return Values(b_, part, where_ + "." + key); }

  private:
    Build& b_;
    const json& d_;
    std::string where_;
};

Object* BuildObject(const json& d, Object* parent, Build& b, const std::string& unnamed) {
    World& w = b.world;
    const std::string parentPath = parent ? parent->Path() + "/" : "";
    if (!d.is_object()) {
        w.ReportFault(b.file + ": " + parentPath + unnamed + ": an object is needed, " + Got(d));
        return nullptr;
    }
    Values top(b, d, parentPath + unnamed);
    Object* o = w.CreateObject(top.Text("name", "object"), parent);
    b.objects.push_back(o);
    const std::string where = o->Path();
    Values v(b, d, where);
    o->SetActive(v.Bool("active", true));
    o->localPosition = v.Vector("pos", {}, -kMaxCoordinate, kMaxCoordinate);
    o->localScale = v.Vector("scale", {1, 1, 1}, -kMaxScale, kMaxScale);
    // Sizes below 0 are refused: a layout divides by them.
    Vec3 size = v.Vector("size", {100, 100, 0}, 0, kMaxCoordinate);
    o->size = {size.x, size.y};
    // "anchor": [x, y], each -1, 0 or 1: the edge of the canvas it goes with; "stretch": grows with it.
    if (const json* a = v.Find("anchor")) {
        auto x = a->is_array() && a->size() == 2 ? IntegerIn((*a)[0], -1, 1) : std::nullopt;
        auto y = a->is_array() && a->size() == 2 ? IntegerIn((*a)[1], -1, 1) : std::nullopt;
        if (x && y) {
            o->anchorX = *x;
            o->anchorY = *y;
        } else {
            v.Fault("anchor", "two whole numbers from -1 to 1 are needed, " + Got(*a));
        }
    }
    if (v.Find("stretch")) o->stretch = v.Bool("stretch", false) ? 1 : 0;
    if (const json* part = v.Part("image")) {
        Values p = v.Of(*part, "image");
        auto* img = o->Add<Image>();
        img->sprite = w.assets.GetSprite(p.Path("sprite"));
        img->color = p.Colour("color", Color{});
        img->slice = p.Integer("slice", 0, 0, 4096);
        img->preserveAspect = p.Bool("preserveAspect", false);
        img->raycastTarget = p.Bool("raycast", true);
    }
    if (const json* part = v.Part("text")) {
        Values p = v.Of(*part, "text");
        auto* t = o->Add<Text>();
        t->SetText(p.Text("text", ""));
        std::string font = p.Path("font");
        if (!font.empty()) t->font = font;
        t->fontSize = p.Number("size", t->fontSize, 0, 10000);
        t->color = p.Colour("color", t->color);
        std::string a = p.Choice("align", {"center", "left", "right"});
        t->align = a == "left" ? Text::Align::Left : a == "right" ? Text::Align::Right : Text::Align::Center;
    }
    if (const json* part = v.Part("button")) {
        Values p = v.Of(*part, "button");
        auto* btn = o->Add<Button>();
        btn->interactable = p.Bool("interactable", true);
        btn->enabled = p.Bool("enabled", true);
        if (const json* oc = p.Find("onClick")) {
            if (oc->is_array())
                b.bindings.emplace_back(btn, oc);
            else
                p.Fault("onClick", "a list of operations is needed, " + Got(*oc));
        }
    }
    if (const json* part = v.Part("layout")) {
        Values p = v.Of(*part, "layout");
        auto* l = o->Add<Layout>();
        std::string k = p.Choice("type", {"grid", "row", "column", "free"});
        l->kind = k == "row"      ? Layout::Kind::Row
                  : k == "column" ? Layout::Kind::Column
                  : k == "free"   ? Layout::Kind::Free
                                  : Layout::Kind::Grid;
        l->columns = p.Integer("columns", 0, 0, 1000);
        Vec3 sp = p.Vector("spacing", {20, 20, 0}, -kMaxCoordinate, kMaxCoordinate);
        l->spacing = {sp.x, sp.y};
        Vec3 cell = p.Vector("cell", {0, 0, 0}, 0, kMaxCoordinate);
        l->cell = {cell.x, cell.y};
        l->aspect = p.Number("aspect", 1.0f, 0.01, 100);
        l->padding = p.Number("padding", 0.0f, 0, kMaxCoordinate);
        l->fit = p.Bool("fit", false);
        l->maxScale = p.Number("maxScale", 0.0f, 0, 100);
        l->hug = p.Bool("hug", false);
    }
    if (const json* part = v.Part("collider")) {
        Values p = v.Of(*part, "collider");
        auto* c = o->Add<Collider>();
        c->isTrigger = p.Bool("trigger", false);
        c->dynamic = p.Choice("body", {"static", "dynamic"}) == "dynamic";
        c->shape =
            p.Choice("shape", {"box", "circle"}) == "circle" ? Collider::Shape::Circle : Collider::Shape::Box;
        Vec3 bs = p.Vector("size", {0, 0, 0}, 0, kMaxCoordinate);
        c->boxSize = {bs.x, bs.y};
        c->radius = p.Number("radius", 0.0f, 0, kMaxCoordinate);
    }
    if (const json* list = v.Find("components")) {
        if (!list->is_array()) v.Fault("components", "a list is needed, " + Got(*list));
        for (size_t i = 0; list->is_array() && i < list->size(); ++i) {
            const json& cd = (*list)[i];
            const std::string at = "components[" + std::to_string(i) + "]";
            Values cv = v.Of(cd, at.c_str());
            if (!cd.is_object()) {
                v.Fault(at.c_str(), "an object with a \"type\" is needed, " + Got(cd));
                continue;
            }
            std::string type = cv.Text("type", "");
            const ClassInfo* info = Registry::Get().Find(type);
            if (!info) {
                w.ReportFault(b.file + ": " + where + ": no component class \"" +
                              ValidUtf8(type.substr(0, 200)) + "\"");
                continue;
            }
            Component* c = o->AddComponent(info->make());
            const json* f = cv.Find("fields");
            if (f && !f->is_object()) {
                w.ReportFault(b.file + ": " + where + "/" + type + ".fields: an object is needed, " +
                              Got(*f));
                f = nullptr;
            }
            b.fields.push_back(PendingFields{c, info, f, where + "/" + type});
        }
    }
    if (const json* kids = v.Find("children")) {
        if (!kids->is_array()) v.Fault("children", "a list of objects is needed, " + Got(*kids));
        for (size_t i = 0; kids->is_array() && i < kids->size(); ++i)
            BuildObject((*kids)[i], o, b, "children[" + std::to_string(i) + "]");
    }
    return o;
}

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

void Finish(Build& b) {
    World& w = b.world;
    LoadContext ctx{w, b.file, "", nullptr, nullptr};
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
            if (Spawns(w.templateSpawns_, key, self))
                ctx.Fail("the template \"" + self + "\" would spawn itself" +
                         (key == self ? "" : " through \"" + key + "\""));
            w.templateSpawns_[self].insert(key);
        }
        return it->second;
    };
    for (auto& pf : b.fields) {
        for (auto& [name, least] : pf.info->required)
            if (!pf.fields || !pf.fields->contains(name))
                w.ReportFault(b.file + ": " + pf.path + "." + name + ": not set" +
                              (least ? "; at least " + std::to_string(least) + " entries needed" : ""));
        if (!pf.fields) continue;
        for (auto& [name, value] : pf.fields->items()) {
            ctx.where = pf.path + "." + name;
            auto setter = pf.info->fields.find(name);
            if (setter == pf.info->fields.end()) {
                w.ReportFault(b.file + ": " + ValidUtf8(ctx.where.substr(0, 400)) + ": no such field");
                continue;
            }
            try {
                setter->second(*pf.component, value, ctx);
            } catch (const ContentFault& f) {
                w.ReportFault(f.what());
            } catch (const std::exception& e) {
                w.ReportFault(b.file + ": " + ctx.where + ": " + e.what());
            }
        }
    }
    for (auto& [btn, list] : b.bindings)
        for (size_t i = 0; i < list->size(); ++i)
            if (auto call = SceneLoader::Bind(
                    w, btn->object(), (*list)[i],
                    b.file + ": " + btn->object()->Path() + ".onClick[" + std::to_string(i) + "]",
                    ctx.findObject))
                btn->AddListener(std::move(call));
    for (Object* o : b.objects) w.RegisterNew(o);
    for (Object* o : b.objects)
        for (auto& c : o->components()) w.CallSafely(c->ClassName(), [&] { c->Awake(); });
}

// Calls f on each entry of scene[key] when that is a list; a fault when it is something else.
template <class F>
void EachListed(World& w, const std::string& file, const json& scene, const char* key, F f) {
    auto it = scene.find(key);
    if (it == scene.end() || it->is_null()) return;
    if (!it->is_array()) {
        w.ReportFault(file + ": " + key + ": a list of objects is needed, " + Got(*it));
        return;
    }
    for (size_t i = 0; i < it->size(); ++i) f((*it)[i], std::string(key) + "[" + std::to_string(i) + "]");
}

}  // namespace

std::function<void()> SceneLoader::Bind(World& w, Object* self, const json& bind, const std::string& where,
                                        const std::function<Object*(const std::string&)>& find) {
    if (!bind.is_object()) {
        w.ReportFault(where + ": an object naming an operation is needed, " + Got(bind));
        return nullptr;
    }
    // Values reads the binding's parts with their types checked; its faults name `where` and the part.
    auto fault = [&](const std::string& part, const std::string& why) {
        w.ReportFault(where + "." + part + ": " + why);
    };
    auto text = [&](const char* key) -> std::string {
        auto it = bind.find(key);
        if (it == bind.end() || it->is_null()) return "";
        if (it->is_string() && it->get_ref<const std::string&>().size() <= kMaxTextBytes)
            return it->get<std::string>();
        fault(key, "a text is needed, " + Got(*it));
        return "";
    };
    std::string target = text("target");
    Object* to = target.empty() ? self : find(target);
    if (!to) {
        w.ReportFault(where + ": no object named \"" + ValidUtf8(target) + "\"");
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
    for (auto& c : to->components()) {
        const ClassInfo* ci = Registry::Get().Find(c->ClassName());
        if (!ci || (!type.empty() && type != ci->name) || !ci->methods.count(method)) continue;
        auto invoke = ci->methods.at(method);
        Component* comp = c.get();
        std::weak_ptr<void> life = comp->Life();
        return [comp, life, invoke, args] {
            if (!life.expired()) invoke(*comp, args);
        };
    }
    w.ReportFault(where + ": \"" + to->Path() + "\" has no operation " + ValidUtf8(type) + "." +
                  ValidUtf8(method));
    return nullptr;
}

void SceneLoader::LoadScene(World& world, const std::string& file, const nlohmann::json& scene) {
    world.templates_.clear();
    world.templateSpawns_.clear();
    EachListed(world, file, scene, "templates", [&](const json& t, const std::string& at) {
        const json* name = t.is_object() && t.contains("name") ? &t["name"] : nullptr;
        if (!name || !name->is_string() || name->get_ref<const std::string&>().empty()) {
            world.ReportFault(file + ": " + at + ".name: a template needs a name");
            return;
        }
        const std::string& n = name->get_ref<const std::string&>();
        if (world.templates_.count(n)) {
            world.ReportFault(file + ": " + at + ".name: a second template named \"" + ValidUtf8(n) + "\"");
            return;
        }
        world.templates_[n] = std::make_shared<Template>(Template{file, n, t});
    });
    Build b{world, file};
    EachListed(world, file, scene, "objects",
               [&](const json& d, const std::string& at) { BuildObject(d, nullptr, b, at); });
    Finish(b);
}

Object* SceneLoader::Instantiate(World& world, const TemplateRef& t, Object* parent) {
    Build b{world, t->sceneFile};
    b.spawning = t.get();
    b.instanceRoot = BuildObject(t->description, parent, b, t->name);
    Finish(b);
    return b.instanceRoot;
}

}  // namespace eng
