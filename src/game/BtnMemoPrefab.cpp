#include "BtnMemoPrefab.h"
#include "ContentRecords/Gloski.h"

#include "Managers/GameManager.h"
#include "Managers/MemoManager.h"
#include "Reflect.h"
#include "TileFlip.h"

namespace brumelka {

void BtnMemoPrefab::Register() {
    eng::ClassDef<BtnMemoPrefab>()
        .field("memo_kafelek", &BtnMemoPrefab::memo_kafelek)
        .method("BtnClick", &BtnMemoPrefab::BtnClick)
        .sceneEnded(&BtnMemoPrefab::ClearAttempt);
}

void BtnMemoPrefab::ClearAttempt() {
    FirstSpriteClicked = nullptr;
    SecondSpriteClicked = nullptr;
    FirstClickBtn = nullptr;
    SecondClickBtn = nullptr;
    match = false;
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
    gameManager = FindGameManager(world());
    memoManager = world().FindObjectOfType<MemoManager>();
    btn = Get<eng::Button>();
    if (!memoManager || !btn)
        throw eng::ContentFault(world().currentSceneFile(), object()->Path() + ".BtnMemoPrefab",
                                "a tile needs its button and the board controller");
}

void BtnMemoPrefab::Update(float) {
    if (btn && memoManager) btn->interactable = !memoManager->timePause;
}

void BtnMemoPrefab::BtnClick() {
    if (!btn || !memoManager || memoManager->boardLost) return;
    if (!memoManager->gamePlay) memoManager->gamePlay = true;
    if (match) {
        FirstClickBtn = nullptr;
        SecondClickBtn = nullptr;
        match = false;
    }
    if (!FirstClickBtn) {
        btn->enabled = false;
        StartCoroutine(WaitPleace(0.0001f, 1, btn));
        FirstSpriteClicked = memo_ikona;
        FirstClickBtn = btn;
        return;
    }
    if (!SecondClickBtn) {
        btn->enabled = false;
        StartCoroutine(WaitPleace(0.0001f, 1, btn));
        SecondSpriteClicked = memo_ikona;
        SecondClickBtn = btn;
        if (FirstSpriteClicked == SecondSpriteClicked) {
            gameManager->PlaySound(sound::Match);
            if (memoManager) memoManager->Cheer();
            FirstClickBtn->enabled = false;
            SecondClickBtn->enabled = false;
            SecondClickBtn = nullptr;
            FirstClickBtn = nullptr;
            match = false;
            memoManager->machPair += 1;
            SetPuzzleMatchTxt();
        } else {
            match = true;
            for (eng::Button* b : {FirstClickBtn.get(), SecondClickBtn.get()})
                StartCoroutine(WaitAndReturn(0.0001f, 1, b), {b->Life()});
        }
    }
}

void BtnMemoPrefab::SetPuzzleMatchTxt() {
    memoManager->SetPuzzleMatchTxt(memoManager->machPair);
}

eng::Task BtnMemoPrefab::WaitPleace(float duration, float size, eng::Button* button) {
    return TileFlip(
        object(),
        [this, button] {
            if (ImageOf(button).sprite == memo_kafelek)
                ImageOf(btn).sprite = memo_ikona;
            else
                ImageOf(button).sprite = memo_kafelek;
        },
        FlipAxes{true}, duration, size);
}

eng::Task BtnMemoPrefab::WaitAndReturn(float duration, float size, eng::Button* button) {
    // Started bound to `button`: should that tile go first, this ends with it.
    co_await eng::Wait{1};
    eng::Sprite back = memo_kafelek;
    eng::Task flip = TileFlip(
        button->object(), [button, back] { ImageOf(button).sprite = back; }, FlipAxes{true}, duration, size);
    co_await flip;
    // A given-up board stays locked until the next one is dealt.
    if (!memoManager->boardLost) button->enabled = true;
}

}  // namespace brumelka
