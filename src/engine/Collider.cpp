/*
 * Keeps a Box2D body in step with a game object, whose transform decides where the body is. Awake
 * creates the body, Sync pushes position, size and live state into it, and BuildFixture remakes
 * the shape when the size changes. A shape scaled to nearly nothing has no fixture, and Sync then
 * disables its body.
 */
#include "Collider.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "World.h"

namespace eng {

namespace {
// Below this a shape has no area worth touching: a collider scaled to (nearly) nothing is switched off.
constexpr float kMinExtent = 0.5f;
constexpr float kResizeTolerance = 0.01f;

b2Vec2 ToMeters(Vec2 p) {
    return b2Vec2(p.x / Physics::kUnitsPerMeter, p.y / Physics::kUnitsPerMeter);
}
}  // namespace

Collider::~Collider() {
    if (object()) world().physics.Unregister(this);
    if (body_ && world().physics.b2()) world().physics.b2()->DestroyBody(body_);
}

void Collider::Awake() {
    world().physics.Register(this);
    b2BodyDef def;
    def.type = dynamic ? b2_dynamicBody : b2_staticBody;
    // Box2D updates a contact only while one of its bodies is awake and not static, so a dynamic
    // body must not doze off.
    def.allowSleep = false;
    def.gravityScale = 0;
    Vec3 p = object()->WorldPosition();
    def.position = ToMeters({p.x, p.y});
    body_ = world().physics.b2()->CreateBody(&def);
    BuildFixture(Extent());
}

// With no radius set, a circle on an 80 x 60 object at scale (2, -1) gets r = 30 and a diameter of
// 60 * 1 = 60; a box there is 160 x 60.
Vec2 Collider::Extent() const {
    Vec2 s = object()->WorldScale();
    s = {std::fabs(s.x), std::fabs(s.y)};
    if (shape == Shape::Circle) {
        float r = radius > 0 ? radius : std::min(object()->size.x, object()->size.y) / 2;
        float d = 2 * r * std::min(s.x, s.y);
        return {d, d};
    }
    Vec2 size = boxSize.x > 0 ? boxSize : object()->size;
    return {size.x * s.x, size.y * s.y};
}

void Collider::BuildFixture(Vec2 extent) {
    if (fixture_) body_->DestroyFixture(fixture_);
    fixture_ = nullptr;
    // Recorded even when no fixture follows, so that Sync compares against the last size tried.
    builtExtent_ = extent;
    if (extent.x < kMinExtent || extent.y < kMinExtent) return;
    // Both shapes outlive the branch below: fd.shape merely points at one until CreateFixture
    // clones it.
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef fd;
    if (shape == Shape::Circle) {
        circle.m_radius = extent.x / 2 / Physics::kUnitsPerMeter;
        fd.shape = &circle;
    } else {
        box.SetAsBox(extent.x / 2 / Physics::kUnitsPerMeter, extent.y / 2 / Physics::kUnitsPerMeter);
        fd.shape = &box;
    }
    fd.isSensor = isTrigger;
    fd.density = 1;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(this);
    fixture_ = body_->CreateFixture(&fd);
}

void Collider::SetTrigger(bool t) {
    isTrigger = t;
    if (fixture_) fixture_->SetSensor(t);
}

void Collider::Sync() {
    if (!body_) return;
    Vec3 p = object()->WorldPosition();
    body_->SetTransform(ToMeters({p.x, p.y}), 0);
    // Leftover velocity would carry the body away from its object during the step.
    body_->SetLinearVelocity(b2Vec2(0, 0));
    Vec2 extent = Extent();
    if (std::fabs(extent.x - builtExtent_.x) > kResizeTolerance ||
        std::fabs(extent.y - builtExtent_.y) > kResizeTolerance)
        BuildFixture(extent);
    body_->SetEnabled(fixture_ && enabled && object()->ActiveInHierarchy() && !object()->PendingDestroy());
    if (fixture_ && fixture_->IsSensor() != isTrigger) fixture_->SetSensor(isTrigger);
}

bool Collider::Contains(Vec2 world) const {
    return fixture_ && body_->IsEnabled() && fixture_->TestPoint(ToMeters(world));
}

}  // namespace eng
