#pragma once
#include <SDL.h>

#include <string>
#include <vector>

namespace eng {

// The picture and sound formats of the content, decoded by small single-file decoders (stb_image,
// stb_vorbis) instead of SDL_image and SDL_mixer: those bring some forty shared libraries (TIFF, WebP,
// FluidSynth, JACK, ...) that the game never uses and that every start would have to load.

// The PNG in bytes as a surface: RGB24 when the file has no alpha channel (so that it can be drawn
// without blending), RGBA32 otherwise; null with the reason in why when it cannot be decoded.
SDL_Surface* DecodePng(const std::vector<unsigned char>& bytes, std::string& why);
// Writes the surface as a PNG file; false when it cannot.
bool WritePng(SDL_Surface* surface, const std::string& file);

// Recordings are played as 16-bit mono at this rate.
constexpr int kAudioRate = 44100;
// An Ogg Vorbis or WAV recording as 16-bit mono samples at kAudioRate; empty with the reason in why when
// it cannot be decoded.
std::vector<Sint16> DecodeRecording(const std::vector<unsigned char>& bytes, std::string& why);

// Everything rw holds; closes rw.
std::vector<unsigned char> ReadAll(SDL_RWops* rw);

}  // namespace eng
