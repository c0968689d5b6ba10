#pragma once
#include "Math.h"
#include "Object.h"

class b2Body;
class b2Fixture;

namespace eng {

// A Box2D body with one fixture: a box the size of the object's rectangle, or a circle. The shape follows
// the object's world scale (a board that pops in grows its colliders with it); a collider scaled to nothing
// touches nothing.
class Collider : public Component {
  public:
    enum class Shape { Box, Circle };

    ~Collider() override;
    ENG_CLASS_NAME(Collider)
    void Awake() override;
    Shape shape = Shape::Box;
    bool isTrigger = false;
    bool dynamic = false;
    Vec2 boxSize{0, 0};  // box, in canvas units at scale 1; 0: the object's rectangle
    float radius = 0;    // circle, in canvas units at scale 1; 0: half the shorter side of the rectangle
    void SetTrigger(bool t);
    // Before each physics step: the body goes where the object is, at its size, enabled while it is live.
    void Sync();
    // Whether the shape, as the last physics step placed it, holds the world point (canvas units); never
    // while the body is disabled.
    bool Contains(Vec2 world) const;
    b2Body* body() const { return body_; }

  private:
    b2Body* body_ = nullptr;
    b2Fixture* fixture_ = nullptr;
    Vec2 builtExtent_{0, 0};
    // The width and height of the shape in world units, scale included.
    Vec2 Extent() const;
    void BuildFixture(Vec2 extent);
};

}  // namespace eng
