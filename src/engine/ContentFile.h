#pragma once
#include <SDL.h>

#include <cstddef>
#include <string>
#include <vector>

namespace eng {

// What one content file of each kind may weigh. Far above what the game's own files need (a picture
// 130 KB, a recording 70 KB, a font 0.7 MB) and what a therapist's own recording of a minute can need, far
// below what would stall a board's opening or fill a tablet's memory.
constexpr std::size_t kMaxPictureFileBytes = 32u << 20;
constexpr std::size_t kMaxRecordingFileBytes = 16u << 20;
constexpr std::size_t kMaxFontFileBytes = 16u << 20;

// The kinds, for the fault's words ("more than the 16777216 bytes a recording may have").
enum class ContentKind { Json, Picture, Recording, Font, Text };
std::size_t MaxBytes(ContentKind kind);
const char* KindName(ContentKind kind);

// Reads the file at full whole, if it is a regular file of at most kind's bytes; false with why ("no such
// file", "a directory", "a named pipe, not a file", "not readable: permission denied", "N bytes, more than
// the M bytes a recording may have") otherwise. A pipe or a device is never waited on. Safe on any thread.
bool ReadContentFile(const std::string& full, ContentKind kind, std::vector<unsigned char>& bytes,
                     std::string& why);

// A read-only SDL_RWops over bytes that it owns and frees when it is closed (a font reads its file as it
// draws, long after it was opened).
SDL_RWops* RWFromBytes(std::vector<unsigned char> bytes);

}  // namespace eng
