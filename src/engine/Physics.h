#pragma once
#include <memory>
#include <vector>

#include "Math.h"

class b2World;
class b2Body;

namespace eng {

class Collider;
class World;

// Box2D with no gravity. Spots are static sensors; pieces are dynamic bodies that never sleep, because a
// sleeping or kinematic body raises no sensor contact.
class Physics {
  public:
    // Canvas units per Box2D metre, which keeps Box2D's shapes within the sizes it is tuned for.
    static constexpr float kUnitsPerMeter = 100;
    Physics();
    ~Physics();
    // One step of dt seconds: bodies follow their objects, then trigger contacts begun in it are raised
    // (OnTriggerEnter).
    void Step(World& world, float dt);
    // Of the enabled colliders that hold the world point (canvas units), the one registered last; or null.
    Collider* OverlapPoint(Vec2 world) const;
    b2World* b2() const { return world_.get(); }
    void Register(Collider* c) { colliders_.push_back(c); }
    void Unregister(Collider* c);

  private:
    std::unique_ptr<b2World> world_;
    std::vector<Collider*> colliders_;
};

}  // namespace eng
