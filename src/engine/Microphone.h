#pragma once
#include <SDL.h>

#include <mutex>
#include <string>
#include <vector>

namespace eng {

// The device's microphone: 16-bit mono samples at kAudioRate, taken once a frame. Headless, a recording
// stands for it (Feed): it speaks from its start each time the microphone opens, as game time passes,
// and is silent after its end, so that a test records a known utterance at exact frames.
class Microphone {
  public:
    Microphone() = default;
    Microphone(const Microphone&) = delete;
    Microphone& operator=(const Microphone&) = delete;
    ~Microphone();
    // Starts capturing; false with why ("no microphone", the browser refused it) when it cannot.
    bool Open(std::string& why);
    void Close();
    bool open() const { return open_; }
    // Appends what was captured since the last call.
    void Take(std::vector<Sint16>& out);
    // Headless: these samples are the microphone from now on (an empty list: a machine without one).
    void Feed(std::vector<Sint16> samples);
    bool fed() const { return fed_; }
    // Game time passed (the fed recording speaks on).
    void Advance(double dt);

  private:
    static void Captured(void* self, Uint8* stream, int len);
    SDL_AudioDeviceID device_ = 0;
    bool open_ = false;
    std::mutex mutex_;
    std::vector<Sint16> buffer_;  // written by the device's thread under mutex_
    bool fed_ = false;
    std::vector<Sint16> feed_;
    size_t feedAt_ = 0;
    double owed_ = 0;  // fractions of a sample not yet given
};

}  // namespace eng
