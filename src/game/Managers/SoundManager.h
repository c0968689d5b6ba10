#pragma once
#include <vector>

#include "Assets.h"
#include "Audio.h"
#include "Object.h"

namespace brumelka {

// The sound player: one audio output for every sound of the program.
class SoundManager : public eng::Component {
  public:
    ENG_CLASS_NAME(SoundManager)
    static void Register();
    void Start() override;

    std::vector<eng::Clip> audioClips;
    eng::Audio* audioSource = nullptr;

    void PlaySound(int clipNumber);
    void PlaySelectedClip(const eng::Clip& clip);
    void PlayPrompt(const eng::Clip& clip);
};

}  // namespace brumelka
