#pragma once
// A therapist's own photos and recordings for words: files she drops into words/moje/ of a source folder,
// named after the word (szalik.jpg, świnka.m4a). They are told apart by what they hold, not by their names'
// endings, so that a phone's JPEG saved as .png or an M4A saved as .ogg is still read as what it is; photos
// are scaled here, recordings become Ogg Vorbis through ffmpeg, sox and oggenc in the build. Every message
// is Polish, as the guide (content/words/README.md) is.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "GenJobs.h"
#include "GenSvg.h"
#include "WordListsRules.h"

namespace gen {

inline constexpr const char* kOwnFolder = "moje";  // words/moje/
// The largest box a word's picture is drawn in (the board menu's card); the cards of 512 draw it smaller.
inline constexpr int kPhotoBox = 410;
// A photo smaller than this on its longer side looks blurred on a card.
inline constexpr int kPhotoSmall = 200;
inline constexpr std::uintmax_t kMaxOwnFile = 100u << 20;

enum class MediaKind { kUnknown, kPicture, kRecording };
struct MediaType {
    MediaKind kind = MediaKind::kUnknown;
    std::string format;  // "JPEG", "PNG", "HEIC", "WAV", "Ogg", "MP3", "M4A/AAC", "FLAC"
};
// By the first bytes of the file.
MediaType SniffMedia(std::string_view head);

// A file name's word as it is compared: Polish letters composed (a name from a Mac comes decomposed), lower
// case, "_" read as a space.
std::string FoldName(std::string_view name);
size_t EditDistance(std::u32string_view a, std::u32string_view b);

struct OwnFinding {
    bool warning = false;
    std::string file;  // "words/moje/Swinka.PNG"
    std::string text;
    std::string Message() const { return file + ": " + text; }
};

struct OwnPhoto {
    std::string file;
    std::string word;
    std::string format;
    Art art;  // photo = true: scaled to fit kPhotoBox, upright
};

struct OwnRecording {
    std::string file;
    std::string word;
    std::string format;
    std::string bytes;
};

struct OwnMedia {
    std::map<std::string, OwnPhoto> photos;  // by the picture it replaces: an emoji or a words/pictures name
    std::map<std::string, OwnRecording> recordings;  // by the word, folded
    std::vector<OwnFinding> findings;
    int Faults() const;
    const OwnRecording* RecordingOf(std::string_view word) const;
    const OwnPhoto* PhotoOf(std::string_view picture) const;
};

// Reads every file of folder (SRC/words/moje) and places it by the word lists: a photo on every picture of
// the word it is named after (the picture stands for that word in all its forms and games), a recording as
// that word's recording on the words boards. A file it cannot place is a fault naming the closest word it
// knows. Scaled photos are kept in cache (when given) by their file's hash. tools false: HEIC is not
// converted (no external tool runs), its photo is a stand-in.
OwnMedia LoadOwnMedia(const std::filesystem::path& folder, const WordLists& lists,
                      const std::filesystem::path& cache = {}, bool tools = true);

// A JPEG, PNG or HEIC photo (of type) as a card shows it; false with why (Polish).
bool PreparePhoto(std::string_view bytes, const MediaType& type, Art& art, std::string& why,
                  bool tools = true);

// Her recording as a word's clip: decoded by ffmpeg whatever it holds, mono 44.1 kHz, brought to the level of
// the built recordings, trimmed of silence at both ends, encoded as Ogg Vorbis. out and what are left to the
// caller.
Task OwnRecordingTask(const OwnRecording& recording);

}  // namespace gen
