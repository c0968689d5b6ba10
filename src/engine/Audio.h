#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Assets.h"

namespace eng {

// One audio output: a new play replaces whatever plays. Every play is logged (frame, clip path). SDL's own
// audio device, fed 16-bit mono samples at kAudioRate (SDL converts for the hardware).
class Audio {
  public:
    struct Played {
        uint64_t frame;
        std::optional<std::string> clip;
    };
    Audio() = default;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;
    ~Audio();
    bool Open();  // false when there is no audio device; plays are still logged
    void Close();
    void Play(const Clip& clip, uint64_t frame);
    const std::vector<Played>& log() const { return log_; }
    bool playing() const;

  private:
    static void Fill(void* self, Uint8* stream, int len);
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    Clip current_;  // kept alive while it plays
    // Read by the device's thread, under its lock.
    const Sint16* samples_ = nullptr;
    size_t length_ = 0, position_ = 0;
    std::vector<Played> log_;
};

}  // namespace eng
