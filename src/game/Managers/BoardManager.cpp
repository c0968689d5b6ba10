#include "Managers/BoardManager.h"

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

void BoardManager::Prologue() {
    FindGameManagerAndGloska();
    ChoosePack();
    ShowBoardPicture();
    ShowGloskaName();
}

void BoardManager::StartSpokenClips() {
    ScheduleNazwa(0.5f);
    ScheduleOpisZadania(1.7f);
}

void BoardManager::ScheduleNazwa(float waitTime) {
    namePending_.Stop();
    namePending_ = StartCoroutine(WaitAndPlayNazwa(waitTime));
}

void BoardManager::ScheduleOpisZadania(float waitTime) {
    taskPending_.Stop();
    taskPending_ = StartCoroutine(WaitAndPlayOpisZadania(waitTime));
}

void BoardManager::DropSpokenClips() {
    namePending_.Stop();
    taskPending_.Stop();
}

void BoardManager::ShowArrows(eng::Object* left, eng::Object* right, int index, int count) {
    if (right) right->SetActive(index + 1 < count);
    if (left) left->SetActive(index > 0);
}

void BoardManager::PopIn(eng::Object* target, bool* flag) {
    if (target) StartCoroutine(ReScale(target, flag), {target->Life()});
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
    gameManager->PlayPrompt(NameClip());
}

eng::Task BoardManager::ReScale(eng::Ref<eng::Object> target, bool* flag) {
    if (!target) co_return;
    float size = 0;
    if (flag) *flag = true;
    target->localScale = {0, 0, 1};
    target->restScale = eng::Vec3{1, 1, 1};
    while (static_cast<double>(size) < 0.99) {
        size += 0.04f;
        target->localScale = {size, size, 1};
        co_await eng::Wait{0.01};
        if (!target) co_return;
    }
    target->localScale = {1, 1, 1};
    target->restScale.reset();
    if (flag) *flag = false;
}

}  // namespace brumelka
