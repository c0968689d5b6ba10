/*
 * Builds controls out of scene objects at run time. AddPicture makes the nine-sliced picture that
 * panels and buttons share and leaves it unregistered, so that its callers can add their own
 * components before RegisterNew. SetLabel changes a button's text later, and FindCanvas finds a
 * root to put controls on.
 */
#include "OverlayControls.h"

#include <cmath>

#include "Camera.h"
#include "World.h"

namespace brumelka {

namespace {
// An object at pos of size, drawn as a nine-sliced picture in colour.
eng::Object* AddPicture(eng::World& world, eng::Object& parent, const std::string& name, eng::Vec2 pos,
                        eng::Vec2 size, const char* picture, eng::Color color) {
    eng::Object* o = world.CreateObject(name, &parent);
    o->localPosition = {pos.x, pos.y, 0};
    o->size = size;
    auto* img = o->Add<eng::Image>();
    img->sprite = world.assets.GetSprite(picture);
    img->slice = 96;
    img->color = color;
    return o;
}
}  // namespace

eng::Object* AddPanel(eng::World& world, eng::Object& parent, const std::string& name, eng::Vec2 pos,
                      eng::Vec2 size, eng::Color color) {
    eng::Object* o = AddPicture(world, parent, name, pos, size, "ui/panel.png", color);
    world.RegisterNew(o);
    return o;
}

eng::Text* AddText(eng::World& world, eng::Object& parent, const std::string& name, eng::Vec2 pos,
                   eng::Vec2 size, const std::string& text, float fontSize, eng::Color color) {
    eng::Object* o = world.CreateObject(name, &parent);
    o->localPosition = {pos.x, pos.y, 0};
    o->size = size;
    auto* t = o->Add<eng::Text>();
    t->font = "fonts/Andika-Bold.ttf";
    t->fontSize = fontSize;
    t->color = color;
    t->SetText(text);
    world.RegisterNew(o);
    return t;
}

eng::Button* AddButton(eng::World& world, eng::Object& parent, const std::string& name, eng::Vec2 pos,
                       eng::Vec2 size, eng::Color color, const std::string& label, float fontSize,
                       const std::string& icon) {
    eng::Object* o = AddPicture(world, parent, name, pos, size, "ui/button.png", color);
    auto* b = o->Add<eng::Button>();
    world.RegisterNew(o);
    if (!icon.empty()) {
        eng::Object* i = world.CreateObject(name + "Icon", o);
        // The icon is a square sized by the shorter side: a 520 by 190 button gets 190 * 0.62 =
        // 117.8.
        const float side = std::min(size.x, size.y) * 0.62f;
        i->size = {side, side};
        auto* ii = i->Add<eng::Image>();
        ii->sprite = world.assets.GetSprite(icon);
        ii->color = {255, 255, 255, 255};
        // Taps must reach the button under the icon.
        ii->raycastTarget = false;
        world.RegisterNew(i);
    }
    // The text box leaves a margin inside the button: 520 by 190 gives 470 by 160.
    if (!label.empty())
        AddText(world, *o, name + "Txt", {0, 0}, {size.x - 50, size.y - 30}, label, fontSize,
                {255, 255, 255, 255});
    return b;
}

// Sets every text among the direct children. A button made with no label has no such child and
// stays as it is.
void SetLabel(eng::Button* button, const std::string& text) {
    if (!button) return;
    for (auto& child : button->object()->children())
        if (auto* t = child->Get<eng::Text>()) t->SetText(text);
}

// Takes the first root whose size, less what it has grown by, is within 1 of the reference on both
// axes, so a canvas 200 wider with a growth of 200 still matches.
eng::Object* FindCanvas(eng::World& world) {
    for (auto& root : world.roots())
        if (std::fabs(root->size.x - root->grown().x - eng::Camera::kWidth) < 1 &&
            std::fabs(root->size.y - root->grown().y - eng::Camera::kHeight) < 1)
            return root.get();
    return nullptr;
}

}  // namespace brumelka
