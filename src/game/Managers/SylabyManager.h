#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ContentRecords/Sylaby.h"
#include "Managers/BoardManager.h"
#include "Ref.h"

namespace brumelka {

// The syllables game: boards of syllable buttons, each with its own answer button. A tap on a syllable plays
// it and unlocks its answer button, and only that one; a tap on the answer button switches it between the
// board's two answer pictures. Nothing is judged or kept: every board starts on answer picture 1.
class SylabyManager : public BoardManager {
  public:
    ENG_CLASS_NAME(SylabyManager)
    static void Register();
    void Start() override;
    // The board's shape follows the room the screen gives it (ArrangeBoard).
    void Update(float dt) override;

    using Pack = std::vector<std::shared_ptr<const Sylaby>>;
    Pack sylaby_0, sylaby_1, sylaby_2, sylaby_3, sylaby_4, sylaby_5, sylaby_6, sylaby_7, sylaby_8, sylaby_9,
        sylaby_10, sylaby_11, sylaby_12;
    Pack selectedSylaby;
    std::vector<eng::Ref<eng::Button>> btnSylaby;
    // Element k belongs to syllable button k.
    std::vector<eng::Ref<eng::Button>> btnImg;
    eng::Ref<eng::Button> btnLeft;
    eng::Ref<eng::Button> btnRight;
    eng::Clip sylabyClip;
    eng::Ref<eng::Object> panelSylaby;
    int taskNumber = 0;           // the current board, 0-based
    int taskCount = 0;            // boards of the chosen phoneme
    int selectedSylabyCount = 0;  // syllables on the current board
    eng::Clip selectedClip;       // the recording of the last tapped syllable, or none

    void BtnSylabyClick(int index);
    void BtnImgClick(int index);
    void BtnLeftClick();
    void BtnRightClick();

  protected:
    void SelectPackByGloska(int gloska) override { SelectSylabyByGloska(gloska); }
    eng::Clip NameClip() const override { return sylabyClip; }
    int BoardIndex() const override { return taskNumber; }
    int BoardCount() const override { return taskCount; }
    // With no board at all there is no first board to number.
    std::string BoardNumberText() const override {
        return taskCount > 0 ? BoardManager::BoardNumberText() : "0 / 0";
    }

  private:
    void SelectSylabyByGloska(int gloska);
    void CreateTask();
    void BtnImgActive(int index);
    void BtnImgDeactive();
    eng::Task PanelZadaniaReScale();
    // Both arrows: onto board `to`, laid out afresh with every answer locked.
    void GoToTask(int to);
    // The record of the current board, or null with the fault logged.
    const Sylaby* CurrentPack();
    // An answer picture of the board, or none with the fault logged.
    eng::Sprite AnswerPicture(const Sylaby& pack, int which);
    // The answer button a syllable has just unlocked pops in, so that the eye goes to it.
    void PopAnswer(int index);
    void Fault(const std::string& file, const std::string& field, const std::string& why);

    // The tapped syllable stands lit while it speaks (for its recording's length).
    void LightSyllable(int index, const eng::Clip& clip);
    void UnlightSyllables();
    eng::Task LitFor(double seconds);

    // One row of syllables, each over its answer; or, where the room is squarer (a 4:3 tablet), two
    // columns of syllables each beside its answer: whichever lets the board grow more.
    void ArrangeBoard();
    bool beside_ = false;

    eng::Coroutine popIn_;
    eng::Coroutine answerPop_;
    eng::Coroutine lit_;
    eng::Ref<eng::Object> poppedAnswer_;
};

}  // namespace brumelka
