// The canvas grows to the window's shape and its children follow their edges; then every layout is arranged.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "Widgets.h"
#include "World.h"

namespace eng {

namespace {

// The largest growth up to `want` (at least 1) that `fits` allows, to within 1/4096 of the range.
float LargestGrowth(float want, const std::function<bool(float)>& fits) {
    if (fits(want)) return want;
    float lo = 1, hi = want;
    for (int i = 0; i < 12; ++i) {
        const float mid = (lo + hi) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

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
        // Also when it grew by nothing, so that what followed an earlier growth is put back.
        FollowGrowth(c, {c.grown().x / 2, c.grown().y / 2}, false);
    }
}

// The least side of a control, in canvas units.
float TouchSide(const Camera& camera) {
    return Camera::kMinTouchDp * camera.PixelsPerDp() / std::max(camera.Scale(), 1e-6f);
}

struct Box {
    Vec2 c, h;  // centre and half size, in world units
};
bool Meet(const Box& a, const Box& b) {
    return std::fabs(a.c.x - b.c.x) < a.h.x + b.h.x && std::fabs(a.c.y - b.c.y) < a.h.y + b.h.y;
}

// The side of the smallest control an object holds, in its own units: its own when it is a button, else
// the buttons of its row or column (the memory game's board sizes), which grow as one block. 0: none.
float ControlSide(const Object& o) {
    auto side = [](const Object& k) {
        return std::min(std::fabs(k.size.x * k.localScale.x), std::fabs(k.size.y * k.localScale.y));
    };
    if (o.Get<Button>()) return side(o);
    const Layout* l = o.Get<Layout>();
    if (!l || (l->kind != Layout::Kind::Row && l->kind != Layout::Kind::Column)) return 0;
    float least = 0;
    for (auto& c : o.children()) {
        if (!c->activeSelf()) continue;
        if (!c->Get<Button>()) return 0;
        const float s = side(*c);
        least = least > 0 ? std::min(least, s) : s;
    }
    return least;
}

// What gives way to a grown control: a board (a layout, a stretching panel, a panel holding controls) or
// a label. A plain picture keeps its size.
bool Yields(const Object& o) {
    if (o.Get<Layout>() || o.Get<Text>() || o.stretch == 1) return true;
    for (auto& c : o.children())
        if (c->Get<Button>()) return true;
    return false;
}

// The canvas's own controls (header buttons, arrows, speakers, a row of buttons) grow towards
// Camera::kMinTouchDp on screen. One grows about the corner or edge it follows (in the middle third, about
// its centre), so that a row along an edge spreads rather than overlaps, and only as far as it meets no
// control or picture it did not already touch (the other controls taken at the size they ask for). Boards
// and labels then give way: each is cut back from the side the control came from, from both sides when it
// is centred across the canvas, so that a board stays centred whether one arrow shows or two.
void GrowControls(Object& canvas, const Camera& camera) {
    const float need = TouchSide(camera);
    const Vec2 half{(canvas.size.x - canvas.grown().x) / 2, (canvas.size.y - canvas.grown().y) / 2};
    struct Entry {
        Object* o;
        Box at;  // at rest, as designed for this window before any control grew
        Vec2 pivot;
        float side;  // of its smallest control; 0 for what is no control
        float want;  // the growth it asks for; 1 for what is not a control or is big enough
        bool yields;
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
        const Vec3 p = o.RestWorldPosition();
        const Vec2 sc = o.RestWorldScale();
        Entry e{&o,
                {{p.x, p.y}, {std::fabs(o.size.x * sc.x) / 2, std::fabs(o.size.y * sc.y) / 2}},
                {edge(o.localPosition.x, half.x), edge(o.localPosition.y, half.y)},
                ControlSide(o),
                1,
                false};
        if (e.side > 0 && e.side < need) e.want = need / e.side;
        e.yields = e.side == 0 && Yields(o);
        all.push_back(e);
    }
    for (Entry& e : all) {
        if (e.want <= 1) continue;
        auto fits = [&](float f) {
            const Box g = grown(e, f);
            for (const Entry& o : all)
                if (o.o != e.o && !o.yields && !Meet(o.at, e.at) && Meet(g, grown(o, o.want))) return false;
            return true;
        };
        const float k = LargestGrowth(e.want, fits);
        e.want = k;
        if (k > 1)
            e.o->SetTouchScale(k, {(k - 1) * (e.o->localPosition.x - e.pivot.x),
                                   (k - 1) * (e.o->localPosition.y - e.pivot.y)});
    }
    // A little air between a grown control and what gives way to it.
    const float gap = need / 12;
    for (const Entry& e : all) {
        if (!e.yields) continue;
        float cut[4] = {0, 0, 0, 0};  // from the left, right, bottom, top
        for (const Entry& c : all) {
            // Only a control that has grown into it: what the design overlaps stays as designed.
            if (c.side <= 0 || c.want <= 1 || Meet(c.at, e.at)) continue;
            Box g = grown(c, c.want);
            g.h = {g.h.x + gap, g.h.y + gap};
            if (!Meet(g, e.at)) continue;
            const Box& b = e.at;
            const float by[4] = {g.c.x + g.h.x - (b.c.x - b.h.x), b.c.x + b.h.x - (g.c.x - g.h.x),
                                 g.c.y + g.h.y - (b.c.y - b.h.y), b.c.y + b.h.y - (g.c.y - g.h.y)};
            // The least cut that leaves it half its size along that axis.
            int least = -1;
            for (int s = 0; s < 4; ++s)
                if (by[s] <= (s < 2 ? b.h.x : b.h.y) && (least < 0 || by[s] < by[least])) least = s;
            if (least >= 0) cut[least] = std::max(cut[least], by[least]);
        }
        if (cut[0] + cut[1] + cut[2] + cut[3] <= 0) continue;
        if (e.pivot.x == e.o->localPosition.x) cut[0] = cut[1] = std::max(cut[0], cut[1]);
        // Never below half its size: past that it had better be overlapped than vanish.
        Object& o = *e.o;
        const Vec2 sc = o.RestWorldScale();
        if (std::fabs(sc.x) < 1e-6f || std::fabs(sc.y) < 1e-6f || cut[0] + cut[1] > e.at.h.x ||
            cut[2] + cut[3] > e.at.h.y)
            continue;
        o.FollowCanvas(
            {o.anchorOffset().x + (cut[0] - cut[1]) / 2, o.anchorOffset().y + (cut[2] - cut[3]) / 2},
            {o.grown().x - (cut[0] + cut[1]) / std::fabs(sc.x),
             o.grown().y - (cut[2] + cut[3]) / std::fabs(sc.y)});
        FollowGrowth(o, {o.grown().x / 2, o.grown().y / 2}, false);
    }
}

// The controls inside boards and panels (a board's tiles, a sentence's speaker) grow about their centres
// towards the same size, once the layouts have placed them, as far as they meet no sibling (at the size it
// asks for) and no control of the canvas that they did not already touch.
void GrowInnerControls(Object& parent, float need, const std::vector<Box>& outer, int depth) {
    if (depth > 64) return;
    Vec2 frame = parent.RestWorldScale();
    frame = {std::fabs(frame.x * parent.contentScale()), std::fabs(frame.y * parent.contentScale())};
    struct Entry {
        Object* o;
        Box at;
        float want;
    };
    std::vector<Entry> kids;
    for (auto& child : parent.children()) {
        Object& o = *child;
        if (o.touchScale() != 1) o.SetTouchScale(1, {0, 0});
        if (!o.activeSelf() || o.PendingDestroy()) continue;
        const Vec3 p = o.RestWorldPosition();
        Entry e{&o, {{p.x, p.y}, {std::fabs(o.size.x) * frame.x / 2, std::fabs(o.size.y) * frame.y / 2}}, 1};
        const float side = 2 * std::min(e.at.h.x, e.at.h.y);
        if (o.Get<Button>() && side > 0 && side < need) e.want = need / side;
        kids.push_back(e);
    }
    auto grown = [](const Box& b, float k) { return Box{b.c, {b.h.x * k, b.h.y * k}}; };
    for (const Entry& e : kids) {
        if (!e.o->Get<Button>()) {
            GrowInnerControls(*e.o, need, outer, depth + 1);
            continue;
        }
        if (e.want <= 1) continue;
        auto fits = [&](float k) {
            const Box g = grown(e.at, k);
            for (const Entry& o : kids)
                if (o.o != e.o && !Meet(o.at, e.at) && Meet(g, grown(o.at, o.want))) return false;
            for (const Box& b : outer)
                if (!Meet(b, e.at) && Meet(g, b)) return false;
            return true;
        };
        const float k = LargestGrowth(e.want, fits);
        if (k > 1) e.o->SetTouchScale(k, {0, 0});
    }
}

// The controls inside the canvas's boards and panels, once the layouts have placed them.
void GrowBoardControls(Object& canvas, const Camera& camera) {
    std::vector<Box> controls;
    for (auto& child : canvas.children()) {
        const Object& c = *child;
        if (!c.activeSelf() || ControlSide(c) <= 0) continue;
        const Vec3 p = c.RestWorldPosition();
        const Vec2 sc = c.RestWorldScale();
        controls.push_back({{p.x, p.y}, {std::fabs(c.size.x * sc.x) / 2, std::fabs(c.size.y * sc.y) / 2}});
    }
    for (auto& child : canvas.children())
        if (child->activeSelf() && ControlSide(*child) <= 0)
            GrowInnerControls(*child, TouchSide(camera), controls, 0);
}

// A root of the reference size is the canvas.
bool IsCanvas(const Object& r) {
    return !r.parent() && std::fabs(r.size.x - r.grown().x - Camera::kWidth) <= 1 &&
           std::fabs(r.size.y - r.grown().y - Camera::kHeight) <= 1;
}

}  // namespace

void World::FitCanvas() {
    // A root of the reference size is the canvas: it grows to the window, and its children follow their
    // edges into the extension.
    const Vec2 ext = camera.Extension();
    for (auto& root : roots_) {
        Object& r = *root;
        if (!IsCanvas(r)) continue;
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
    for (auto& root : roots_)
        if (IsCanvas(*root)) GrowBoardControls(*root, camera);
}

}  // namespace eng
