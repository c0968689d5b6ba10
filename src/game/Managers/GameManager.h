#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Assets.h"
#include "Object.h"
#include "OwnVoice.h"
#include "Ref.h"
#include "Settings.h"

namespace brumelka {

class SoundManager;

// The one application controller: lives for the whole run, holds the chosen phoneme, changes scenes and
// starts every sound.
class GameManager : public eng::Component {
  public:
    ENG_CLASS_NAME(GameManager)
    static void Register();
    void Awake() override;
    void Start() override;

    std::vector<eng::Sprite> imgPlanszaNr;
    int selectedGloska = 0;
    eng::Sprite imgPlanszaTlo;
    eng::Ref<SoundManager> soundManager;
    // Made by FindGameManager when the start scene had none: no board pictures, no sounds, every screen
    // works.
    bool standIn = false;
    std::string url;
    const std::string app_name = "Brumelka";
    const std::string version = "1.2";

    void SelectGloskaLoadGloskaMenu(int numberGloska);
    int GetSelectedGloska() const { return selectedGloska; }
    static std::string GetGloskaName(int index);
    void LoadScene(int sceneBuildIndex);
    void PlaySound(int soundIndex);
    void PlaySelectedClip(const eng::Clip& clip);
    // A clip the game schedules (a screen's name, its task): dropped rather than cut a clip the child asked
    // for.
    void PlayPrompt(const eng::Clip& clip);

    // The adult's corner: her settings and her own recordings, read as the game starts.
    Settings settings;
    std::unique_ptr<OwnVoice> ownVoice;
    void SaveSettings();
    // The screen the corner was opened from, to go back to.
    int cornerReturnScene = 0;
    // The last clip a screen played (a word, a syllable, a name, a task): what record mode records.
    eng::Clip lastClip;

    // The messages endpoint built in; a test may point the game elsewhere.
    static const char* const kEndpoint;
};

// The live controller, for behaviours that start with their scene. Never null: when the start scene had none
// (a fault said so as it loaded) a stand-in is made, so that no button is dead.
GameManager* FindGameManager(eng::World& world);

}  // namespace brumelka
