#pragma once
#include <SDL.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Microphone.h"

// A voice recorded on the device (16-bit mono at kAudioRate): where the speech is, trimmed, brought to one
// loudness, stored as Ogg Vorbis.
namespace eng::voice {

// Every recording made on the device is brought to this integrated loudness (EBU R128), in LUFS: loud
// enough on a tablet's speaker with room for a shout's peaks.
constexpr double kTargetLufs = -20;
// A 20 ms window is speech when its RMS is above this (about -40 dBFS): well above a quiet room's noise
// through a tablet's microphone, well below a word said at arm's length.
constexpr double kSpeechRms = 328;
constexpr double kWindowSeconds = 0.02;

struct Span {
    size_t begin = 0, end = 0;  // samples [begin, end)
};
// The first and last window of speech, or nullopt when there is none.
std::optional<Span> Speech(const std::vector<Sint16>& samples);
// The speech with silence gone at both ends (a window of it kept each side so no consonant is cut).
std::vector<Sint16> TrimSilence(const std::vector<Sint16>& samples);
// Integrated loudness in LUFS; nullopt when too short or silent to measure.
std::optional<double> Loudness(const std::vector<Sint16>& samples);
// Scaled to `target` LUFS, or as near as the peaks allow without clipping. False when it cannot be
// measured.
bool NormaliseLoudness(std::vector<Sint16>& samples, double target = kTargetLufs);
// The whole file, or empty with why.
std::vector<unsigned char> EncodeOggVorbis(const std::vector<Sint16>& samples, std::string& why);
// Writes a file whole: to a temporary beside it, flushed to the disk, then renamed over the old one, so
// that a crash, a kill or a full disk leaves the old file (or none) and never half of the new one.
bool WriteFileWhole(const std::string& path, const std::vector<unsigned char>& bytes, std::string& why);
// The loudness over time, `bars` values from 0 to 1, to draw a recording's shape.
std::vector<float> LoudnessShape(const std::vector<Sint16>& samples, int bars);

// One take from the microphone: ends when stopped, after `silenceToEnd` seconds of silence that follow
// speech, after `silenceBeforeSpeech` with no speech at all, or at `maxSeconds`.
class Take {
  public:
    struct Limits {
        double maxSeconds = 15;
        double silenceToEnd = 2;
        double silenceBeforeSpeech = 6;
    };
    enum class State { Idle, Listening, Done };
    bool Start(Microphone& mic, Limits limits, std::string& why);
    // Takes what the microphone captured; true once the take has ended (this frame or before).
    bool Step();
    void Stop();  // she tapped stop: the take ends with what it has
    State state() const { return state_; }
    bool heardSpeech() const { return heard_; }
    double seconds() const;
    const std::vector<Sint16>& samples() const { return samples_; }

  private:
    Microphone* mic_ = nullptr;
    Limits limits_;
    State state_ = State::Idle;
    std::vector<Sint16> samples_;
    size_t judged_ = 0;        // samples already looked at, in whole windows
    size_t quietWindows_ = 0;  // windows of silence since the last speech (or the start)
    bool heard_ = false;
};

}  // namespace eng::voice
