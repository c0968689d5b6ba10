/*
 * Plays one clip at a time: Play hands the clip's samples to the sound device, whose own thread
 * pulls them through Fill. Both sides share the sample pointer, length and position, so these
 * change under the device lock while a device runs. Open comes first; Rest, given the game's
 * clock, then puts a quiet output to sleep, and the next Play with samples wakes it.
 */
#include "Audio.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "Codecs.h"
#include "Platform.h"

namespace eng {

Audio::~Audio() {
    Close();
}

bool Audio::Open() {
    if (usable_) return true;
    // Kept apart from usable_, so that a retry after a failed device open does not initialise the
    // subsystem twice.
    if (!subsystem_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        subsystem_ = true;
    }
    if (!OpenDevice()) return false;
    usable_ = awake_ = true;
    quietFrom_ = -1;
    return true;
}

bool Audio::OpenDevice() {
    // The last device may still be closing on its thread; it is gone before a new one opens.
    if (closing_.joinable()) closing_.join();
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;  // about 12 ms, so that a tap is heard in the frame it happens
    want.callback = &Audio::Fill;
    want.userdata = this;
    // The final 0 allows no change of format: SDL converts where needed, so Fill can count on
    // 16-bit mono.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!device_) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void Audio::Close() {
    // Closing waits for a running callback, so the fields below need no lock. Both closes end
    // before the subsystem quits.
    if (device_) SDL_CloseAudioDevice(device_);
    if (closing_.joinable()) closing_.join();
    device_ = 0;
    usable_ = awake_ = false;
    samples_ = nullptr;
    length_ = position_ = 0;
    current_.reset();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
}

void Audio::Sleep() {
    awake_ = false;
    if (!platform::SoundRestsClosed()) {
        SDL_PauseAudioDevice(device_, 1);
        platform::SoundIdle(true);
        return;
    }
    // The device's thread may still ask for a buffer until it has closed: it is given nothing to read.
    SDL_LockAudioDevice(device_);
    samples_ = nullptr;
    length_ = position_ = 0;
    SDL_UnlockAudioDevice(device_);
    current_.reset();
    const SDL_AudioDeviceID device = device_;
    device_ = 0;
    // Closing can block, so it happens off the caller's thread; device_ is already 0, which makes
    // playing() and queued() return early.
    closing_ = std::thread([device] { SDL_CloseAudioDevice(device); });
}

void Audio::Wake() {
    if (!platform::SoundRestsClosed()) {
        platform::SoundIdle(false);
        SDL_PauseAudioDevice(device_, 0);
    } else if (!OpenDevice()) {
        std::cerr << "brumelka: the sound device cannot be opened again (" << SDL_GetError()
                  << "): the game plays on silently\n";
        // Later plays do not try to wake it again; they are still logged and timed.
        usable_ = false;
        return;
    }
    awake_ = true;
}

// Returns the seconds until it is worth asking again, or -1 when the output is asleep or unusable.
double Audio::Rest(double now) {
    if (!usable_ || !awake_) return -1;
    if (quietFrom_ < 0) quietFrom_ = now;
    const double after = platform::SoundRestsClosed() ? kRestSeconds : 0;
    const double left = quietFrom_ + after - now;
    if (left > 0) return left;
    // The game's clock can run ahead of the device's (a script's frames, the device's own buffers): the
    // clip is heard to its end.
    if (playing()) {
        quietFrom_ = now;
        return std::max(after, 0.25);
    }
    Sleep();
    return -1;
}

void Audio::Fill(void* self, Uint8* stream, int len) {
    auto* a = static_cast<Audio*>(self);
    auto* out = reinterpret_cast<Sint16*>(stream);
    size_t want = static_cast<size_t>(len) / sizeof(Sint16);
    // With 512 samples wanted and 100 left, 100 are copied and 412 zeros follow.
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
    // A refused prompt is not logged and leaves the playing clip alone.
    if (kind == Kind::Prompt && (frame == askedFrame_ || now < askedUntil_)) return false;
    const std::vector<Sint16>* s = clip ? clip->Samples() : nullptr;
    log_.push_back(Played{frame, clip ? std::optional<std::string>(clip->path()) : std::nullopt,
                          clip ? clip->ownFile() : std::string()});
    if (kind == Kind::Asked) {
        askedFrame_ = frame;
        // A clip of 2 * kAudioRate samples asked for at 10 s holds prompts off until 12 s.
        askedUntil_ = now + (s ? static_cast<double>(s->size()) / kAudioRate : 0);
    } else {
        // A prompt is cut by the child's next clip as any play is; it protects nothing itself.
        askedUntil_ = -1;
    }
    quietFrom_ = now + (s ? static_cast<double>(s->size()) / kAudioRate : 0);
    if (s && usable_ && !awake_) Wake();
    // A resting output has nothing to silence.
    if (!device_ || !awake_) return true;
    // The output's clip becomes this one: none silences what was playing.
    Clip previous = current_;
    SDL_LockAudioDevice(device_);
    samples_ = s ? s->data() : nullptr;
    length_ = s ? s->size() : 0;
    position_ = 0;
    current_ = clip;
    SDL_UnlockAudioDevice(device_);
    return true;
}

void Audio::SetVolume(float volume) {
    // At most 1, so a scaled sample in Fill cannot overflow 16 bits.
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

size_t Audio::queued() const {
    if (!device_) return 0;
    SDL_LockAudioDevice(device_);
    // Counted in samples, not bytes.
    const size_t left = samples_ ? length_ - position_ : 0;
    SDL_UnlockAudioDevice(device_);
    return left;
}

}  // namespace eng
