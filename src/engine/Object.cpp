/*
 * Keeps a tree in which objects own their components and children and point back to their parent.
 * World position and scale are not stored but worked out on request by walking up the parents, so
 * a change to a parent shows at the next call. Components reach the world, and start their
 * coroutines, through the object that holds them.
 */
#include "Object.h"

#include <algorithm>

#include "World.h"

namespace eng {

Component::Component() : life_(std::make_shared<char>(0)) {}
Component::~Component() = default;

// object_ is used unchecked: the component must have been added to an object first.
World& Component::world() const {
    return object_->world();
}

Coroutine Component::StartCoroutine(Task task, std::initializer_list<eng::Life> targets) {
    return world().StartCoroutine(*this, std::move(task), targets);
}

void Component::RestartCoroutine(Coroutine& slot, Task task, std::initializer_list<eng::Life> targets) {
    // The old coroutine is stopped before its handle in slot is overwritten.
    slot.Stop();
    slot = world().StartCoroutine(*this, std::move(task), targets);
}

Object::Object(World& world, std::string n) : name(std::move(n)), world_(&world) {}
Object::~Object() = default;

std::string Component::Place(const std::string& field) const {
    const std::string at = ComponentPlace(object_ ? object_->Path() : "", ClassName());
    return field.empty() ? at : at + "." + field;
}

std::string Object::Path() const {
    return parent_ ? parent_->Path() + "/" + name : name;
}

bool Object::ActiveInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

Vec2 Object::WorldScale() const {
    return WorldScaleOf(false);
}

// An object's own contentScale_ is left out, as it applies to its children only: scale 2 under a
// parent of scale 3 and content scale 0.5 gives 3.
Vec2 Object::WorldScaleOf(bool rest) const {
    const Vec3 own = ScaleOf(rest);
    Vec2 s{own.x, own.y};
    for (const Object* o = parent_; o; o = o->parent_) {
        const Vec3 l = o->ScaleOf(rest);
        s.x *= l.x * o->contentScale_;
        s.y *= l.y * o->contentScale_;
    }
    return s;
}

// The frame children are placed in. The offset is scaled by this object's scale without
// contentScale_: at x 100 with scale 2, offset 10 and content scale 0.5, the origin is 120 and the
// scale 1.
void Object::ChildFrame(Vec3& origin, Vec2& scale, bool rest) const {
    origin = WorldPositionOf(rest);
    Vec2 s = WorldScaleOf(rest);
    origin.x += contentOffset_.x * s.x;
    origin.y += contentOffset_.y * s.y;
    scale = {s.x * contentScale_, s.y * contentScale_};
}

Vec3 Object::WorldPosition() const {
    return WorldPositionOf(false);
}

// Recurses to the root through the parent's ChildFrame. Depth is only added up, never scaled.
Vec3 Object::WorldPositionOf(bool rest) const {
    Vec3 local{localPosition.x + anchorOffset_.x, localPosition.y + anchorOffset_.y, localPosition.z};
    if (!parent_) return local;
    Vec3 p;
    Vec2 s;
    parent_->ChildFrame(p, s, rest);
    return {p.x + local.x * s.x, p.y + local.y * s.y, p.z + local.z};
}

void Object::SetWorldPosition(Vec3 p) {
    if (!parent_) {
        localPosition = {p.x - anchorOffset_.x, p.y - anchorOffset_.y, p.z};
        return;
    }
    Vec3 pp;
    Vec2 s;
    parent_->ChildFrame(pp, s);
    // Undoes WorldPositionOf: with origin 120, scale 1 and no anchor offset, 125 becomes 5. On an
    // axis of scale 0 no local value could reach the target, so 0 is stored instead of dividing.
    localPosition = {s.x != 0 ? (p.x - pp.x) / s.x - anchorOffset_.x : 0,
                     s.y != 0 ? (p.y - pp.y) / s.y - anchorOffset_.y : 0, p.z - pp.z};
}

void Object::FollowCanvas(Vec2 offset, Vec2 grow) {
    anchorOffset_ = offset;
    // The last growth is taken off first, so repeated calls do not add up: size 100 grown by 20 is
    // 120, then grown by 5 it is 105.
    size = {size.x - grown_.x + grow.x, size.y - grown_.y + grow.y};
    grown_ = grow;
}

Component* Object::AddComponent(std::unique_ptr<Component> c) {
    c->object_ = this;
    components_.push_back(std::move(c));
    // The component lives on the heap, so this pointer outlasts a growing vector.
    return components_.back().get();
}

Object* Object::AddChild(std::unique_ptr<Object> child) {
    if (!child) return nullptr;
    child->parent_ = this;
    children_.push_back(std::move(child));
    return children_.back().get();
}

// Hands the child and all below it to the caller, who destroys them by dropping the result. Null
// when the world is locked or child is not a direct child.
std::unique_ptr<Object> Object::DetachChild(Object* child) {
    // A walk of the tree may be standing on it: it stays, and Destroy removes it at the end of the frame.
    if (world_->locked() && child) {
        world_->ReportFault(world_->currentSceneFile(), child->Path(),
                            "not taken out of its parent while the world walks its objects");
        return nullptr;
    }
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    // Moved out before the erase, which would otherwise destroy the child.
    std::unique_ptr<Object> out = std::move(*it);
    children_.erase(it);
    out->parent_ = nullptr;
    return out;
}

}  // namespace eng
