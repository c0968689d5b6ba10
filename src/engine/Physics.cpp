#include "Physics.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "Collider.h"
#include "World.h"

namespace eng {

namespace {
class Contacts : public b2ContactListener {
  public:
    std::vector<std::pair<Collider*, Collider*>> begun;
    void BeginContact(b2Contact* c) override {
        auto* a = reinterpret_cast<Collider*>(c->GetFixtureA()->GetUserData().pointer);
        auto* b = reinterpret_cast<Collider*>(c->GetFixtureB()->GetUserData().pointer);
        if (a && b && (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()))
            begun.emplace_back(a, b);
    }
};
}  // namespace

Physics::Physics() : world_(std::make_unique<b2World>(b2Vec2(0, 0))) {}
Physics::~Physics() = default;

void Physics::Unregister(Collider* c) {
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
}

void Physics::Step(World& world, float dt) {
    if (colliders_.empty()) return;
    for (Collider* c : colliders_) c->Sync();
    Contacts contacts;
    world_->SetContactListener(&contacts);
    world_->Step(dt, 8, 3);
    world_->SetContactListener(nullptr);
    // Each side hears of the other; a collider removed by an earlier callback is skipped.
    for (auto [a, b] : contacts.begun) {
        for (auto pair : {std::pair{a, b}, std::pair{b, a}}) {
            // Named, not bound: a lambda may not capture a structured binding before C++20 compilers catch
            // up.
            Collider* self = pair.first;
            Collider* other = pair.second;
            if (std::find(colliders_.begin(), colliders_.end(), self) == colliders_.end()) continue;
            if (std::find(colliders_.begin(), colliders_.end(), other) == colliders_.end()) continue;
            // By index: a handler may add a component to its object.
            const auto& comps = self->object()->components();
            for (size_t i = 0; i < comps.size(); ++i) {
                Component* comp = comps[i].get();
                if (comp->enabled) world.CallSafely(comp->ClassName(), [&] { comp->OnTriggerEnter(other); });
            }
        }
    }
}

Collider* Physics::OverlapPoint(Vec2 p) const {
    for (auto it = colliders_.rbegin(); it != colliders_.rend(); ++it)
        if ((*it)->Contains(p)) return *it;
    return nullptr;
}

}  // namespace eng
