#pragma once
#include <array>
#include <memory>
#include <string>

#include "Assets.h"
#include "ContentRecords/Games.h"
#include "ContentRecords/Gloski.h"
#include "ContentRecords/Pack.h"
#include "Object.h"
#include "Ref.h"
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
    using PackTable = P T::*const[kGloskaCount];

    eng::Ref<GameManager> gameManager;
    int selectedGloska = 0;
    std::string selectedGloskaName;
    eng::Ref<eng::Text> txtGloskaName;
    eng::Ref<eng::Image> imgPlanszaNr;
    eng::Ref<eng::Text> txtPlanszaNr;
    eng::Clip opis_zadania;

    void SetPlanszaNrTxt();
    void PlayOpisZadania();
    void PlayNazwa();
    eng::Task WaitAndPlayOpisZadania(float waitTime);
    eng::Task WaitAndPlayNazwa(float waitTime);
    // The name or task spoken after a wait, for the part of the screen shown now: a new schedule, or
    // DropSpokenClips when that part goes, ends the one pending.
    // The bee of the start screen, resting in the header's free corner of every game screen (it blocks no tap
    // and, at rest, runs nothing). Cheer: a short flight, with a happy sound where the game plays none
    // itself.
    void ShowBee();
    void Cheer(bool withSound = false);
    eng::Object* bee() const { return bee_.get(); }
    static constexpr float kBeeFlightSeconds = 0.6f;
    void ScheduleNazwa(float waitTime);
    void ScheduleOpisZadania(float waitTime);
    void DropSpokenClips();

  protected:
    // The steps of every game screen's start, each callable on its own for a game that orders them its way.
    // 1, 2: the application controller and the phoneme it holds.
    void FindGameManagerAndGloska();
    // 3: the phoneme's pack.
    void ChoosePack() { SelectPackByGloska(selectedGloska); }
    // 4: the phoneme's board picture behind the board number.
    void ShowBoardPicture();
    // 5: the phoneme's name, and "Głoska " and the name where the game has that label.
    void ShowGloskaName();
    // Steps 1 to 5 in their usual order; the spoken clips are decoded now so that playing never waits.
    void Prologue();
    // The game's name after 0.5 s, its task description after 1.7 s.
    void StartSpokenClips();

    virtual void SelectPackByGloska(int gloska) = 0;
    virtual eng::Clip NameClip() const = 0;
    // The board number: "2 / 5" from the game's own board index and count, unless a game says otherwise.
    virtual std::string BoardNumberText() const { return OfCount(BoardIndex(), BoardCount()); }
    virtual int BoardIndex() const { return 0; }
    virtual int BoardCount() const { return 0; }

    // The pop-in: from scale 0 in steps of 0.04 every 0.01 s to exactly 1. `flag` is set while it runs.
    // Ends quietly should the target go first.
    eng::Task ReScale(eng::Ref<eng::Object> target, bool* flag = nullptr);

    // The arrows of a board of `count`: left shown from the second board on, right up to the one before the
    // last. Either may be unset.
    static void ShowArrows(eng::Object* left, eng::Object* right, int index, int count);

    // The pack of phoneme n goes to `selected`; any other index leaves it as it was.
    template <class T, class P>
    static void SelectPack(const T& self, int n, const PackTable<T, P>& packs, P& selected) {
        if (n >= 0 && n < kGloskaCount) selected = self.*packs[n];
    }
    // Registers the pack fields its row of the table of games names (prefix0, prefix1, … one a phoneme), so
    // that the scenes, the check and the game agree on them.
    template <class T, class P>
    static void RegisterPacks(eng::ClassDef<T>& def, const PackTable<T, P>& packs) {
        const GameInfo* game = FindGameByManager(T::kClassName);
        if (!game) return;
        for (int i = 0; i < kGloskaCount; ++i)
            def.field(std::string(game->packPrefix) + std::to_string(i), packs[i]);
    }

    // "1 / 5": the board index plus one and the board count.
    static std::string OfCount(int index, int count);

    // "Brawo!" as a moment: the label pops in larger and settles, well within the time it shows.
    eng::Task PopBrawo(eng::Ref<eng::Object> label);

  private:
    eng::Task BeeFlight();
    eng::Coroutine namePending_, taskPending_;
    eng::Ref<eng::Object> bee_;
    eng::Vec3 beeHome_;
    eng::Coroutine beeFlight_;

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
