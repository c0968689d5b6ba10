#include "Managers/BoardManager.h"

#include "Managers/GameManager.h"
#include "World.h"

namespace brumelka {

void BoardManager::Prologue() {
    gameManager = FindGameManager(world());
    selectedGloska = gameManager->GetSelectedGloska();
    SelectPackByGloska(selectedGloska);
    if (imgPlanszaNr) imgPlanszaNr->sprite = gameManager->imgPlanszaTlo;
    selectedGloskaName = GameManager::GetGloskaName(selectedGloska);
    if (txtGloskaName) txtGloskaName->SetText("Głoska " + selectedGloskaName);
    // Decoded now, so that playing them later never waits for a file.
    for (const eng::Clip& c : {opis_zadania, NameClip()})
        if (c) c->Preload();
}

void BoardManager::StartWithoutBoards() {
    Prologue();
    SetPlanszaNrTxt();
    StartCoroutine(WaitAndPlayNazwa(0.5f));
    StartCoroutine(WaitAndPlayOpisZadania(1.7f));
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
    PlayOpisZadania();
}

eng::Task BoardManager::WaitAndPlayNazwa(float waitTime) {
    co_await eng::Wait{waitTime};
    PlayNazwa();
}

eng::Task BoardManager::ReScale(eng::Object* target, bool* flag) {
    if (!target) co_return;
    float size = 0;
    if (flag) *flag = true;
    target->localScale = {0, 0, 1};
    while (static_cast<double>(size) < 0.99) {
        size += 0.04f;
        target->localScale = {size, size, 1};
        co_await eng::Wait{0.01};
    }
    target->localScale = {1, 1, 1};
    if (flag) *flag = false;
}

}  // namespace brumelka
