/*
 * Works out which parts of the window must be redrawn, by comparing what each visible object looks
 * like now with the previous call. Collect walks the active objects, reduces each drawn one to a
 * screen rectangle and a hash of its look, and keeps both in last_ for the next call. Differences
 * become rectangles, which are clipped and merged; when they are too many or too large, the whole
 * screen is returned.
 */
#include "Damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "Widgets.h"

namespace eng {

namespace {

// The result depends on the order of the calls, so the same values mixed in another order give
// another hash.
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}
// Compares bit patterns, not values: 0.0 and -0.0 count as different, which costs at most a
// needless redraw.
uint64_t MixFloat(uint64_t h, float f) {
    uint32_t bits = 0;
    static_assert(sizeof bits == sizeof f);
    std::memcpy(&bits, &f, sizeof bits);
    return Mix(h, bits);
}
uint64_t MixColor(uint64_t h, Color c) {
    return Mix(h, (uint64_t{c.r} << 24) | (uint64_t{c.g} << 16) | (uint64_t{c.b} << 8) | c.a);
}

// The pixels an object's rectangle covers, as the renderer places it, with a pixel of margin for rounding.
SDL_Rect ScreenRect(const World& world, const Object& o) {
    Vec3 p = o.WorldPosition();
    Vec2 s = o.WorldScale();
    float scale = world.camera.Scale();
    // The absolute value keeps a mirrored object, with a negative scale, from getting a negative
    // size.
    float w = std::fabs(o.size.x * s.x * scale), h = std::fabs(o.size.y * s.y * scale);
    Vec2 c = world.camera.WorldToScreen(p.x, p.y);
    // Clamped as floats before they become pixels: scales multiply down the tree and may make any size.
    auto px = [](float v) { return static_cast<int>(std::clamp(std::isnan(v) ? 0.0f : v, -1e8f, 1e8f)); };
    // The position is the rectangle's center. With c.x = 100 and w = 41 the edges 79.5 and 120.5
    // become 78 and 122, so the width is 44. The clamp also keeps x1 - x0 within an int.
    int x0 = px(std::floor(c.x - w / 2)) - 1, y0 = px(std::floor(c.y - h / 2)) - 1;
    int x1 = px(std::ceil(c.x + w / 2)) + 1, y1 = px(std::ceil(c.y + h / 2)) + 1;
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect u;
    SDL_UnionRect(&a, &b, &u);
    return u;
}

}  // namespace

std::vector<SDL_Rect> Damage::Collect(World& world, int screenW, int screenH) {
    // Must come before the walk, which reads the positions and sizes that the layout settles.
    world.LayoutPass();
    const SDL_Rect screen{0, 0, screenW, screenH};
    uint64_t backdrop =
        MixColor(reinterpret_cast<uintptr_t>(world.backgroundImage().get()), world.background());
    std::unordered_map<uint64_t, Seen> now;
    uint64_t order = 0;
    std::function<void(Object&)> walk = [&](Object& o) {
        // Skips the children too, so a whole subtree switched off drops out of now and its old
        // rectangles are redrawn.
        if (!o.activeSelf()) return;
        ++order;
        auto* img = o.Get<Image>();
        auto* txt = o.Get<Text>();
        if ((img && img->enabled) || (txt && txt->enabled && !txt->text().empty())) {
            // The place in the walk is part of the look, so reordering overlapping objects is
            // noticed. Activating one object also shifts the number of those walked after it, and
            // they are redrawn as well.
            uint64_t look = Mix(0, order);
            if (img && img->enabled) {
                look = Mix(look, reinterpret_cast<uintptr_t>(img->sprite.get()));
                look = MixColor(look, img->color);
                look = Mix(look, (uint64_t(img->slice) << 2) | (img->preserveAspect ? 1 : 0));
                if (auto* b = o.Get<Button>(); b && b->image() == img)
                    look = Mix(look, (b->pressed ? 2 : 0) | (b->interactable ? 1 : 0));
            }
            if (txt && txt->enabled) {
                look = Mix(look, std::hash<std::string>{}(txt->text()));
                look = Mix(look, std::hash<std::string>{}(txt->font));
                look = MixFloat(look, txt->fontSize);
                look = MixColor(look, txt->color);
                look = Mix(look, static_cast<uint64_t>(txt->align));
            }
            SDL_Rect r = ScreenRect(world, o);
            // Being part of the look, the rectangle makes a move or resize count as a change. The
            // uint32_t casts stop a negative y from sign-extending over the half that holds x.
            look = Mix(look, (uint64_t(uint32_t(r.x)) << 32) | uint32_t(r.y));
            look = Mix(look, (uint64_t(uint32_t(r.w)) << 32) | uint32_t(r.h));
            now[o.serial()] = Seen{r, look};
        }
        for (size_t i = 0; i < o.children().size(); ++i) walk(*o.children()[i]);
    };
    for (size_t i = 0; i < world.roots().size(); ++i) walk(*world.roots()[i]);

    std::vector<SDL_Rect> damage;
    bool full = full_ || screenW != w_ || screenH != h_ || backdrop != backdrop_;
    if (!full) {
        for (auto& [id, seen] : now) {
            auto it = last_.find(id);
            if (it == last_.end()) {
                damage.push_back(seen.rect);
            } else if (it->second.look != seen.look) {
                // The old place must be repainted without the object, and the new place with it.
                damage.push_back(it->second.rect);
                damage.push_back(seen.rect);
            }
        }
        for (auto& [id, seen] : last_)
            if (!now.count(id)) damage.push_back(seen.rect);
    }
    // Stored after a full redraw as well, so the next call has something to compare with.
    last_ = std::move(now);
    w_ = screenW, h_ = screenH, backdrop_ = backdrop, full_ = false;
    if (full) return {screen};
    // Clipped to the window; overlapping rectangles merged; many small ones become their union.
    std::vector<SDL_Rect> merged;
    for (SDL_Rect r : damage) {
        SDL_Rect clipped;
        if (!SDL_IntersectRect(&r, &screen, &clipped)) continue;
        // A grown rectangle may reach one it missed before, so the scan restarts after each merge.
        // With x ranges 0-10 and 20-30 in the list, a new 5-25 first becomes 0-25, then 0-30.
        bool joined = true;
        while (joined) {
            joined = false;
            for (size_t i = 0; i < merged.size(); ++i)
                if (SDL_HasIntersection(&merged[i], &clipped)) {
                    clipped = Union(merged[i], clipped);
                    merged.erase(merged.begin() + static_cast<long>(i));
                    joined = true;
                    break;
                }
        }
        merged.push_back(clipped);
    }
    // The merged rectangles no longer overlap, so the sum is their true area. In a 1000 x 800
    // window, more than 400000 pixels or a 17th rectangle means redrawing everything.
    long area = 0;
    for (auto& r : merged) area += long(r.w) * r.h;
    if (merged.size() > 16 || area * 2 > long(screenW) * screenH) return {screen};
    return merged;
}

}  // namespace eng
