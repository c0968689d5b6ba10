#pragma once
#include <string>
#include <vector>

#include "Assets.h"
#include "Object.h"
#include "Ref.h"

namespace brumelka {

class SoundManager;

// The one application controller: lives for the whole run, holds the chosen phoneme, changes scenes and
// starts every sound.
class GameManager : public eng::Component {
  public:
    const char* ClassName() const override { return "GameManager"; }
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

    // The messages endpoint built in; a test may point the game elsewhere.
    static const char* const kEndpoint;
};

// The live controller, for behaviours that start with their scene. Never null: when the start scene had none
// (a fault said so as it loaded) a stand-in is made, so that no button is dead.
GameManager* FindGameManager(eng::World& world);

}  // namespace brumelka
