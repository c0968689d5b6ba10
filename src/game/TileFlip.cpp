#include "TileFlip.h"

namespace brumelka {

eng::Task TileFlip(eng::Ref<eng::Object> tile, std::function<void()> swap, FlipAxes axes, float duration,
                   float size) {
    while (static_cast<double>(size) > 0.1) {
        if (!tile) co_return;
        size -= 0.07f;
        tile->localScale = {1, size, 1};
        co_await eng::Wait{duration};
    }
    if (!tile) co_return;
    if (swap) swap();
    while (static_cast<double>(size) < 0.99) {
        if (!tile) co_return;
        size += 0.07f;
        tile->localScale = {1, size, axes.growDepth ? size : 1};
        co_await eng::Wait{duration};
    }
}

}  // namespace brumelka
