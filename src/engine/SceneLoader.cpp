/*
 * Turns scene descriptions into objects in two passes. BuildObject creates the tree with its
 * widgets and components, and puts component fields and button bindings aside in a Build; Finish
 * sets those once all objects exist. LoadScene stores the templates first and then builds the
 * scene's objects, while Instantiate sends one template through the same two passes. The Build
 * keeps pointers into the json, so the description must stay alive and unchanged until Finish
 * returns. A bad value is reported and passed over, and building goes on.
 */
#include "SceneLoader.h"

#include "Collider.h"
#include "ContentJson.h"
#include "Reflect.h"
#include "SceneBuild.h"
#include "Utf8.h"
#include "Widgets.h"

namespace eng {

namespace loading {

namespace {

// Builds one object and then, by recursion, its children. Returns null only when the description
// is not an object; nothing is created then, and the caller goes on with the next one. unnamed is
// the place in the list, such as "children[2]", which names the object in faults while it has no
// path.
Object* BuildObject(const json& d, Object* parent, Build& b, const std::string& unnamed) {
    World& w = b.world;
    const std::string parentPath = parent ? parent->Path() + "/" : "";
    if (!d.is_object()) {
        w.ReportFault(b.file, parentPath + unnamed, "an object is needed, " + Got(d));
        return nullptr;
    }
    // Two readers for the same description: a fault in "name" can only be placed by position, as
    // the path is known once the object is created. The later faults use that path.
    Values top(b, d, parentPath + unnamed);
    Object* o = w.CreateObject(top.Text("name", "object"), parent);
    // Added before the children are built, so the list holds parents ahead of their children;
    // Finish wakes them in this order.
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
        // The size is tested before either element is read. Both must be right before one is
        // stored: [1, 2] fails on the 2 and leaves anchorX untouched as well.
        auto x = a->is_array() && a->size() == 2 ? IntegerIn((*a)[0], -1, 1) : std::nullopt;
        auto y = a->is_array() && a->size() == 2 ? IntegerIn((*a)[1], -1, 1) : std::nullopt;
        if (x && y) {
            o->anchorX = *x;
            o->anchorY = *y;
        } else {
            v.Fault("anchor", "two whole numbers from -1 to 1 are needed, " + Got(*a));
        }
    }
    // Asked for with Find first, so that a missing "stretch" leaves the object's own initial
    // value, which is not the same as writing false.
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
        // An empty path means that no font was given or that it was refused; the Text keeps the
        // font it started with.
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
        // Only a pointer to the list is kept. The bindings wait for Finish, because a target may
        // be an object that is not built yet.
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
        // Vector accepts a third number, but only x and y are used here, as for "size", "cell" and
        // "box".
        Vec3 sp = p.Vector("spacing", {20, 20, 0}, -kMaxCoordinate, kMaxCoordinate);
        l->spacing = {sp.x, sp.y};
        Vec3 cell = p.Vector("cell", {0, 0, 0}, 0, kMaxCoordinate);
        l->cell = {cell.x, cell.y};
        l->aspect = p.Number("aspect", 1.0f, 0.01, 100);
        l->padding = p.Number("padding", 0.0f, 0, kMaxCoordinate);
        l->fit = p.Bool("fit", false);
        l->maxScale = p.Number("maxScale", 0.0f, 0, 100);
        l->hug = p.Bool("hug", false);
        Vec3 box = p.Vector("box", {0, 0, 0}, 0, kMaxCoordinate);
        l->box = {box.x, box.y};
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
        // After this fault the loop below runs zero times, since its condition tests for a list
        // again; the object itself is kept.
        if (!list->is_array()) v.Fault("components", "a list is needed, " + Got(*list));
        for (size_t i = 0; list->is_array() && i < list->size(); ++i) {
            const json& cd = (*list)[i];
            const std::string at = "components[" + std::to_string(i) + "]";
            // Made before the type check without harm: reading from a value that is not an object
            // finds no keys.
            Values cv = v.Of(cd, at.c_str());
            if (!cd.is_object()) {
                v.Fault(at.c_str(), "an object with a \"type\" is needed, " + Got(cd));
                continue;
            }
            std::string type = cv.Text("type", "");
            const ClassInfo* info = Registry::Get().Find(type);
            if (!info) {
                w.ReportFault(b.file, where, "no component class \"" + ValidUtf8(type.substr(0, 200)) + "\"");
                continue;
            }
            // The component is attached now and gets its fields in Finish, so references between
            // components do not depend on the order in which the scene lists them.
            Component* c = o->AddComponent(info->make());
            const json* f = cv.Find("fields");
            if (f && !f->is_object()) {
                w.ReportFault(b.file, ComponentPlace(where, type) + ".fields",
                              "an object is needed, " + Got(*f));
                // Treated from here on as if no fields were given. The entry is still queued
                // below, so that Finish reports the required fields that are missing.
                f = nullptr;
            }
            b.fields.push_back(PendingFields{c, info, f, ComponentPlace(where, type)});
        }
    }
    if (const json* kids = v.Find("children")) {
        if (!kids->is_array()) v.Fault("children", "a list of objects is needed, " + Got(*kids));
        // A child that cannot be built is skipped; the index keeps counting, so faults name the
        // place as written.
        for (size_t i = 0; kids->is_array() && i < kids->size(); ++i)
            BuildObject((*kids)[i], o, b, "children[" + std::to_string(i) + "]");
    }
    return o;
}

// Calls f on each entry of scene[key] when that is a list; a fault when it is something else.
template <class F>
void EachListed(World& w, const std::string& file, const json& scene, const char* key, F f) {
    // A missing list, a null one, and a scene that is not an object at all pass without a fault
    // and call f zero times.
    auto it = scene.find(key);
    if (it == scene.end() || it->is_null()) return;
    if (!it->is_array()) {
        w.ReportFault(file, key, "a list of objects is needed, " + Got(*it));
        return;
    }
    for (size_t i = 0; i < it->size(); ++i) f((*it)[i], std::string(key) + "[" + std::to_string(i) + "]");
}

}  // namespace

}  // namespace loading

