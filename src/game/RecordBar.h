#pragma once
#include <SDL.h>

#include <map>
#include <string>
#include <vector>

#include "Assets.h"
#include "Object.h"
#include "Ref.h"
#include "VoiceRecording.h"
#include "Widgets.h"

namespace brumelka {

class GameManager;

// Record mode, on every screen of the phoneme the adult records for: a bar at the foot of the screen
// names what the screen said last (a word, a syllable, a sentence, a phrase, the game's name or task).
// "Nagraj" records her voice for it from the microphone (until she taps again, 2 s of silence, or 15 s),
// the take plays back at once, and she keeps it or records again; "Usuń" brings the built one back.
class RecordBar : public eng::Component {
  public:
    ENG_CLASS_NAME(RecordBar)
    static void Register();
    static void AddTo(eng::World& world, eng::Object& canvas);
    void Start() override;
    void Update(float dt) override;
    bool NeedsFrames() const override { return take_.state() == eng::voice::Take::State::Listening; }

    eng::Ref<eng::Text> txtClip, txtState;
    eng::Ref<eng::Button> btnNagraj, btnOdsluchaj, btnZostaw, btnUsun;

    void Nagraj();
    void Odsluchaj();
    void Zostaw();
    void Usun();

  private:
    void Show();
    eng::Ref<GameManager> gm_;
    eng::Clip target_;  // what she records for
    eng::voice::Take take_;
    std::vector<Sint16> pending_;  // the take she has heard and not yet kept
    std::string message_;
    std::map<std::string, std::string> texts_;  // what the phoneme's clips say
};

}  // namespace brumelka
