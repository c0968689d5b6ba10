#pragma once
// What a speech therapist asks of the word lists, checked over all of them at once: every picture leads the
// child to one word, every word holds its sound as it is spoken and where its board wants it, the memory game
// has pictures only, and each game gets what its screen can show. Each finding names its file and line.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "WordLists.h"

namespace gen {

// The 8-card board; 8, 12 and 15 pictures let the game offer 16, 24 and 30 cards too.
inline constexpr int kMemoPairsNeeded = 4;
inline constexpr int kSentencesWanted = 8;
inline constexpr int kPhrasesWanted = 8;
inline constexpr int kMaxSyllables = 6;  // the syllables screen's buttons
inline constexpr int kMaxWordBoards = 6;
inline constexpr int kMaxBoardWords = 10;  // the words board's tiles

struct RuleFinding {
    bool warning = false;
    std::string file;
    int line = 0;
    std::string text;
    std::string Where() const { return file + ":" + std::to_string(line); }
    std::string Message() const { return Where() + ": " + text; }
};

struct WordLists {
    std::optional<WordList> byPhoneme[kPhonemeCount];
    std::filesystem::path pictures;  // words/pictures: the project's own pictures
};

// Reads <wordsDir>/<key>.txt of every phoneme; a list that does not parse, is missing or names another
// phoneme is a finding. Findings name the files as shownAs/<key>.txt.
WordLists LoadWordLists(const std::filesystem::path& wordsDir, const std::string& shownAs,
                        std::vector<RuleFinding>& findings);

// The findings, faults and warnings, in file and line order.
std::vector<RuleFinding> CheckWordLists(const WordLists& lists);

}  // namespace gen
