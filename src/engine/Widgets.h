#pragma once
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "Assets.h"
#include "Object.h"
#include "TextLayout.h"

namespace eng {

// A picture (or a plain colour when it has no sprite) filling the object's rectangle.
class Image : public Component {
  public:
    ENG_CLASS_NAME(Image)
    Sprite sprite;
    Color color;
    int slice = 0;  // nine-slice border in source pixels (drawn one canvas unit per pixel)
    bool preserveAspect = false;
    bool raycastTarget = true;  // blocks presses to what lies beneath
};
// The scale an object's pictures and text are made for: its scale at rest (where a pop-in ends, not the way
// there), each axis at least 1: an animation that squashes it asks for no less detail.
Vec2 DetailScale(const Object& o);
// The rectangle an image fills, in window pixels, while its object rests: an animation that squashes it or
// pops it in does not change it.
DrawnRect RestRect(const Object& o, const Image& img, float cameraScale);

// A UTF-8 label inside its rectangle: wrapped to the width, shrunk to fit the height down to a readable
// minimum, then cut after the last line that fits with an ellipsis (TextLayout). Nothing is drawn outside the
// rectangle.
class Text : public Component {
  public:
    ~Text() override { DropCache(); }
    ENG_CLASS_NAME(Text)
    enum class Align { Left, Center, Right };
    const std::string& text() const { return text_; }
    void SetText(std::string t) {
        if (t == text_) return;
        text_ = std::move(t);
        ++textVersion_;
    }
    std::string font = "fonts/Andika-Regular.ttf";
    float fontSize = 100;  // canvas units
    Color color{40, 40, 60, 255};
    Align align = Align::Center;

    // Renderer cache: the layout and its texture, made again only when the text, the font or the box changes.
    struct CacheKey {
        uint64_t textVersion = 0;
        std::string font;
        int pixelSize = 0, width = 0, height = 0;
        Align align = Align::Center;
        bool operator==(const CacheKey&) const = default;
    };
    SDL_Texture* cache = nullptr;
    SDL_Surface* cachePixels = nullptr;  // instead, for a frame drawn in memory
    CacheKey cacheKey;
    uint64_t textVersion() const { return textVersion_; }
    // What was drawn last: the lines, and where, in window pixels (inside the object's rectangle).
    TextLayout shown;
    SDL_FRect shownRect{0, 0, 0, 0};
    void DropCache() {
        if (cache) SDL_DestroyTexture(cache);
        if (cachePixels) SDL_FreeSurface(cachePixels);
        cache = nullptr;
        cachePixels = nullptr;
        cacheKey = CacheKey{};
    }

  private:
    std::string text_;
    uint64_t textVersion_ = 1;
};

// A click fires on release over the button that was pressed, when the button is active in the hierarchy,
// enabled and interactable.
class Button : public Component {
  public:
    ENG_CLASS_NAME(Button)
    bool interactable = true;
    void AddListener(std::function<void()> f) { onClick_.push_back(std::move(f)); }
    void Click();  // runs the handlers, each on its own: a fault in one does not stop the others
    Image* image() const { return Get<Image>(); }
    bool Clickable() const;
    bool pressed = false;  // held down by the pointer right now (for the look)

  private:
    std::vector<std::function<void()>> onClick_;
};

// Arranges the active children in creation order: a grid, a row or a column, centred in the rectangle, or
// leaves them where they are put (free). A fitting layout then scales its children as one block, the box of
// everything they show at their designed sizes, to the largest size that fits the rectangle less the
// padding, and centres it there; with fixed grid cells and no column count it takes the count that lets the
// block grow most. The children's own scales are left to their animations.
class Layout : public Component {
  public:
    ENG_CLASS_NAME(Layout)
    enum class Kind { Grid, Row, Column, Free } kind = Kind::Grid;
    int columns = 0;  // grid: 0 picks the count that gives the largest cells
    Vec2 spacing{20, 20};
    Vec2 cell{0, 0};   // fixed cell size; 0 means cells as large as the rectangle allows
    float aspect = 1;  // cell width / height for the fitted grid
    float padding = 0;
    bool fit = false;
    float maxScale = 0;  // fit: the largest scale; 0 for none
    // fit: the rectangle (a panel's picture) shrinks around the block and its padding, inside its room.
    bool hug = false;
    // fit: the block is this area about the object's origin rather than what the children show, so that
    // children on the move (a piece being dragged) do not move the rest. 0: measured.
    Vec2 box{0, 0};
    void Arrange();
    // The fit, once every layout inside has arranged its own children.
    void Fit();
    // The rectangle the last fit had to fill, before its hug.
    Vec2 Room() const {
        const Object* o = object();
        return o ? Vec2{o->size.x - hugged_.x, o->size.y - hugged_.y} : Vec2{0, 0};
    }

  private:
    Vec2 hugged_{0, 0};  // how far the hug has moved the size off the room
    static int BestColumns(int n, const std::function<float(int)>& sizeAt);
};

}  // namespace eng
