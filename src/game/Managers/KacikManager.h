#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Object.h"
#include "Ref.h"
#include "Widgets.h"

namespace brumelka {

class GameManager;

// The adult's corner: her settings, the phonemes the child sees, record mode and her recordings, the
// child's kept echoes. Every change is kept at once.
class KacikManager : public eng::Component {
  public:
    ENG_CLASS_NAME(KacikManager)
    static void Register();
    void Start() override;
    void Update(float dt) override;

    eng::Ref<eng::Text> txtVolume;
    eng::Ref<eng::Button> btnMute, btnNews, btnEcho, btnEchoKeep, btnRecordMode;
    std::vector<eng::Ref<eng::Button>> btnPokaz;
    eng::Ref<eng::Text> txtListGloska, txtOwnList, txtEcho, txtMessage;

    void Leave();
    void VolumeDown();
    void VolumeUp();
    void ToggleMute();
    void ToggleNews();
    void ToggleEcho();
    void ToggleEchoKeep();
    void ToggleGloska(int gloska);
    void ListLeft();
    void ListRight();
    void ToggleRecordMode();
    void ExportVoice();
    void ImportVoice();
    void EchoLeft();
    void EchoRight();
    void EchoPlay();
    void EchoDelete();
    void EchoDeleteAll();

    // Where her recordings are exported to and imported from.
    static std::filesystem::path ExportFile();

  private:
    void Show();
    void Changed();
    void Say(const std::string& message);
    eng::Ref<GameManager> gm_;
    int listGloska_ = 0;
    // The listed phoneme's clips and what they say, read from its packs when the list turns to it, not at
    // every tap in the corner.
    int readGloska_ = -1;
    std::vector<std::string> clips_;
    std::map<std::string, std::string> texts_;
    int echoAt_ = 0;
    bool importPicked_ = false;  // a file picker is open for the import
};

}  // namespace brumelka
