#pragma once
// The facts every part of Brumelka shares: the thirteen phonemes, the scenes and the sounds, by index.
#include <array>
#include <string>

namespace brumelka {

inline constexpr int kGloskaCount = 13;
// What the game says of a phoneme index it cannot use (a phoneme button's, a call's); the check says the
// same.
inline std::string NoPhoneme(int index) {
    return "no phoneme " + std::to_string(index) + "; phonemes are numbered 0 to " +
           std::to_string(kGloskaCount - 1);
}
// Position = phoneme index: the name shown and spoken, and the key of its word list and content folders.
inline constexpr std::array<const char*, kGloskaCount> kGloskaNames = {"Ś",  "Ź",  "Ć", "DŹ", "S",  "Z", "C",
                                                                       "DZ", "SZ", "Ż", "CZ", "DŻ", "R"};
inline constexpr std::array<const char*, kGloskaCount> kGloskaKeys = {
    "si", "zi", "ci", "dzi", "s", "z", "c", "dz", "sz", "zh", "cz", "dzh", "r"};
// The phonemes whose words game opens its first board at once: too few words for a board menu.
inline constexpr int kGloskaDZ = 7, kGloskaDZH = 11;

// Scene indices in the scene list; the games' own are in their rows of Games.h.
namespace scene {
inline constexpr int Start = 0, MainMenu = 1, GloskaMenu = 2, Kacik = 8;
}
// Sound indices in the sound player's list.
namespace sound {
inline constexpr int Click = 0, Fail = 1, Win = 2, Match = 3;
}

}  // namespace brumelka
