#pragma once
#include "Assets.h"
#include "Event.h"
#include "Object.h"
#include "Ref.h"
#include "Task.h"
#include "Widgets.h"

namespace brumelka {

// One word tile: face down it shows the tile back; a tap plays the word and turns it to the word's picture,
// a tap on a face-up tile turns it back without a sound. Never locked: a tap during a flip starts another.
class BtnSlowoPrefab : public eng::Component {
  public:
    ENG_CLASS_NAME(BtnSlowoPrefab)
    static void Register();
    void Awake() override;

    eng::Sprite imgKafelek;
    eng::Sprite imgBtn;
    eng::Ref<eng::Button> btn;
    eng::Clip selectedClip;
    // Tapped face down: its board says the word (selectedClip), before the tile turns.
    eng::Event<BtnSlowoPrefab&> opened;

    void BtnClick();
    // The flip: the word first when the tile is face down, then the squash with the face swapped midway.
    eng::Task WaitPleace(float duration, float size);
    bool FaceDown() const;

  private:
    eng::Image* Face() const;
};

}  // namespace brumelka