using loading::Build;
using loading::BuildObject;
using loading::EachListed;
using loading::Finish;
using nlohmann::json;

// Templates are stored before the objects are built, because Finish looks up the templates that
// component fields name. The recorded spawn edges are cleared together with the templates, as they
// speak of the earlier ones by name.
void SceneLoader::LoadScene(World& world, const std::string& file, const nlohmann::json& scene) {
    world.templates_.clear();
    world.templateSpawns_.clear();
    EachListed(world, file, scene, "templates", [&](const json& t, const std::string& at) {
        const json* name = t.is_object() && t.contains("name") ? &t["name"] : nullptr;
        if (!name || !name->is_string() || name->get_ref<const std::string&>().empty()) {
            world.ReportFault(file, at + ".name", "a template needs a name");
            return;
        }
        const std::string& n = name->get_ref<const std::string&>();
        // The first template of a name is kept and later ones are refused, so a reference cannot
        // change its meaning halfway through the list.
        if (world.templates_.count(n)) {
            world.ReportFault(file, at + ".name", "a second template named \"" + ValidUtf8(n) + "\"");
            return;
        }
        world.templates_[n] = std::make_shared<Template>(Template{file, n, t});
    });
    Build b{world, file};
    EachListed(world, file, scene, "objects",
               [&](const json& d, const std::string& at) { BuildObject(d, nullptr, b, at); });
    Finish(b);
}

// Builds a copy of the template under parent and returns its root, already registered and awake;
// null when the description is not an object. t must not be null, as it is read at once. Faults
// name the scene file the template came from.
Object* SceneLoader::Instantiate(World& world, const TemplateRef& t, Object* parent) {
    Build b{world, t->sceneFile};
    // Lets Finish refuse a field that would make this template spawn itself.
    b.spawning = t.get();
    b.instanceRoot = BuildObject(t->description, parent, b, t->name);
    Finish(b);
    return b.instanceRoot;
}

}  // namespace eng
