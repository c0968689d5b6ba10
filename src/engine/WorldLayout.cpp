// The canvas grows to the window's shape and its children follow their edges; then every layout is arranged.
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
