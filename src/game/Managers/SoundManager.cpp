#include "Managers/SoundManager.h"

#include "ContentRecords/Gloski.h"
#include "Reflect.h"
#include "World.h"

namespace brumelka {

void SoundManager::Register() {
    // One clip for each sound the program plays by number (click, fail, win, match).
    eng::ClassDef<SoundManager>().field("audioClips", &SoundManager::audioClips,
                                        eng::AtLeast{sound::Match + 1});
}

void SoundManager::Start() {
    audioSource = &world().audio;
    // Effects are short and played often: decode them now, not on the first tap.
    for (auto& c : audioClips)
        if (c) c->Preload();
}

void SoundManager::PlaySound(int clipNumber) {
    if (clipNumber < 0 || clipNumber >= static_cast<int>(audioClips.size()))
        throw eng::ContentFault(world().currentSceneFile(),
                                "SoundManager.audioClips[" + std::to_string(clipNumber) + "]",
                                "no such clip (" + std::to_string(audioClips.size()) + " clips)");
    PlaySelectedClip(audioClips[clipNumber]);
}

void SoundManager::PlaySelectedClip(const eng::Clip& clip) {
    if (!audioSource) audioSource = &world().audio;
    audioSource->Play(clip, world().frame(), world().time());
}

void SoundManager::PlayPrompt(const eng::Clip& clip) {
    if (!audioSource) audioSource = &world().audio;
    audioSource->Play(clip, world().frame(), world().time(), eng::Audio::Kind::Prompt);
}

}  // namespace brumelka
