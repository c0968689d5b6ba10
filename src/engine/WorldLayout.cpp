// The canvas grows to the window's shape and its children follow their edges; then every layout is arranged.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Widgets.h"
#include "World.h"

namespace eng {

namespace {

// The children of an object that has grown by `ext` on each side follow it: on the canvas, those in its
// outer thirds go with their edge and grids stretch unless they say otherwise; deeper down, only those that
// name an anchor or a stretch. Whatever grew passes its growth on the same way.
void FollowGrowth(Object& parent, Vec2 ext, bool canvas) {
    for (auto& child : parent.children()) {
        Object& c = *child;
        if (!canvas && c.anchorX == Object::kAuto && c.anchorY == Object::kAuto && c.stretch == Object::kAuto)
            continue;
        auto side = [&](int anchor, float at, float third) {
            if (anchor != Object::kAuto) return anchor;
            if (!canvas) return 0;
            return at > third ? 1 : at < -third ? -1 : 0;
        };
        int ax = side(c.anchorX, c.localPosition.x, (parent.size.x - parent.grown().x) / 6);
        int ay = side(c.anchorY, c.localPosition.y, (parent.size.y - parent.grown().y) / 6);
        const Layout* layout = c.Get<Layout>();
        bool stretch = c.stretch == Object::kAuto ? canvas && layout && layout->kind == Layout::Kind::Grid
                                                  : c.stretch == 1;
        c.FollowCanvas({ax * ext.x, ay * ext.y},
                       {stretch && ax == 0 ? 2 * ext.x : 0, stretch && ay == 0 ? 2 * ext.y : 0});
        if (c.grown().x > 0 || c.grown().y > 0) FollowGrowth(c, {c.grown().x / 2, c.grown().y / 2}, false);
    }
}

// The canvas's own controls (header buttons, arrows, speakers) grow towards Camera::kMinTouchDp on screen.
// One grows about the corner or edge it follows (in the middle third, about its centre), so that a row
// along an edge spreads rather than overlaps, and only as far as it meets nothing it did not already touch
// (the other controls taken at the size they ask for).
void GrowControls(Object& canvas, const Camera& camera) {
    const float need = Camera::kMinTouchDp * camera.PixelsPerDp() / std::max(camera.Scale(), 1e-6f);
    const Vec2 half{(canvas.size.x - canvas.grown().x) / 2, (canvas.size.y - canvas.grown().y) / 2};
    struct Box {
        Vec2 c, h;
    };
    struct Entry {
        Object* o;
        Box at;
        Vec2 pivot;
        float want;  // the growth it asks for; 1 for what is not a control or is big enough
    };
    auto meet = [](const Box& a, const Box& b) {
        return std::fabs(a.c.x - b.c.x) < a.h.x + b.h.x && std::fabs(a.c.y - b.c.y) < a.h.y + b.h.y;
    };
    auto grown = [](const Entry& e, float k) {
        return Box{{e.at.c.x + (k - 1) * (e.o->localPosition.x - e.pivot.x),
                    e.at.c.y + (k - 1) * (e.o->localPosition.y - e.pivot.y)},
                   {e.at.h.x * k, e.at.h.y * k}};
    };
    auto edge = [](float at, float h) { return at > h / 3 ? h : at < -h / 3 ? -h : at; };
    std::vector<Entry> all;
    for (auto& child : canvas.children()) {
        Object& o = *child;
        if (o.touchScale() != 1) o.SetTouchScale(1, {0, 0});
        if (!o.activeSelf() || o.size.x <= 0 || o.size.y <= 0) continue;
        const Vec3 p = o.WorldPosition();
        const Vec2 sc = o.WorldScale();
        Entry e{&o,
                {{p.x, p.y}, {std::fabs(o.size.x * sc.x) / 2, std::fabs(o.size.y * sc.y) / 2}},
                {edge(o.localPosition.x, half.x), edge(o.localPosition.y, half.y)},
                1};
        const float side =
            std::min(std::fabs(o.size.x * o.localScale.x), std::fabs(o.size.y * o.localScale.y));
        if (o.Get<Button>() && side > 0 && side < need) e.want = need / side;
        all.push_back(e);
    }
    for (const Entry& e : all) {
        if (e.want == 1) continue;
        auto fits = [&](float k) {
            const Box g = grown(e, k);
            for (const Entry& o : all)
                if (o.o != e.o && !meet(o.at, e.at) && meet(g, grown(o, o.want))) return false;
            return true;
        };
        float k = e.want;
        if (!fits(k)) {
            float lo = 1, hi = k;
            for (int i = 0; i < 12; ++i) {
                const float mid = (lo + hi) / 2;
                (fits(mid) ? lo : hi) = mid;
            }
            k = lo;
        }
        if (k > 1)
            e.o->SetTouchScale(k, {(k - 1) * (e.o->localPosition.x - e.pivot.x),
                                   (k - 1) * (e.o->localPosition.y - e.pivot.y)});
    }
}

}  // namespace

void World::FitCanvas() {
    // A root of the reference size is the canvas: it grows to the window, and its children follow their
    // edges into the extension.
    const Vec2 ext = camera.Extension();
    for (auto& root : roots_) {
        Object& r = *root;
        Vec2 designed{r.size.x - r.grown_.x, r.size.y - r.grown_.y};
        if (r.parent_ || std::fabs(designed.x - Camera::kWidth) > 1 ||
            std::fabs(designed.y - Camera::kHeight) > 1)
            continue;
        r.FollowCanvas({0, 0}, {2 * ext.x, 2 * ext.y});
        FollowGrowth(r, ext, true);
        GrowControls(r, camera);
    }
}

void World::LayoutPass() {
    FitCanvas();
    std::vector<Layout*> fits;
    ForEachObject([&](Object& o) {
        if (!o.ActiveInHierarchy()) return;
        if (auto* l = o.Get<Layout>()) {
            l->Arrange();
            fits.push_back(l);
        }
    });
    // Inner blocks first: an outer fit measures what the inner ones show.
    for (auto it = fits.rbegin(); it != fits.rend(); ++it) (*it)->Fit();
}

}  // namespace eng
