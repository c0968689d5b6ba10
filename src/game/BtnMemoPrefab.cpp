#include "BtnMemoPrefab.h"

#include "Managers/GameManager.h"
#include "Managers/MemoManager.h"
#include "Reflect.h"

namespace brumelka {

void BtnMemoPrefab::Register() {
    eng::ClassDef<BtnMemoPrefab>("BtnMemoPrefab")
        .field("memo_kafelek", &BtnMemoPrefab::memo_kafelek)
        .method("BtnClick", &BtnMemoPrefab::BtnClick);
}

BtnMemoPrefab::~BtnMemoPrefab() {
    // The shared attempt never points at a tile that is gone.
    if (btn && FirstClickBtn == btn) FirstClickBtn = nullptr;
    if (btn && SecondClickBtn == btn) SecondClickBtn = nullptr;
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
    if (!btn || !memoManager) return;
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
            gameManager->PlaySound(3);
            FirstClickBtn->enabled = false;
            SecondClickBtn->enabled = false;
            SecondClickBtn = nullptr;
            FirstClickBtn = nullptr;
            match = false;
            memoManager->machPair += 1;
            SetPuzzleMatchTxt();
        } else {
            match = true;
            StartCoroutine(WaitAndReturn(0.0001f, 1, FirstClickBtn));
            StartCoroutine(WaitAndReturn(0.0001f, 1, SecondClickBtn));
        }
    }
}

void BtnMemoPrefab::SetPuzzleMatchTxt() {
    memoManager->SetPuzzleMatchTxt(memoManager->machPair);
}

eng::Task BtnMemoPrefab::WaitPleace(float duration, float size, eng::Button* button) {
    while (static_cast<double>(size) > 0.1) {
        size -= 0.07f;
        object()->localScale = {1, size, 1};
        co_await eng::Wait{duration};
    }
    if (ImageOf(button).sprite == memo_kafelek)
        ImageOf(btn).sprite = memo_ikona;
    else
        ImageOf(button).sprite = memo_kafelek;
    while (static_cast<double>(size) < 0.99) {
        size += 0.07f;
        object()->localScale = {1, size, size};
        co_await eng::Wait{duration};
    }
}

eng::Task BtnMemoPrefab::WaitAndReturn(float duration, float size, eng::Button* button) {
    std::weak_ptr<void> alive = button->Life();
    co_await eng::Wait{1};
    // Both tiles of a pair go with the same board; should one go alone, its turn-back just ends.
    if (alive.expired()) co_return;
    eng::Object* tile = button->object();
    while (static_cast<double>(size) > 0.1) {
        size -= 0.07f;
        tile->localScale = {1, size, 1};
        co_await eng::Wait{duration};
        if (alive.expired()) co_return;
    }
    ImageOf(button).sprite = memo_kafelek;
    while (static_cast<double>(size) < 0.99) {
        size += 0.07f;
        tile->localScale = {1, size, size};
        co_await eng::Wait{duration};
        if (alive.expired()) co_return;
    }
    button->enabled = true;
}

}  // namespace brumelka
