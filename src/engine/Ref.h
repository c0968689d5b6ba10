#pragma once
#include <memory>

namespace eng {

// A reference to an object or component that knows when its target is gone: it reads as empty from the
// moment the target is destroyed, so a stale reference is detected, never followed. T is Object or a
// Component class (both hand out a life token).
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target) {
        if (target) life_ = target->Life();
    }
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    // The target, or null once it is gone.
    T* get() const { return life_.expired() ? nullptr : target_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    // Whether it was ever set: a set reference whose target went reads as gone, not as never set.
    bool Set() const { return target_ != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  private:
    T* target_ = nullptr;
    std::weak_ptr<void> life_;
};

}  // namespace eng
