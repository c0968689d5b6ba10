#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Math.h"
#include "Ref.h"
#include "Task.h"

namespace eng {

class World;
class Object;
class Collider;
// A life token: expires when its object or component is destroyed.
using Life = std::weak_ptr<void>;

// A component class says its name once, with this in its body: what ClassName() returns, what scene files
// and the registry (ClassDef) call it.
#define ENG_CLASS_NAME(Type)                         \
    static constexpr const char* kClassName = #Type; \
    const char* ClassName() const override {         \
        return kClassName;                           \
    }

// A behaviour or widget on an object. The engine calls Awake when the object is created, Start before the
// object's first frame (at a scene load: after every object of the scene exists), Update every frame while
// the object is active in the hierarchy and the component is enabled.
class Component {
  public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual const char* ClassName() const = 0;
    // Where this component, or its field, is as faults name it ("Canvas/btn/NavButton.scene").
    std::string Place(const std::string& field = "") const;
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update(float /*dt*/) {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    // True while the component needs frames even when nothing else moves (a running clock, a drag).
    virtual bool NeedsFrames() const { return false; }
    // The end of its life: its object is being destroyed (with its scene, or by Destroy at the end of the
    // frame). Its own object tree still exists; its sequences are already gone.
    virtual void OnDestroy() {}

    Object* object() const { return object_; }
    World& world() const;
    bool enabled = true;

    // Runs the sequence to its first wait now; it ends, never to resume, when this object is destroyed or
    // its scene ends, or when any of the objects it acts on (`targets`) is gone first. The handle stops it.
    Coroutine StartCoroutine(Task task, std::initializer_list<eng::Life> targets = {});
    // The sequence in `slot` is stopped and this one takes its place: one of its kind at a time (a pending
    // prompt, a pop-in, a flight).
    void RestartCoroutine(Coroutine& slot, Task task, std::initializer_list<eng::Life> targets = {});
    eng::Life Life() const { return life_; }
    template <class T>
    T* Get() const;

  private:
    friend class Object;
    friend class World;
    Object* object_ = nullptr;
    std::shared_ptr<char> life_;
    bool started_ = false;
    uint64_t serial_ = 0;
};

class Object {
  public:
    Object(World& world, std::string name);
    ~Object();

    std::string name;
    // In the parent's units (canvas units for a child of the canvas), before the canvas moves it.
    Vec3 localPosition;
    Vec3 localScale{1, 1, 1};
    // The scale an object growing in (a pop-in) will have at rest: taps find what the finger will be over
    // when it ends, not what has grown under it so far. Unset: localScale.
    std::optional<Vec3> restScale;
    // The rectangle about the origin, in the object's own units (before any scale).
    Vec2 size{100, 100};
    // How a child of the canvas follows the canvas past its reference area (taller at 4:3, wider at 20:9):
    // per axis -1 goes with the left (bottom) edge, 1 with the right (top), 0 stays centred; kAuto takes it
    // from where the object stands (the outer thirds go with their edge). A stretching object grows with the
    // canvas along the axes it stays centred in; by default grids do, so boards get the room.
    static constexpr int kAuto = 2;
    int anchorX = kAuto, anchorY = kAuto;
    int stretch = kAuto;  // 0 or 1, or kAuto
    // Where the canvas has moved it: added to the local position in world coordinates.
    Vec2 anchorOffset() const { return anchorOffset_; }
    // The canvas sets how far the object moves and grows; `grow` is added to the designed size.
    void FollowCanvas(Vec2 offset, Vec2 grow);
    Vec2 grown() const { return grown_; }
    // A control of the canvas grown to the smallest size a finger can hit, about the corner or edge it
    // follows (`shift` moves it so); set by the layout after FollowCanvas, 1 when it is big enough.
    void SetTouchScale(float k, Vec2 shift) {
        touchScale_ = k;
        anchorOffset_ = {anchorOffset_.x + shift.x, anchorOffset_.y + shift.y};
    }
    float touchScale() const { return touchScale_; }
    // How a fitting layout holds the object's children as one block: scaled by `scale` about the object's
    // origin, then moved by `offset` (in the object's own units). Apart from the local scales, which
    // animations own.
    void SetContentFit(float scale, Vec2 offset) { contentScale_ = scale, contentOffset_ = offset; }
    float contentScale() const { return contentScale_; }
    Vec2 contentOffset() const { return contentOffset_; }

    World& world() const { return *world_; }
    Object* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    std::string Path() const;

    eng::Life Life() const { return life_; }
    bool activeSelf() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    bool ActiveInHierarchy() const;
    bool PendingDestroy() const { return pendingDestroy_; }
    bool persistent() const { return persistent_; }

    // In canvas units, with every move and scale of its ancestors.
    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 p);
    Vec2 WorldScale() const;  // product of the x and y scales up the tree, with the fits of its ancestors
    // The same with every object that grows in at its rest scale.
    Vec3 RestWorldPosition() const { return WorldPositionOf(true); }
    Vec2 RestWorldScale() const { return WorldScaleOf(true); }

    template <class T>
    T* Get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* AddComponent(std::unique_ptr<Component> c);
    template <class T, class... A>
    T* Add(A&&... a) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<A>(a)...)));
    }

    Object* AddChild(std::unique_ptr<Object> child);
    std::unique_ptr<Object> DetachChild(Object* child);
    uint64_t serial() const { return serial_; }

  private:
    friend class World;
    World* world_;
    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_ = true;
    bool pendingDestroy_ = false;
    bool persistent_ = false;
    uint64_t serial_ = 0;
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
    Vec2 anchorOffset_{0, 0};
    Vec2 grown_{0, 0};
    float contentScale_ = 1;
    float touchScale_ = 1;
    Vec2 contentOffset_{0, 0};
    // Where the object's children stand: its origin moved by the content offset, and their scale.
    void ChildFrame(Vec3& origin, Vec2& scale, bool rest = false) const;
    Vec3 WorldPositionOf(bool rest) const;
    Vec2 WorldScaleOf(bool rest) const;
    Vec3 ScaleOf(bool rest) const {
        const Vec3 s = rest && restScale ? *restScale : localScale;
        return {s.x * touchScale_, s.y * touchScale_, s.z};
    }
};

template <class T>
T* Component::Get() const {
    return object_ ? object_->Get<T>() : nullptr;
}

}  // namespace eng
