#include "Widgets.h"

#include <algorithm>
#include <cmath>

#include "World.h"

namespace eng {

Vec2 DetailScale(const Object& o) {
    const Vec2 s = o.RestWorldScale();
    return {std::max(1.0f, std::fabs(s.x)), std::max(1.0f, std::fabs(s.y))};
}

DrawnRect RestRect(const Object& o, const Image& img, float cameraScale) {
    // As Renderer::DrawObject computes the rectangle, so that at rest both agree to the last bit.
    const Vec2 s = DetailScale(o);
    return {std::fabs(o.size.x * s.x * cameraScale), std::fabs(o.size.y * s.y * cameraScale),
            img.preserveAspect, Color{}};
}

bool Button::Clickable() const {
    return enabled && interactable && object() && object()->ActiveInHierarchy() &&
           !object()->PendingDestroy();
}

void Button::Click() {
    // Handlers added while clicking wait for the next click.
    auto handlers = onClick_;
    for (auto& h : handlers) world().CallSafely("click", h);
}

int Layout::BestColumns(int n, const std::function<float(int)>& sizeAt) {
    // The largest; among counts within 8 % of it, the one that leaves the fewest holes in the last row
    // (6 x 5 rather than 8, 8, 8, 6).
    float best = -1;
    for (int c = 1; c <= n; ++c) best = std::max(best, sizeAt(c));
    int holes = n + 1, cols = 1;
    float chosen = -1;
    for (int c = 1; c <= n; ++c) {
        float size = sizeAt(c);
        int empty = ((n + c - 1) / c) * c - n;
        if (size < best * 0.92f) continue;
        if (empty < holes || (empty == holes && size > chosen + best * 1e-5f))
            holes = empty, chosen = size, cols = c;
    }
    return cols;
}

void Layout::Arrange() {
    Object* o = object();
    std::vector<Object*> kids;
    for (auto& c : o->children())
        if (c->activeSelf() && !c->PendingDestroy()) kids.push_back(c.get());
    if (kids.empty() || kind == Kind::Free) return;
    // A rectangle smaller than its padding, or a size set below 0 by a sequence, has no room: cells of 0.
    const float W = std::max(0.0f, o->size.x - 2 * padding), H = std::max(0.0f, o->size.y - 2 * padding);
    const int n = static_cast<int>(kids.size());
    const float ratio = aspect > 0 ? aspect : 1;
    if (kind == Kind::Row || kind == Kind::Column) {
        bool row = kind == Kind::Row;
        float total = 0;
        for (Object* k : kids) total += row ? k->size.x : k->size.y;
        total += (row ? spacing.x : spacing.y) * (n - 1);
        float at = -total / 2;
        for (Object* k : kids) {
            float extent = row ? k->size.x : k->size.y;
            if (row)
                k->localPosition.x = at + extent / 2, k->localPosition.y = 0;
            else
                k->localPosition.y = -(at + extent / 2), k->localPosition.x = 0;
            at += extent + (row ? spacing.x : spacing.y);
        }
        return;
    }
    // Grid: fixed cells, or the column count and cell size that give the largest cells of the given aspect.
    auto fitCells = [&](int cols, float& cw, float& ch) {
        int rows = (n + cols - 1) / cols;
        cw = std::max(0.0f, (W - spacing.x * (cols - 1)) / cols);
        ch = std::max(0.0f, (H - spacing.y * (rows - 1)) / rows);
        if (cw > ch * ratio)
            cw = ch * ratio;
        else
            ch = cw / ratio;
    };
    int cols = std::min(columns, n);
    float cw = cell.x, ch = cell.y;
    bool fitted = cell.x <= 0 || cell.y <= 0;
    if (fitted) {
        if (cols <= 0)
            cols = BestColumns(n, [&](int c) {
                float w, h;
                fitCells(c, w, h);
                return w;
            });
        fitCells(cols, cw, ch);
    } else if (cols <= 0 && fit) {
        // Fixed cells in a fitted block: the count whose block scales up the most.
        cols = BestColumns(n, [&](int c) {
            int rows = (n + c - 1) / c;
            float w = c * cw + (c - 1) * spacing.x, h = rows * ch + (rows - 1) * spacing.y;
            return w > 0 && h > 0 ? std::min(W / w, H / h) : 0.0f;
        });
    } else if (cols <= 0) {
        // As many columns as fit, counted in floats first: the quotient may be anything.
        const float step = cw + spacing.x;
        const float fit = step > 0 ? (W + spacing.x) / step : static_cast<float>(n);
        cols = fit >= n ? n : std::max(1, static_cast<int>(fit));
    }
    cols = std::clamp(cols, 1, n);
    int rows = (n + cols - 1) / cols;
    float gridH = rows * ch + (rows - 1) * spacing.y;
    for (int i = 0; i < n; ++i) {
        int r = i / cols, c = i % cols;
        // A short last row is centred.
        int inRow = (r == rows - 1) ? n - r * cols : cols;
        float rowW = inRow * cw + (inRow - 1) * spacing.x;
        float x0 = -rowW / 2 + cw / 2;
        kids[i]->localPosition.x = x0 + c * (cw + spacing.x);
        kids[i]->localPosition.y = gridH / 2 - ch / 2 - r * (ch + spacing.y);
        if (fitted) kids[i]->size = {cw, ch};
    }
}

namespace {

struct Bounds {
    float l = 1e30f, b = 1e30f, r = -1e30f, t = -1e30f;
    bool Empty() const { return r < l || t < b; }
    void Add(float x, float y, float hw, float hh) {
        l = std::min(l, x - hw), r = std::max(r, x + hw), b = std::min(b, y - hh), t = std::max(t, y + hh);
    }
};

// What `o`'s active children show, in `o`'s units: at their designed sizes and positions, through the fits
// of the layouts inside, whatever their own scales are doing right now.
void ShownBounds(const Object& o, float x0, float y0, float scale, Bounds& out, int depth) {
    if (depth > 64) return;
    for (auto& c : o.children()) {
        const Object& k = *c;
        if (!k.activeSelf() || k.PendingDestroy()) continue;
        float x = x0 + (k.localPosition.x + k.anchorOffset().x) * scale;
        float y = y0 + (k.localPosition.y + k.anchorOffset().y) * scale;
        if (k.Get<Image>() || k.Get<Text>()) out.Add(x, y, k.size.x * scale / 2, k.size.y * scale / 2);
        float inner = scale * k.contentScale();
        Vec2 offset = k.contentOffset();
        ShownBounds(k, x + offset.x * scale, y + offset.y * scale, inner, out, depth + 1);
    }
}

}  // namespace

void Layout::Fit() {
    Object* o = object();
    // The room: the size as designed and grown with the canvas, without the last hug.
    const Vec2 room{o->size.x - hugged_.x, o->size.y - hugged_.y};
    o->size = room;
    hugged_ = {0, 0};
    Bounds box;
    if (fit && this->box.x > 0 && this->box.y > 0)
        box.Add(0, 0, this->box.x / 2, this->box.y / 2);
    else if (fit)
        ShownBounds(*o, 0, 0, 1, box, 0);
    const float W = room.x - 2 * padding, H = room.y - 2 * padding;
    if (!fit || box.Empty() || W <= 0 || H <= 0) {
        o->SetContentFit(1, {0, 0});
        return;
    }
    const float bw = std::max(1.0f, box.r - box.l), bh = std::max(1.0f, box.t - box.b);
    float s = std::min(W / bw, H / bh);
    if (maxScale > 0) s = std::min(s, maxScale);
    o->SetContentFit(s, {-(box.l + box.r) / 2 * s, -(box.b + box.t) / 2 * s});
    if (hug) {
        o->size = {std::min(room.x, bw * s + 2 * padding), std::min(room.y, bh * s + 2 * padding)};
        hugged_ = {o->size.x - room.x, o->size.y - room.y};
    }
}

}  // namespace eng
