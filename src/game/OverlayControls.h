#pragma once
#include <string>

#include "Math.h"
#include "Object.h"
#include "Widgets.h"

namespace brumelka {

// Controls that the program puts on a screen of its own accord (the corner's record bar, the child's
// microphone), in the look of the scenes' own: a rounded button with a label or an icon.
eng::Object* AddPanel(eng::World& world, eng::Object& parent, const std::string& name, eng::Vec2 pos,
                      eng::Vec2 size, eng::Color color);
eng::Button* AddButton(eng::World& world, eng::Object& parent, const std::string& name, eng::Vec2 pos,
                       eng::Vec2 size, eng::Color color, const std::string& label, float fontSize = 90,
                       const std::string& icon = "");
eng::Text* AddText(eng::World& world, eng::Object& parent, const std::string& name, eng::Vec2 pos,
                   eng::Vec2 size, const std::string& text, float fontSize, eng::Color color);
// The label of a button made by AddButton (its text child).
void SetLabel(eng::Button* button, const std::string& text);
// The screen's canvas (the root of the reference size), or null.
eng::Object* FindCanvas(eng::World& world);

}  // namespace brumelka
