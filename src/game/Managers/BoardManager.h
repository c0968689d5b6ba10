#pragma once
#include <array>
#include <memory>
#include <string>

#include "Assets.h"
#include "ContentRecords/Pack.h"
#include "Object.h"
#include "Reflect.h"
#include "Task.h"
#include "Widgets.h"

namespace brumelka {

class GameManager;

// What the five game screens share: the screen-start prologue, the board-number label, the spoken name and
// task description, and the pop-in of a new board. Each game names these operations as its own.
class BoardManager : public eng::Component {
  public:
    // The thirteen pack fields of a game, by phoneme index; the one table serves the scene's field names and
    // the choice by phoneme.
    template <class T, class P>
    using PackTable = P T::*const[13];

    GameManager* gameManager = nullptr;
    int selectedGloska = 0;
    std::string selectedGloskaName;
    eng::Text* txtGloskaName = nullptr;
    eng::Image* imgPlanszaNr = nullptr;
    eng::Text* txtPlanszaNr = nullptr;
    eng::Clip opis_zadania;

    void SetPlanszaNrTxt();
    void PlayOpisZadania();
    void PlayNazwa();
    eng::Task WaitAndPlayOpisZadania(float waitTime);
    eng::Task WaitAndPlayNazwa(float waitTime);

  protected:
    // Steps 1 to 5 of every game screen's start: controller, phoneme, pack, board picture, name.
    void Prologue();
    // The start of a screen whose boards are still to come: the header, the board count, the spoken clips.
    void StartWithoutBoards();
    virtual void SelectPackByGloska(int gloska) = 0;
    virtual eng::Clip NameClip() const = 0;
    virtual std::string BoardNumberText() const = 0;
    // The pop-in: from scale 0 in steps of 0.04 every 0.01 s to exactly 1. `flag` is set while it runs.
    eng::Task ReScale(eng::Object* target, bool* flag = nullptr);

    // The pack of phoneme n goes to `selected`; any other index leaves it as it was.
    template <class T, class P>
    static void SelectPack(const T& self, int n, const PackTable<T, P>& packs, P& selected) {
        if (n >= 0 && n <= 12) selected = self.*packs[n];
    }
    // Registers the fields prefix_0 … prefix_12.
    template <class T, class P>
    static void RegisterPacks(eng::ClassDef<T>& def, const std::string& prefix,
                              const PackTable<T, P>& packs) {
        for (int i = 0; i < 13; ++i) def.field(prefix + "_" + std::to_string(i), packs[i]);
    }

    // "1 / 5": the board index plus one and the board count.
    static std::string OfCount(int index, int count);

  public:
    // The fields and operations every game screen offers its scene.
    template <class T>
    static void RegisterShared(eng::ClassDef<T>& def) {
        def.field("txtGloskaName", &BoardManager::txtGloskaName)
            .field("imgPlanszaNr", &BoardManager::imgPlanszaNr)
            .field("txtPlanszaNr", &BoardManager::txtPlanszaNr)
            .field("opis_zadania", &BoardManager::opis_zadania)
            .method("SetPlanszaNrTxt", &BoardManager::SetPlanszaNrTxt)
            .method("PlayOpisZadania", &BoardManager::PlayOpisZadania)
            .method("PlayNazwa", &BoardManager::PlayNazwa);
    }
};

}  // namespace brumelka
