/*
 * Turns one tile between back and picture by swapping its button's sprite inside a TileFlip.
 * BtnClick only raises clicked; a handler calls Open, which locks the tile, or TurnBackLater,
 * which waits, flips and raises turnedBack.
 */
#include "BtnMemoPrefab.h"

#include "Reflect.h"
#include "TileFlip.h"

namespace brumelka {

void BtnMemoPrefab::Register() {
    eng::ClassDef<BtnMemoPrefab>()
        .field("memo_kafelek", &BtnMemoPrefab::memo_kafelek)
        .method("BtnClick", &BtnMemoPrefab::BtnClick);
}

eng::Image& BtnMemoPrefab::ImageOf(eng::Button* b) {
    eng::Image* img = b ? b->image() : nullptr;
    if (!img) throw eng::ContentFault("", "BtnMemoPrefab", "a tile without a picture");
    return *img;
}

void BtnMemoPrefab::Awake() {
    if (auto* img = Get<eng::Image>()) img->sprite = memo_kafelek;
}

void BtnMemoPrefab::Start() {
    btn = Get<eng::Button>();
    if (!btn) throw eng::ContentFault(world().currentSceneFile(), Place(), "a tile needs its button");
}

void BtnMemoPrefab::Update(float) {
    // Pausing uses interactable, apart from the enabled flag that Open clears, so resuming does
    // not unlock an opened tile.
    if (btn) btn->interactable = !paused;
}

void BtnMemoPrefab::BtnClick() {
    if (btn) clicked.Raise(*this);
}

void BtnMemoPrefab::Open() {
    if (!btn) return;
    btn->enabled = false;
    StartCoroutine(WaitPleace(0.0001f, 1, btn));
}

void BtnMemoPrefab::TurnBackLater() {
    if (btn) StartCoroutine(WaitAndReturn(0.0001f, 1, btn), {btn->Life()});
}

eng::Task BtnMemoPrefab::WaitPleace(float duration, float size, eng::Button* button) {
    return TileFlip(
        object(),
        [this, button] {
            // Chosen from the sprite shown at the swap, not at the start, so a tile already
            // showing its picture turns to its back.
            if (ImageOf(button).sprite == memo_kafelek)
                ImageOf(btn).sprite = memo_ikona;
            else
                ImageOf(button).sprite = memo_kafelek;
        },
        FlipAxes{true}, duration, size);
}

eng::Task BtnMemoPrefab::WaitAndReturn(float duration, float size, eng::Button* button) {
    // Started bound to `button`: should the tile go first, this ends with it.
    co_await eng::Wait{1};
    // The swap captures the button and a copy of the back rather than the tile itself.
    eng::Sprite back = memo_kafelek;
    eng::Task flip = TileFlip(
        button->object(), [button, back] { ImageOf(button).sprite = back; }, FlipAxes{true}, duration, size);
    co_await flip;
    turnedBack.Raise(*this);
}

}  // namespace brumelka
