#include "Audio.h"

namespace eng {

Audio::~Audio() {
    Close();
}

bool Audio::Open() {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // A short buffer, so that a tap is heard in the frame it happens.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 512) != 0) return false;
    Mix_AllocateChannels(1);
    open_ = true;
    return true;
}

void Audio::Close() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    current_.reset();
    Mix_CloseAudio();
    open_ = false;
}

void Audio::Play(const Clip& clip, uint64_t frame) {
    log_.push_back(Played{frame, clip ? std::optional<std::string>(clip->path()) : std::nullopt});
    if (!open_) return;
    // The output's clip becomes this one: none silences what was playing.
    Mix_HaltChannel(0);
    current_ = clip;
    if (Mix_Chunk* c = clip ? clip->Chunk() : nullptr) Mix_PlayChannel(0, c, 0);
}

bool Audio::playing() const {
    return open_ && Mix_Playing(0);
}

}  // namespace eng
