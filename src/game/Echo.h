#pragma once
#include <SDL.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Object.h"
#include "Ref.h"
#include "Task.h"
#include "VoiceRecording.h"
#include "Widgets.h"

namespace brumelka {

class GameManager;

// A kept echo: the child's voice after a model, in the user's data folder (echo/), named by when, the
// phoneme and the word, so that the corner lists them without an index file to damage.
struct EchoEntry {
    std::filesystem::path file;
    std::string when;  // "2026-12-25 14:03:07"
    std::string gloska;
    std::string word;
    std::string Describe() const;
    std::vector<Sint16> Samples() const;
};
std::filesystem::path EchoFolder();
// Newest first.
std::vector<EchoEntry> ListEchoes();
bool KeepEcho(const std::vector<Sint16>& voice, int gloska, const std::string& word, std::string& why);

// The child's echo, on the words, syllables and sentences boards when the adult turned it on: a tap on the
// microphone records up to 4 s (ending on silence), then the model and the child's voice play one after the
// other, and their loudness shapes show side by side.
class EchoButton : public eng::Component {
  public:
    ENG_CLASS_NAME(EchoButton)
    static void Register();
    // Puts the control on the screen (bottom left, in the board's margin).
    static void AddTo(eng::World& world, eng::Object& canvas);
    void Start() override;
    void Update(float dt) override;
    bool NeedsFrames() const override { return take_.state() == eng::voice::Take::State::Listening; }
    void Tapped();

    static constexpr int kBars = 24;
    static constexpr double kMaxSeconds = 4, kSilenceToEnd = 0.8;
    eng::Ref<eng::Object> panelShapes;
    std::vector<eng::Ref<eng::Object>> modelBars, childBars;

  private:
    eng::Task PlayBoth(eng::Clip model, std::vector<Sint16> child);
    void ShowShapes(const std::vector<Sint16>* model, const std::vector<Sint16>& child);
    eng::Ref<GameManager> gm_;
    eng::voice::Take take_;
    eng::Clip model_;
};

}  // namespace brumelka
