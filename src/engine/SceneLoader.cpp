#include "SceneLoader.h"

#include "Collider.h"
#include "Reflect.h"
#include "Widgets.h"

namespace eng {

namespace {

using nlohmann::json;

struct PendingFields {
    Component* component;
    const ClassInfo* info;
    const json* fields;
    std::string path;
};

struct Build {
    Build(World& w, std::string f) : world(w), file(std::move(f)) {}
    World& world;
    std::string file;
    Object* instanceRoot = nullptr;
    std::vector<Object*> objects;
    std::vector<PendingFields> fields;
    std::vector<std::pair<Button*, const json*>> bindings;
};

Vec3 ReadVec3(const json& j, Vec3 def) {
    if (!j.is_array()) return def;
    Vec3 v = def;
    if (j.size() > 0) v.x = j[0].get<float>();
    if (j.size() > 1) v.y = j[1].get<float>();
    if (j.size() > 2) v.z = j[2].get<float>();
    return v;
}

Color ReadColor(const json& j, Color def) {
    if (!j.is_array() || j.size() < 3) return def;
    auto c = [&](size_t i) { return static_cast<unsigned char>(std::clamp(j[i].get<int>(), 0, 255)); };
    return Color{c(0), c(1), c(2), j.size() > 3 ? c(3) : static_cast<unsigned char>(255)};
}

template <class T>
T Opt(const json& j, const char* key, T def) {
    auto it = j.find(key);
    return it == j.end() || it->is_null() ? def : it->get<T>();
}

Object* BuildObject(const json& d, Object* parent, Build& b) {
    World& w = b.world;
    Object* o = w.CreateObject(Opt<std::string>(d, "name", "object"), parent);
    b.objects.push_back(o);
    o->SetActive(Opt<bool>(d, "active", true));
    o->localPosition = ReadVec3(d.value("pos", json()), {});
    o->localScale = ReadVec3(d.value("scale", json()), {1, 1, 1});
    if (d.contains("scale") && d["scale"].size() == 2) o->localScale.z = 1;
    Vec3 size = ReadVec3(d.value("size", json()), {100, 100, 0});
    o->size = {size.x, size.y};
    // "anchor": [x, y], each -1, 0 or 1: the edge of the canvas it goes with; "stretch": grows with it.
    if (auto a = d.find("anchor");
        a != d.end() && a->is_array() && a->size() == 2 && (*a)[0].is_number() && (*a)[1].is_number()) {
        o->anchorX = std::clamp((*a)[0].get<int>(), -1, 1);
        o->anchorY = std::clamp((*a)[1].get<int>(), -1, 1);
    }
    if (auto st = d.find("stretch"); st != d.end() && st->is_boolean()) o->stretch = st->get<bool>() ? 1 : 0;
    std::string where = o->Path();
    try {
        if (auto it = d.find("image"); it != d.end()) {
            auto* img = o->Add<Image>();
            img->sprite = w.assets.GetSprite(Opt<std::string>(*it, "sprite", ""));
            img->color = ReadColor(it->value("color", json()), Color{});
            img->slice = Opt<int>(*it, "slice", 0);
            img->preserveAspect = Opt<bool>(*it, "preserveAspect", false);
            img->raycastTarget = Opt<bool>(*it, "raycast", true);
        }
        if (auto it = d.find("text"); it != d.end()) {
            auto* t = o->Add<Text>();
            t->SetText(Opt<std::string>(*it, "text", ""));
            t->font = Opt<std::string>(*it, "font", t->font);
            t->fontSize = Opt<float>(*it, "size", t->fontSize);
            t->color = ReadColor(it->value("color", json()), t->color);
            std::string a = Opt<std::string>(*it, "align", "center");
            t->align = a == "left"    ? Text::Align::Left
                       : a == "right" ? Text::Align::Right
                                      : Text::Align::Center;
        }
        if (auto it = d.find("button"); it != d.end()) {
            auto* btn = o->Add<Button>();
            btn->interactable = Opt<bool>(*it, "interactable", true);
            btn->enabled = Opt<bool>(*it, "enabled", true);
            if (auto oc = it->find("onClick"); oc != it->end()) b.bindings.emplace_back(btn, &*oc);
        }
        if (auto it = d.find("layout"); it != d.end()) {
            auto* l = o->Add<Layout>();
            std::string k = Opt<std::string>(*it, "type", "grid");
            l->kind = k == "row"      ? Layout::Kind::Row
                      : k == "column" ? Layout::Kind::Column
                                      : Layout::Kind::Grid;
            l->columns = Opt<int>(*it, "columns", 0);
            Vec3 sp = ReadVec3(it->value("spacing", json()), {20, 20, 0});
            l->spacing = {sp.x, sp.y};
            Vec3 cell = ReadVec3(it->value("cell", json()), {0, 0, 0});
            l->cell = {cell.x, cell.y};
            l->aspect = Opt<float>(*it, "aspect", 1.0f);
            l->padding = Opt<float>(*it, "padding", 0.0f);
        }
        if (auto it = d.find("collider"); it != d.end()) {
            auto* c = o->Add<Collider>();
            c->isTrigger = Opt<bool>(*it, "trigger", false);
            c->dynamic = Opt<std::string>(*it, "body", "static") == "dynamic";
            c->shape = Opt<std::string>(*it, "shape", "box") == "circle" ? Collider::Shape::Circle
                                                                         : Collider::Shape::Box;
            Vec3 bs = ReadVec3(it->value("size", json()), {0, 0, 0});
            c->boxSize = {bs.x, bs.y};
            c->radius = Opt<float>(*it, "radius", 0.0f);
        }
    } catch (const json::exception& e) {
        w.ReportFault(b.file + ": " + where + ": " + e.what());
    }
    if (auto it = d.find("components"); it != d.end() && it->is_array()) {
        for (const json& cd : *it) {
            std::string type = Opt<std::string>(cd, "type", "");
            const ClassInfo* info = Registry::Get().Find(type);
            if (!info) {
                w.ReportFault(b.file + ": " + where + ": no component class \"" + type + "\"");
                continue;
            }
            Component* c = o->AddComponent(info->make());
            if (auto f = cd.find("fields"); f != cd.end() && f->is_object())
                b.fields.push_back(PendingFields{c, info, &*f, where + "/" + type});
        }
    }
    if (auto it = d.find("children"); it != d.end() && it->is_array())
        for (const json& cd : *it) BuildObject(cd, o, b);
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

void Finish(Build& b) {
    World& w = b.world;
    LoadContext ctx{w, b.file, "", nullptr, nullptr};
    ctx.findObject = [&](const std::string& key) -> Object* {
        if (Object* o = FindIn(b.instanceRoot, key)) return o;
        return w.FindByNameOrPath(key);
    };
    ctx.findTemplate = [&](const std::string& key) -> TemplateRef {
        auto it = w.templates_.find(key);
        return it == w.templates_.end() ? nullptr : it->second;
    };
    for (auto& pf : b.fields) {
        for (auto& [name, value] : pf.fields->items()) {
            ctx.where = pf.path + "." + name;
            auto setter = pf.info->fields.find(name);
            if (setter == pf.info->fields.end()) {
                w.ReportFault(b.file + ": " + ctx.where + ": no such field");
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
    for (auto& [btn, list] : b.bindings) {
        if (!list->is_array()) continue;
        for (const json& bind : *list)
            if (auto call =
                    SceneLoader::Bind(w, btn->object(), bind,
                                      b.file + ": " + btn->object()->Path() + ".onClick", ctx.findObject))
                btn->AddListener(std::move(call));
    }
    for (Object* o : b.objects) w.RegisterNew(o);
    for (Object* o : b.objects)
        for (auto& c : o->components()) w.CallSafely(c->ClassName(), [&] { c->Awake(); });
}

}  // namespace

std::function<void()> SceneLoader::Bind(World& w, Object* self, const json& bind, const std::string& where,
                                        const std::function<Object*(const std::string&)>& find) {
    std::string target = Opt<std::string>(bind, "target", "");
    Object* to = target.empty() ? self : find(target);
    if (!to) {
        w.ReportFault(where + ": no object named \"" + target + "\"");
        return nullptr;
    }
    std::string type = Opt<std::string>(bind, "component", "");
    std::string method = Opt<std::string>(bind, "method", "");
    for (auto& c : to->components()) {
        const ClassInfo* ci = Registry::Get().Find(c->ClassName());
        if (!ci || (!type.empty() && type != ci->name) || !ci->methods.count(method)) continue;
        auto invoke = ci->methods.at(method);
        json args = bind.value("args", json::array());
        Component* comp = c.get();
        std::weak_ptr<void> life = comp->Life();
        return [comp, life, invoke, args] {
            if (!life.expired()) invoke(*comp, args);
        };
    }
    w.ReportFault(where + ": \"" + to->Path() + "\" has no operation " + type + "." + method);
    return nullptr;
}

void SceneLoader::LoadScene(World& world, const std::string& file, const nlohmann::json& scene) {
    world.templates_.clear();
    if (auto it = scene.find("templates"); it != scene.end() && it->is_array())
        for (const json& t : *it)
            world.templates_[Opt<std::string>(t, "name", "")] = std::make_shared<Template>(Template{file, t});
    Build b{world, file};
    if (auto it = scene.find("objects"); it != scene.end() && it->is_array())
        for (const json& d : *it) BuildObject(d, nullptr, b);
    Finish(b);
}

Object* SceneLoader::Instantiate(World& world, const TemplateRef& t, Object* parent) {
    Build b{world, t->sceneFile};
    b.instanceRoot = BuildObject(t->description, parent, b);
    Finish(b);
    return b.instanceRoot;
}

}  // namespace eng
