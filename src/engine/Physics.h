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
    static constexpr float kUnitsPerMeter = 100;
    Physics();
    ~Physics();
    void Step(World& world, float dt);
    Collider* OverlapPoint(Vec2 world) const;
    b2World* b2() const { return world_.get(); }
    void Register(Collider* c) { colliders_.push_back(c); }
    void Unregister(Collider* c);

  private:
    std::unique_ptr<b2World> world_;
    std::vector<Collider*> colliders_;
};

}  // namespace eng
