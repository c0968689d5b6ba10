#include "Managers/GameManager.h"

#include "ContentRecords/Gloski.h"

#include "Managers/SoundManager.h"
#include "Reflect.h"
#include "World.h"

#ifndef BRUMELKA_ENDPOINT
#define BRUMELKA_ENDPOINT "https://brumelka.invalid/register.php"
#endif

namespace brumelka {

const char* const GameManager::kEndpoint = BRUMELKA_ENDPOINT;

void GameManager::Register() {
    eng::ClassDef<GameManager>()
        .field("imgPlanszaNr", &GameManager::imgPlanszaNr, eng::AtLeast{kGloskaCount})
        .method("SelectGloskaLoadGloskaMenu", &GameManager::SelectGloskaLoadGloskaMenu)
        .method("LoadScene", &GameManager::LoadScene)
        .method("PlaySound", &GameManager::PlaySound)
        .startOrder(-100);
}

GameManager* FindGameManager(eng::World& world) {
    if (GameManager* gm = world.FindObjectOfType<GameManager>()) return gm;
    eng::Object* o = world.CreateObject("GameManager");
    auto* gm = o->Add<GameManager>();
    gm->standIn = true;
    gm->imgPlanszaNr.assign(kGloskaCount, nullptr);
    world.RegisterNew(o);
    gm->Awake();
    return gm;
}

void GameManager::Awake() {
    url = world().http.endpointOverride.empty() ? kEndpoint : world().http.endpointOverride;
    if (world().CountObjectsOfType<GameManager>() >= 2) {
        world().Destroy(object());
        return;
    }
    world().MarkPersistent(object());
    std::string fault;
    settings = Settings::Load(Settings::File(), fault);
    if (!fault.empty()) world().ReportFault(fault);
    world().audio.SetVolume(settings.gain());
    ownVoice = std::make_unique<OwnVoice>(world().assets, OwnVoice::DefaultFolder());
    world().assets.onOwnClipBroken = [](const std::string&, const std::string& file, const std::string&) {
        // Set aside once, so that the next start does not meet it again; the built clip plays.
        std::error_code ec;
        std::filesystem::rename(file, file + ".broken", ec);
    };
    ownVoice->Load();
}

void GameManager::SaveSettings() {
    world().audio.SetVolume(settings.gain());
    std::string why;
    if (!settings.Save(Settings::File(), why)) world().ReportFault("settings: cannot be kept: " + why);
}

void GameManager::Start() {
    soundManager = world().FindObjectOfType<SoundManager>();
}

void GameManager::SelectGloskaLoadGloskaMenu(int numberGloska) {
    selectedGloska = numberGloska;
    if (numberGloska < 0 || numberGloska >= kGloskaCount)
        throw eng::ContentFault(world().currentSceneFile(), "GameManager.SelectGloskaLoadGloskaMenu",
                                NoPhoneme(numberGloska));
    // A list too short was a fault as the start scene loaded; the phoneme then shows no board picture.
    imgPlanszaTlo =
        numberGloska < static_cast<int>(imgPlanszaNr.size()) ? imgPlanszaNr[numberGloska] : nullptr;
    LoadScene(scene::GloskaMenu);
}

std::string GameManager::GetGloskaName(int index) {
    if (index < 0 || index >= kGloskaCount) return "error";
    return kGloskaNames[index];
}

void GameManager::LoadScene(int sceneBuildIndex) {
    PlaySound(sound::Click);  // a failed click ends here: the scene does not change
    world().LoadScene(sceneBuildIndex);
}

// Without a sound player (the start scene's fault said so as it loaded) the program goes on silently.
void GameManager::PlaySound(int soundIndex) {
    if (soundManager) soundManager->PlaySound(soundIndex);
}

void GameManager::PlayPrompt(const eng::Clip& clip) {
    if (clip) lastClip = clip;
    if (soundManager) soundManager->PlayPrompt(clip);
}

void GameManager::PlaySelectedClip(const eng::Clip& clip) {
    if (clip) lastClip = clip;
    if (soundManager) soundManager->PlaySelectedClip(clip);
}

}  // namespace brumelka
