#include "Widgets.h"

#include <algorithm>
#include <cmath>

#include "World.h"

namespace eng {

bool Button::Clickable() const {
    return enabled && interactable && object() && object()->ActiveInHierarchy() &&
           !object()->PendingDestroy();
}

void Button::Click() {
    // Handlers added while clicking wait for the next click.
    auto handlers = onClick_;
    for (auto& h : handlers) world().CallSafely("click", h);
}

void Layout::Arrange() {
    Object* o = object();
    std::vector<Object*> kids;
    for (auto& c : o->children())
        if (c->activeSelf() && !c->PendingDestroy()) kids.push_back(c.get());
    if (kids.empty()) return;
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
    auto fit = [&](int cols, float& cw, float& ch) {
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
        if (cols <= 0) {
            // The largest cells; among counts within 8 % of them, the one that leaves the fewest
            // holes in the last row (6 x 5 rather than 8, 8, 8, 6).
            float best = -1;
            for (int c = 1; c <= n; ++c) {
                float w, h;
                fit(c, w, h);
                best = std::max(best, w);
            }
            int holes = n + 1;
            float chosen = -1;
            for (int c = 1; c <= n; ++c) {
                float w, h;
                fit(c, w, h);
                int empty = ((n + c - 1) / c) * c - n;
                if (w < best * 0.92f) continue;
                if (empty < holes || (empty == holes && w > chosen + 0.01f))
                    holes = empty, chosen = w, cols = c;
            }
        }
        fit(cols, cw, ch);
    } else if (cols <= 0) {
        // As many columns as fit, counted in floats first: the quotient may be anything.
        const float step = cw + spacing.x;
        const float fit = step > 0 ? (W + spacing.x) / step : static_cast<float>(n);
        cols = fit >= n ? n : std::max(1, static_cast<int>(fit));
    }
    cols = std::clamp(cols, 1, n);
    int rows = (n + cols - 1) / cols;
    float gridW = cols * cw + (cols - 1) * spacing.x, gridH = rows * ch + (rows - 1) * spacing.y;
    for (int i = 0; i < n; ++i) {
        int r = i / cols, c = i % cols;
        // A short last row is centred.
        int inRow = (r == rows - 1) ? n - r * cols : cols;
        float rowW = inRow * cw + (inRow - 1) * spacing.x;
        float x0 = -rowW / 2 + cw / 2;
        (void)gridW;
        kids[i]->localPosition.x = x0 + c * (cw + spacing.x);
        kids[i]->localPosition.y = gridH / 2 - ch / 2 - r * (ch + spacing.y);
        if (fitted) kids[i]->size = {cw, ch};
    }
}

}  // namespace eng
