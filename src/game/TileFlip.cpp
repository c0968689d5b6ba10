/*
 * Squashes a tile flat, swaps its face and grows it back, as one coroutine awaiting two stepped
 * loops that share `size`.
 */
#include "TileFlip.h"

namespace brumelka {

eng::Task TileFlip(eng::Ref<eng::Object> tile, std::function<void()> swap, FlipAxes axes, float duration,
                   float size) {
    auto alive = [tile] { return static_cast<bool>(tile); };
    eng::Task shrink = eng::Steps(
        &size, -0.07f, [](float s) { return static_cast<double>(s) > 0.1; }, duration,
        [tile](float s) {
            tile->localScale = {1, s, 1};
        },
        alive);
    co_await shrink;
    // The tile may have gone while the shrink was awaited; swap must not run for it then.
    if (!tile) co_return;
    if (swap) swap();
    eng::Task grow = eng::Steps(
        &size, 0.07f, [](float s) { return static_cast<double>(s) < 0.99; }, duration,
        [tile, axes](float s) {
            tile->localScale = {1, s, axes.growDepth ? s : 1};
        },
        alive);
    co_await grow;
}

}  // namespace brumelka
