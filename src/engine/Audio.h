#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Assets.h"

namespace eng {

// One audio output: a new play replaces whatever plays. Every play is logged (frame, clip path). SDL's own
// audio device, fed 16-bit mono samples at kAudioRate (SDL converts for the hardware).
//
// A prompt (a screen's spoken name or task, which the game schedules) never cuts a clip the child asked for:
// one that comes due while such a clip plays, or in the frame it started, is dropped, not delayed. By then
// the child has acted, and a prompt held back would land over the next tap; the speaker button repeats it.
// How long a clip plays is known from its samples, so the rule holds without a sound device (headless).
//
// Once nothing has played for a while the output rests (Rest): on the desktop SDL's device is closed, after
// kRestSeconds, as a paused one still wakes its thread for every buffer; the browser suspends its audio
// context as soon as it is silent, which costs its frame nothing. The next clip wakes it inside its own Play,
// so that it is heard from the frame of its tap.
class Audio {
  public:
    struct Played {
        uint64_t frame;
        std::optional<std::string> clip;
        std::string own;  // the user's recording that played instead of the built clip, or empty
    };
    Audio() = default;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;
    ~Audio();
    bool Open();  // false when there is no audio device; plays are still logged
    void Close();
    enum class Kind { Asked, Prompt };
    // `now` is the game time of the play. Returns false for a prompt dropped.
    bool Play(const Clip& clip, uint64_t frame, double now = 0, Kind kind = Kind::Asked);
    const std::vector<Played>& log() const { return log_; }
    bool playing() const;
    // Samples of the current clip the device has yet to take.
    size_t queued() const;
    static constexpr double kRestSeconds = 2;  // the desktop's: taps in a row keep one device open
    // Call once a frame with the game time (the one given to Play). Returns the seconds until the output
    // rests, for a loop that would sleep longer; negative once it rests or when there is no device.
    double Rest(double now);
    bool resting() const { return usable_ && !awake_; }
    // 0 (silent) to 1 (as recorded); taken by the next buffer the device asks for.
    void SetVolume(float volume);
    float volume() const { return volume_; }

  private:
    static void Fill(void* self, Uint8* stream, int len);
    bool OpenDevice();
    void Wake();
    void Sleep();
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    bool usable_ = false;  // a device opened once: a resting output can wake
    bool awake_ = false;
    // Closing a device waits for its thread to play out two buffers: that happens here, off the frame.
    // Joined before the next device opens, so that SDL's device list has one user at a time.
    std::thread closing_;
    double quietFrom_ = -1;  // game time the last clip ends; negative: the next Rest starts the count
    Clip current_;           // kept alive while it plays
    // Read by the device's thread, under its lock.
    const Sint16* samples_ = nullptr;
    size_t length_ = 0, position_ = 0;
    float volume_ = 1;
    std::vector<Played> log_;
    // The game time the last clip the child asked for ends, and the frame it started in.
    double askedUntil_ = -1;
    uint64_t askedFrame_ = UINT64_MAX;
};

}  // namespace eng
