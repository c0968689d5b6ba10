#pragma once
// The word lists the default content is generated from: content/words/<key>.txt, one per phoneme, and
// content/words/games.txt with the games' names and task descriptions.
#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ContentRecords/Games.h"
#include "ContentRecords/Gloski.h"

namespace gen {

inline constexpr int kPhonemeCount = brumelka::kGloskaCount;
// Position = phoneme index, as everywhere in the game.
inline constexpr auto kPhonemeKeys = brumelka::kGloskaKeys;
inline constexpr auto kPhonemeLetters = brumelka::kGloskaNames;

int PhonemeIndexOfKey(std::string_view key);          // -1 when unknown
int PhonemeIndexOfLetters(std::string_view letters);  // "SZ", "sz", "Ż", ...; -1 when unknown

// A word with its picture: emoji empty = a text card; say empty = the word itself is spoken. The picture is
// an emoji or the file name of one of the project's own pictures (words/pictures/<name>.svg, see
// IsPictureFile). `base` is the word a picture stands for when the text is another form of it ("pędzlem":
// "pędzel"); empty = the text itself.
struct Word {
    std::string text;
    std::string emoji;
    std::string say;
    std::string base;
    int line = 0;
};

// A words board's place of the sound: board 1 the start of the word, 2 the middle, 3 and up the end.
enum class Place { kStart, kMiddle, kEnd };
Place PlaceOfBoard(int board);
const char* PlaceName(Place place);  // "nagłos", "śródgłos", "wygłos"

// "guzik.svg": a picture of the project's own, read from words/pictures/.
bool IsPictureFile(std::string_view picture);

struct WordBoard {
    int board = 0;
    int line = 0;
    std::vector<Word> words;
};

struct SyllableBoard {
    int board = 0;
    int line = 0;
    std::vector<std::string> syllables;
};

struct SentenceBoard {
    int board = 0;
    int line = 0;
    std::string sentence;
    std::string say;
    std::vector<Word> tiles;  // 1..4
};

struct PhraseBoard {
    int board = 0;
    int line = 0;
    std::string phrase;
    std::string say;
    std::vector<Word> answers;  // exactly 2
    std::vector<Word> decoys;   // at least 2
};

// Boards are kept in board-number order.
struct WordList {
    std::string file;
    int phoneme = -1;
    int phonemeLine = 0;
    bool hasMemo = false;
    int memoLine = 0;
    std::vector<Word> memo;
    std::vector<WordBoard> slowa;
    std::vector<SyllableBoard> sylaby;
    std::vector<SentenceBoard> zdania;
    std::vector<PhraseBoard> zwroty;
};

struct GameText {
    std::string nazwa;
    std::string opis;
    int line = 0;
};
using GameTexts = std::map<std::string, GameText>;  // by game key (brumelka::kGames)

class WordListError : public std::runtime_error {
  public:
    WordListError(const std::string& file, int line, const std::string& why)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + why), file_(file), line_(line) {}
    const std::string& file() const { return file_; }
    int line() const { return line_; }

  private:
    std::string file_;
    int line_;
};

// Both throw WordListError naming the file and line of the first fault.
WordList ParseWordList(std::string_view text, const std::string& file);
GameTexts ParseGameTexts(std::string_view text, const std::string& file);

}  // namespace gen
