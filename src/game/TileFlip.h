#pragma once
#include <functional>
#include <vector>

#include "Object.h"
#include "Task.h"
#include "World.h"

namespace brumelka {

// How a flip sets a tile's scale: x stays 1, y follows the squash; depth is 1, or follows the squash
// while the tile grows (the memory tiles).
struct FlipAxes {
    bool growDepth = false;
};

// The squash of a tile turning over: from `size` the vertical scale shrinks by 0.07 a step while above 0.1
// (13 steps from 1), `swap` changes the face, then the scale grows by 0.07 a step while below 0.99 (13
// steps). Each step waits `duration` seconds (0.0001: the next frame). The scale keeps its last value. Ends
// quietly should the tile go first.
eng::Task TileFlip(eng::Ref<eng::Object> tile, std::function<void()> swap, FlipAxes axes = {},
                   float duration = 0.0001f, float size = 1);

// Draws `count` entries of `pool` without repeats, in draw order, taking each out of the pool: one
// RandomRange(0, pool size) a draw, so a seeded game deals the same. Stops early when the pool runs dry.
template <class T>
std::vector<T> DrawWithoutRepeats(eng::World& world, std::vector<T>& pool, int count) {
    std::vector<T> drawn;
    for (int k = 0; k < count && !pool.empty(); ++k) {
        int i = world.RandomRange(0, static_cast<int>(pool.size()));
        drawn.push_back(pool[i]);
        pool.erase(pool.begin() + i);
    }
    return drawn;
}

}  // namespace brumelka
