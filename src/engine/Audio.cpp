#include "Audio.h"

#include <algorithm>
#include <cstring>

#include "Codecs.h"
#include "Platform.h"

namespace eng {

Audio::~Audio() {
    Close();
}

bool Audio::Open() {
    if (device_) return true;
    if (!subsystem_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        subsystem_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;  // about 12 ms, so that a tap is heard in the frame it happens
    want.callback = &Audio::Fill;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!device_) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void Audio::Close() {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
    samples_ = nullptr;
    length_ = position_ = 0;
    current_.reset();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
}

void Audio::Fill(void* self, Uint8* stream, int len) {
    auto* a = static_cast<Audio*>(self);
    auto* out = reinterpret_cast<Sint16*>(stream);
    size_t want = static_cast<size_t>(len) / sizeof(Sint16);
    size_t n = a->samples_ ? std::min(want, a->length_ - a->position_) : 0;
    if (n && a->volume_ >= 1) {
        std::memcpy(out, a->samples_ + a->position_, n * sizeof(Sint16));
    } else {
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<Sint16>(static_cast<float>(a->samples_[a->position_ + i]) * a->volume_);
    }
    a->position_ += n;
    std::memset(out + n, 0, (want - n) * sizeof(Sint16));
}

bool Audio::Play(const Clip& clip, uint64_t frame, double now, Kind kind) {
    if (kind == Kind::Prompt && (frame == askedFrame_ || now < askedUntil_)) return false;
    const std::vector<Sint16>* s = clip ? clip->Samples() : nullptr;
    log_.push_back(Played{frame, clip ? std::optional<std::string>(clip->path()) : std::nullopt,
                          clip ? clip->ownFile() : std::string()});
    if (kind == Kind::Asked) {
        askedFrame_ = frame;
        askedUntil_ = now + (s ? static_cast<double>(s->size()) / kAudioRate : 0);
    } else {
        // A prompt is cut by the child's next clip as any play is; it protects nothing itself.
        askedUntil_ = -1;
    }
    if (!device_) return true;
    // The output's clip becomes this one: none silences what was playing.
    Clip previous = current_;
    if (s) platform::SoundIdle(false);
    SDL_LockAudioDevice(device_);
    samples_ = s ? s->data() : nullptr;
    length_ = s ? s->size() : 0;
    position_ = 0;
    current_ = clip;
    SDL_UnlockAudioDevice(device_);
    return true;
}

void Audio::SetVolume(float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (!device_) {
        volume_ = volume;
        return;
    }
    SDL_LockAudioDevice(device_);
    volume_ = volume;
    SDL_UnlockAudioDevice(device_);
}

bool Audio::playing() const {
    if (!device_) return false;
    SDL_LockAudioDevice(device_);
    bool on = samples_ && position_ < length_;
    SDL_UnlockAudioDevice(device_);
    return on;
}

}  // namespace eng
