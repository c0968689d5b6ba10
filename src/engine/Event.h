#pragma once
#include <functional>
#include <utility>

#include "Object.h"

namespace eng {

// What a part raises for the one that holds it (a tile for its board): calls go down, events go up, and
// the part never names its holder. One handler, bound to its listener's life: once the listener is gone
// the event is raised to nobody.
template <class... Args>
class Event {
  public:
    // `listener->*method` handles it from now on, in place of any handler before.
    template <class L>
    void Handle(L* listener, void (L::*method)(Args...)) {
        life_ = listener ? listener->Life() : eng::Life();
        handler_ = [listener, method](Args... args) { (listener->*method)(std::forward<Args>(args)...); };
    }
    // Runs the handler now, in the frame and phase of the raiser.
    void Raise(Args... args) const {
        if (!handler_ || life_.expired()) return;
        // A copy: the handler may bind the event anew while it runs.
        const std::function<void(Args...)> handler = handler_;
        handler(std::forward<Args>(args)...);
    }

  private:
    eng::Life life_;
    std::function<void(Args...)> handler_;
};

}  // namespace eng
