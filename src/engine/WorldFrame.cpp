// One frame: clicks, starts, updates, web requests and sequences, then removals and a requested scene load;
// and whether the next frame would change anything.
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "Reflect.h"
#include "Widgets.h"
#include "World.h"

namespace eng {

void World::ForgetDeadStarts() {
    std::erase_if(pendingStart_, [](auto& entry) { return entry.second.expired(); });
}

void World::RunStarts(bool sceneStart) {
    ForgetDeadStarts();
    if (!startComponents) return;
    while (!pendingStart_.empty()) {
        std::vector<std::pair<Component*, std::weak_ptr<void>>> batch;
        batch.swap(pendingStart_);
        if (sceneStart) {
            auto& reg = Registry::Get();
            std::stable_sort(batch.begin(), batch.end(), [&](auto& a, auto& b) {
                return reg.StartOrder(*a.first) < reg.StartOrder(*b.first);
            });
        }
        for (auto& [starting, life] : batch) {
            Component* c = starting;  // a lambda takes a name, not a binding (clang 14)
            // A component whose object was destroyed before its first frame never starts.
            if (life.expired() || c->object()->PendingDestroy() || c->started_) continue;
            c->started_ = true;
            CallSafely(c->ClassName(), [&] { c->Start(); });
        }
    }
}

Button* World::HitButton(Vec2 p) const {
    Object* hit = nullptr;
    std::function<void(Object&)> walk = [&](Object& o) {
        if (!o.activeSelf() || o.pendingDestroy_) return;
        if (auto* img = o.Get<Image>(); img && img->raycastTarget) {
            // Where it stands at rest: a board popping in is tapped where its tiles will be.
            Vec3 c = o.RestWorldPosition();
            Vec2 s = o.RestWorldScale();
            float hw = std::fabs(o.size.x * s.x) / 2, hh = std::fabs(o.size.y * s.y) / 2;
            if (hw > 0 && hh > 0 && p.x >= c.x - hw && p.x <= c.x + hw && p.y >= c.y - hh && p.y <= c.y + hh)
                hit = &o;
        }
        for (auto& ch : o.children_) walk(*ch);
    };
    for (auto& r : roots_) walk(*r);
    for (Object* o = hit; o; o = o->parent_)
        if (auto* b = o->Get<Button>()) return b;
    return nullptr;
}

void World::ProcessClicks() {
    Vec2 p = camera.ScreenToWorld(input.position().x, input.position().y);
    if (input.pressedThisFrame()) {
        Button* b = HitButton(p);
        pressedButton_ = (b && b->Clickable()) ? b : nullptr;
        pressedLife_ = pressedButton_ ? pressedButton_->Life() : std::weak_ptr<void>();
        if (pressedButton_) pressedButton_->pressed = true;
    }
    if (input.releasedThisFrame()) {
        Button* b = pressedLife_.expired() ? nullptr : pressedButton_;
        pressedButton_ = nullptr;
        if (b) {
            b->pressed = false;
            if (!input.cancelled() && HitButton(p) == b && b->Clickable()) b->Click();
        }
    }
}

void World::Frame(float dt) {
    MakeCurrent();
    lastDt_ = dt;
    clock_.frame++;
    clock_.time += dt;
    microphone.Advance(dt);
    // 1. input: the caller fed this frame's events; lay out so hit tests see where things are.
    LayoutPass();
    // 2. physics
    CallSafely("physics", [&] { physics.Step(*this, dt); });
    // 3. UI clicks
    ProcessClicks();
    // 4. starts, then updates in creation order
    RunStarts(false);
    std::vector<std::pair<Component*, std::weak_ptr<void>>> live;
    ForEachComponent([&](Component& c) {
        if (c.enabled && c.started_ && c.object()->ActiveInHierarchy() && !c.object()->PendingDestroy())
            live.emplace_back(&c, c.Life());
    });
    std::stable_sort(live.begin(), live.end(),
                     [](auto& a, auto& b) { return a.first->serial_ < b.first->serial_; });
    for (auto& [updating, life] : live) {
        Component* c = updating;  // a lambda takes a name, not a binding (clang 14)
        if (!life.expired()) CallSafely(c->ClassName(), [&] { c->Update(dt); });
    }
    // 5. web requests, then sequences
    http.Poll();
    RunSequences();
    // 6. end of frame; 7. render: the caller draws after Frame returns.
    EndOfFrame();
}

void World::EndOfFrame() {
    while (!pendingDestroy_.empty()) {
        std::vector<Object*> batch;
        batch.swap(pendingDestroy_);
        for (Object* o : batch) {
            DropSequencesOf(o);
            std::unique_ptr<Object> dead;
            if (o->parent_) {
                dead = o->parent_->DetachChild(o);
            } else {
                auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == o; });
                if (it != roots_.end()) {
                    dead = std::move(*it);
                    roots_.erase(it);
                }
            }
            EndLifeOf(std::move(dead));
        }
    }
    ForgetDeadStarts();
    PrefetchNewlyShownPictures();
    // The next screen may read content that is still arriving (the browser fetches it in groups): the
    // current one stays until it is in.
    if (pendingScene_ >= 0 && !assets.Arriving()) {
        int index = std::exchange(pendingScene_, -1);
        DoLoadScene(index);
    }
    // The events up to the next frame arrive at this frame's time.
    input.SetTime(clock_.time);
    input.SetBounds(static_cast<float>(camera.screenW), static_cast<float>(camera.screenH));
}

bool World::Idle() const {
    // The pointer's settle ends at a deadline, as a timed wait does.
    return sequences_.empty() && !input.settling() && IdleButForTimedWaits();
}

bool World::IdleButForTimedWaits() const {
    if (pendingScene_ >= 0 || !pendingStart_.empty() || !pendingDestroy_.empty()) return false;
    for (auto& s : sequences_)
        if (Innermost(s.handle).promise().wait.kind != WaitState::Kind::Seconds) return false;
    if (input.held() || http.inFlight() > 0) return false;
    bool busy = false;
    ForEachComponent([&](Component& c) {
        if (!busy && c.enabled && c.object()->ActiveInHierarchy() && c.NeedsFrames()) busy = true;
    });
    return !busy;
}

void World::ReleaseTextures() {
    ForEachComponent([](Component& c) {
        if (auto* t = dynamic_cast<Text*>(&c)) t->DropCache();
    });
    assets.DropTextures();
}

}  // namespace eng
