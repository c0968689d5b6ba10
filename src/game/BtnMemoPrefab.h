#pragma once
#include "Assets.h"
#include "Event.h"
#include "Object.h"
#include "Ref.h"
#include "Task.h"
#include "Widgets.h"

namespace brumelka {

// One memory tile: it shows its back or its picture and turns between them. What a tap means (which tiles
// are open, whether they match) is its board's: the tile raises the tap and turns as it is told.
class BtnMemoPrefab : public eng::Component {
  public:
    ENG_CLASS_NAME(BtnMemoPrefab)
    static void Register();
    void Awake() override;
    void Start() override;
    void Update(float dt) override;

    eng::Sprite memo_kafelek;
    eng::Sprite memo_ikona;
    eng::Ref<eng::Button> btn;
    // Set by the board while its clock is paused: the tile takes no tap.
    bool paused = false;

    // Tapped, while it takes taps.
    eng::Event<BtnMemoPrefab&> clicked;
    // Face down again after TurnBackLater; the board says whether it takes taps again.
    eng::Event<BtnMemoPrefab&> turnedBack;

    void BtnClick();
    // Locked and turned face up.
    void Open();
    // Turned face down again a second from now (a wrong pair), still locked until turnedBack is handled.
    void TurnBackLater();

  private:
    eng::Task WaitPleace(float duration, float size, eng::Button* button);
    eng::Task WaitAndReturn(float duration, float size, eng::Button* button);
    static eng::Image& ImageOf(eng::Button* b);
};

}  // namespace brumelka
