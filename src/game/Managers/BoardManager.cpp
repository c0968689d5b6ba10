/*
 * Carries out what the game screens have in common: finding the controller, filling the labels,
 * speaking the name and the task after a wait, popping things in and flying the bee.
 * FindGameManagerAndGloska has to run before the pictures and clips are used, because those
 * methods use gameManager without testing it. The waits and the bee's flight are coroutines held
 * in members, so starting one again replaces the one under way.
 */
#include "Managers/BoardManager.h"

#include <cmath>
#include <numbers>

#include "ContentRecords/Gloski.h"
#include "Managers/GameManager.h"
#include "World.h"

namespace brumelka {

void BoardManager::FindGameManagerAndGloska() {
    gameManager = FindGameManager(world());
    selectedGloska = gameManager->GetSelectedGloska();
    // Decoded now, so that playing them later never waits for a file.
    for (const eng::Clip& c : {opis_zadania, NameClip()})
        if (c) c->Preload();
}

void BoardManager::ShowBoardPicture() {
    if (imgPlanszaNr) imgPlanszaNr->sprite = gameManager->imgPlanszaTlo;
}

void BoardManager::ShowGloskaName() {
    selectedGloskaName = GameManager::GetGloskaName(selectedGloska);
    if (txtGloskaName) txtGloskaName->SetText("Głoska " + selectedGloskaName);
}

// The first step sets gameManager and selectedGloska, which the pack, the picture and the name
// then read.
void BoardManager::Prologue() {
    FindGameManagerAndGloska();
    ChoosePack();
    ShowBoardPicture();
    ShowGloskaName();
    ShowBee();
}

void BoardManager::ShowBee() {
    // A second call makes no second bee. Without a canvas bee_ stays unset, and Cheer then skips
    // the flight.
    if (bee_) return;
    eng::Object* canvas = world().FindByNameOrPath("Canvas");
    if (!canvas) return;
    eng::Object* b = world().CreateObject("bee", canvas);
    // Between the title and the board number: no control stands there on any game screen.
    b->localPosition = beeHome_ = {1235, 880, 0};
    b->size = {260, 260};
    auto* img = b->Add<eng::Image>();
    img->sprite = world().assets.GetSprite("ui/bee.png");
    img->color = {255, 255, 255, 255};
    img->preserveAspect = true;
    img->raycastTarget = false;
    bee_ = b;
}

void BoardManager::Cheer(bool withSound) {
    if (withSound && gameManager) gameManager->PlaySound(sound::Win);
    if (!bee_) return;
    // A cheer during a flight starts it over. The path is worked out from beeHome_, not from where
    // the bee is, so repeated cheers do not make it drift.
    RestartCoroutine(beeFlight_, BeeFlight(), {bee_->Life()});
}

eng::Task BoardManager::BeeFlight() {
    // A loop out towards the board and back, growing a little on the way; home again, it rests.
    eng::Task flight = eng::Tween(
        kBeeFlightSeconds,
        [this](float t) {
            // arc runs 0, 1, 0: halfway the bee is 320 to the left at scale 1.2. The height
            // follows a whole sine wave, -140 at a quarter and +140 at three quarters, which makes
            // the loop.
            const float arc = std::sin(std::numbers::pi_v<float> * t);
            bee_->localPosition = {beeHome_.x - 320 * arc,
                                   beeHome_.y - 140 * std::sin(2 * std::numbers::pi_v<float> * t), 0};
            bee_->localScale = {1 + 0.2f * arc, 1 + 0.2f * arc, 1};
        },
        [this] { return static_cast<bool>(bee_); });
    co_await flight;
    // The bee may have gone during the flight, so it is tested again before it is touched.
    if (!bee_) co_return;
    bee_->localPosition = beeHome_;
    bee_->localScale = {1, 1, 1};
}

eng::Task BoardManager::PopBrawo(eng::Ref<eng::Object> label) {
    // 0.3 s: from 0.5 up past full size and back to it.
    eng::Task pop = eng::Tween(
        0.3,
        [label](float t) {
            // The two halves meet at t = 0.6, where both give 1.2; the scale starts at 0.5 and
            // ends at 1.
            const float s = t < 0.6f ? 0.5f + 0.7f * (t / 0.6f) : 1.2f - 0.2f * ((t - 0.6f) / 0.4f);
            label->localScale = {s, s, 1};
        },
        [label] { return static_cast<bool>(label); });
    co_await pop;
    if (!label) co_return;
    label->localScale = {1, 1, 1};
}

void BoardManager::StartSpokenClips() {
    ScheduleNazwa(0.5f);
    ScheduleOpisZadania(1.7f);
}

void BoardManager::ScheduleNazwa(float waitTime) {
    RestartCoroutine(namePending_, WaitAndPlayNazwa(waitTime));
}

void BoardManager::ScheduleOpisZadania(float waitTime) {
    RestartCoroutine(taskPending_, WaitAndPlayOpisZadania(waitTime));
}

// Ends the waits only; a clip that has already started is not stopped here.
void BoardManager::DropSpokenClips() {
    namePending_.Stop();
    taskPending_.Stop();
}

// The index counts from 0: of 5 boards, index 0 hides the left arrow and index 4 the right. A
// single board shows neither.
void BoardManager::ShowArrows(eng::Object* left, eng::Object* right, int index, int count) {
    if (right) right->SetActive(index + 1 < count);
    if (left) left->SetActive(index > 0);
}

std::string BoardManager::OfCount(int index, int count) {
    return std::to_string(index + 1) + " / " + std::to_string(count);
}

void BoardManager::SetPlanszaNrTxt() {
    if (txtPlanszaNr) txtPlanszaNr->SetText(BoardNumberText());
}

void BoardManager::PlayOpisZadania() {
    gameManager->PlaySelectedClip(opis_zadania);
}

void BoardManager::PlayNazwa() {
    gameManager->PlaySelectedClip(NameClip());
}

eng::Task BoardManager::WaitAndPlayOpisZadania(float waitTime) {
    co_await eng::Wait{waitTime};
    gameManager->PlayPrompt(opis_zadania);
}

eng::Task BoardManager::WaitAndPlayNazwa(float waitTime) {
    co_await eng::Wait{waitTime};
    // NameClip is asked after the wait, so the name spoken is the one current at that moment.
    gameManager->PlayPrompt(NameClip());
}

eng::Task BoardManager::ReScale(eng::Ref<eng::Object> target, bool* flag) {
    if (!target) co_return;
    float size = 0;
    // `flag` is written again after the wait, so what it points to must outlive this coroutine.
    if (flag) *flag = true;
    target->localScale = {0, 0, 1};
    target->restScale = eng::Vec3{1, 1, 1};
    eng::Task grow = eng::Steps(
        &size, 0.04f, [](float s) { return static_cast<double>(s) < 0.99; }, 0.01,
        [target](float s) {
            target->localScale = {s, s, 1};
        },
        [target] { return static_cast<bool>(target); });
    co_await grow;
    if (!target) co_return;
    // The steps end at the first size not below 0.99: 0.96 still goes on, and the 25th step gives
    // about 1. Added floats need not reach 1 exactly, so it is set here.
    target->localScale = {1, 1, 1};
    target->restScale.reset();
    if (flag) *flag = false;
}

}  // namespace brumelka
