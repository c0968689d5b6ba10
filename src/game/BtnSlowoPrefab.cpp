/*
 * Toggles a word tile on each tap. The sprite itself is the state: FaceDown compares it with
 * imgKafelek, so the two pictures must differ.
 */
#include "BtnSlowoPrefab.h"

#include "Reflect.h"
#include "TileFlip.h"

namespace brumelka {

void BtnSlowoPrefab::Register() {
    eng::ClassDef<BtnSlowoPrefab>()
        .field("imgKafelek", &BtnSlowoPrefab::imgKafelek)
        .method("BtnClick", &BtnSlowoPrefab::BtnClick);
}

eng::Image* BtnSlowoPrefab::Face() const {
    eng::Image* img = btn ? btn->image() : nullptr;
    if (!img)
        throw eng::ContentFault(world().currentSceneFile(), Place(), "a tile needs a button with a picture");
    return img;
}

void BtnSlowoPrefab::Awake() {
    btn = Get<eng::Button>();
    if (btn && btn->image()) btn->image()->sprite = imgKafelek;
}

bool BtnSlowoPrefab::FaceDown() const {
    return Face()->sprite == imgKafelek;
}

void BtnSlowoPrefab::BtnClick() {
    StartCoroutine(WaitPleace(0.0001f, 1));
}

eng::Task BtnSlowoPrefab::WaitPleace(float duration, float size) {
    // This function is no coroutine itself, so opened is raised during the call, before the flip
    // task exists and while the back still shows.
    if (FaceDown()) opened.Raise(*this);
    return TileFlip(
        object(),
        [this] {
            eng::Image* face = Face();
            // Read again at the swap, so overlapping flips each toggle whatever is showing then.
            face->sprite = face->sprite == imgKafelek ? imgBtn : imgKafelek;
        },
        FlipAxes{}, duration, size);
}

}  // namespace brumelka
