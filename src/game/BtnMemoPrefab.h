#pragma once
#include "Assets.h"
#include "Object.h"
#include "Ref.h"
#include "Task.h"
#include "Widgets.h"

namespace brumelka {

class GameManager;
class MemoManager;

// One memory tile. The attempt in progress (which tiles are open, what they show) is shared by every tile.
class BtnMemoPrefab : public eng::Component {
  public:
    ENG_CLASS_NAME(BtnMemoPrefab)
    static void Register();
    void Awake() override;
    void Start() override;
    void Update(float dt) override;

    eng::Sprite memo_kafelek;
    eng::Sprite memo_ikona;
    static inline eng::Sprite FirstSpriteClicked;
    static inline eng::Sprite SecondSpriteClicked;
    static inline eng::Ref<eng::Button> FirstClickBtn;
    static inline eng::Ref<eng::Button> SecondClickBtn;
    static inline bool match = false;
    eng::Ref<eng::Button> btn;
    eng::Ref<GameManager> gameManager;
    eng::Ref<MemoManager> memoManager;

    void BtnClick();
    eng::Task WaitPleace(float duration, float size, eng::Button* button);
    eng::Task WaitAndReturn(float duration, float size, eng::Button* button);
    void SetPuzzleMatchTxt();
    // Board set-up and scene end: no tile open, no wrong pair turning back.
    static void ClearAttempt();

  private:
    static eng::Image& ImageOf(eng::Button* b);
};

}  // namespace brumelka
