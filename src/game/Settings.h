#pragma once
#include <array>
#include <filesystem>
#include <string>

#include "ContentRecords/Gloski.h"

namespace brumelka {

// What the adult sets in her corner, kept across runs in the user's config folder (settings.json, which
// also holds the program's own kiosk setting). The defaults are the game as it comes.
struct Settings {
    int volume = 100;  // percent
    bool mute = false;
    std::array<bool, kGloskaCount> gloski{};  // which phonemes the main menu shows
    bool news = true;
    bool echo = false;      // the child's echo on the words, syllables and sentences boards
    bool echoKeep = false;  // echoes are kept to listen to later
    int recordGloska = -1;  // record mode for this phoneme; -1 off

    Settings() { gloski.fill(true); }
    int shownCount() const;
    float gain() const { return mute ? 0.0f : static_cast<float>(volume) / 100.0f; }

    static std::filesystem::path File();  // empty where there is no user folder
    // The settings in `file`; one that cannot be read as settings is set aside (renamed .broken), `fault`
    // says so, and the defaults are taken.
    static Settings Load(const std::filesystem::path& file, std::string& fault);
    // Written whole (the other keys of the file kept); false with why.
    bool Save(const std::filesystem::path& file, std::string& why) const;
};

}  // namespace brumelka
