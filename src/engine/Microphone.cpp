/*
 * Collects samples in buffer_ from an SDL capture device, whose callback runs on its own thread,
 * or from a recording that Advance pays out by game time; Take moves them to the caller. Once Feed
 * has been called, Open no longer turns to the device.
 */
#include "Microphone.h"

#include <algorithm>
#include <cmath>

#include "Codecs.h"

namespace eng {

Microphone::~Microphone() {
    Close();
}

bool Microphone::Open(std::string& why) {
    if (open_) return true;
    if (fed_) {
        if (feed_.empty()) {
            why = "no microphone";
            return false;
        }
        feedAt_ = 0;
        owed_ = 0;
        buffer_.clear();
        open_ = true;
        return true;
    }
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("no sound system: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &Microphone::Captured;
    want.userdata = this;
    // No format changes are allowed, so SDL converts to the mono 16-bit samples that Captured
    // reads.
    device_ = SDL_OpenAudioDevice(nullptr, 1, &want, nullptr, 0);
    if (!device_) {
        why = std::string("no microphone: ") + SDL_GetError();
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        buffer_.clear();
    }
    // A device opens paused; the buffer is emptied before capture starts, so nothing of an earlier
    // opening is left in it.
    SDL_PauseAudioDevice(device_, 0);
    open_ = true;
    return true;
}

// Closing waits for a running callback, so mutex_ must not be held here. Samples already captured
// stay for Take.
void Microphone::Close() {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
    open_ = false;
}

void Microphone::Captured(void* self, Uint8* stream, int len) {
    auto* m = static_cast<Microphone*>(self);
    const auto* in = reinterpret_cast<const Sint16*>(stream);
    std::lock_guard lock(m->mutex_);
    // A frame that never comes (a stalled game) must not grow this without end: a minute at most.
    if (m->buffer_.size() > static_cast<size_t>(kAudioRate) * 60) return;
    // len counts bytes: 2048 of them are 1024 samples.
    m->buffer_.insert(m->buffer_.end(), in, in + static_cast<size_t>(len) / sizeof(Sint16));
}

void Microphone::Take(std::vector<Sint16>& out) {
    std::lock_guard lock(mutex_);
    out.insert(out.end(), buffer_.begin(), buffer_.end());
    buffer_.clear();
}

void Microphone::Feed(std::vector<Sint16> samples) {
    Close();
    fed_ = true;
    feed_ = std::move(samples);
}

void Microphone::Advance(double dt) {
    if (!open_ || !fed_ || !(dt > 0)) return;
    owed_ += dt * kAudioRate;
    // Whole samples go out and the rest is carried: at 266.7 a frame, 266 now leave 0.7, and the
    // next frame gives 267.
    const auto n = static_cast<size_t>(std::floor(owed_));
    owed_ -= static_cast<double>(n);
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < n; ++i) buffer_.push_back(feedAt_ < feed_.size() ? feed_[feedAt_++] : Sint16{0});
}

}  // namespace eng
