#pragma once
#include <SDL.h>

#include <string>
#include <vector>

namespace eng {

// The picture and sound formats of the content, decoded by small single-file decoders (stb_image,
// stb_vorbis) instead of SDL_image and SDL_mixer: those bring some forty shared libraries (TIFF, WebP,
// FluidSynth, JACK, ...) that the game never uses and that every start would have to load.

// The PNG in bytes as a surface: RGB888 when the file has no alpha channel (so that it can be drawn
// without blending), ARGB8888 otherwise; null with the reason in why when it cannot be decoded.
SDL_Surface* DecodePng(const std::vector<unsigned char>& bytes, std::string& why);
// Writes the surface as a PNG file; false when it cannot.
bool WritePng(SDL_Surface* surface, const std::string& file);

// Recordings are played as 16-bit mono at this rate.
constexpr int kAudioRate = 44100;
// What a recording's header may say: any real recording lies within these, and SDL's converter is only
// safe within them (a header of 1 Hz overran its buffers).
constexpr int kMinRecordingRate = 8000;
constexpr int kMaxRecordingRate = 192000;
constexpr int kMaxRecordingChannels = 2;
constexpr int kMaxRecordingSeconds = 60;
// An Ogg Vorbis or WAV recording as 16-bit mono samples at kAudioRate; empty with the reason in why when
// it cannot be decoded. Its structure is checked first (a stream cut short, a WAV whose data chunk claims
// more than the file holds), then its header (rate, channels, length), before anything is converted.
std::vector<Sint16> DecodeRecording(const std::vector<unsigned char>& bytes, std::string& why);
// The checks of the structure and header alone, without decoding: cheap enough for the main thread.
std::string RecordingProblem(const std::vector<unsigned char>& bytes);

// Why the bytes of a PNG file cannot be decoded as one whole picture ("not a PNG picture", "PNG cannot be
// decoded: the file ends without IEND", over the pixel budget), or "" when they may be: read from its chunks'
// headers only.
std::string PngProblem(const std::vector<unsigned char>& bytes, long long maxPixels);

// Why the bytes of a TrueType or OpenType font are not one whole font (a table outside the file, a table
// whose checksum does not match: bytes changed inside), or "" when they are.
std::string FontProblem(const std::vector<unsigned char>& bytes);

}  // namespace eng
