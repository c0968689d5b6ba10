/*
 * Turns the text of a word list or of the games' descriptions into records, and throws
 * WordListError at the first fault, so a caller gets a complete result or none. SplitLines
 * supplies the lines that matter; a header line selects the current section, and each later line
 * is added to the board or game opened last. Whether a section has all it needs is known only when
 * the next header or the end of the file arrives, so that check runs at both places. Boards stay
 * in file order while lines are read, since the parser reaches the open one through back(), and
 * are sorted by number at the end.
 */
#include "WordLists.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "GenText.h"
#include "WordListsLines.h"

namespace gen {

int PhonemeIndexOfKey(std::string_view key) {
    for (int i = 0; i < kPhonemeCount; ++i)
        if (key == kPhonemeKeys[i]) return i;
    return -1;
}

// The input is trimmed and upper-cased before it is compared, so " sz" finds the entry "SZ"; the
// comparison itself is exact.
int PhonemeIndexOfLetters(std::string_view letters) {
    std::string up = ToUpper(Trim(letters));
    for (int i = 0; i < kPhonemeCount; ++i)
        if (up == kPhonemeLetters[i]) return i;
    return -1;
}

// Anything below 1 also counts as the start; the parser lets only 1..99 through.
Place PlaceOfBoard(int board) {
    return board <= 1 ? Place::kStart : board == 2 ? Place::kMiddle : Place::kEnd;
}

const char* PlaceName(Place place) {
    switch (place) {
        case Place::kStart:
            return "nagłos";
        case Place::kMiddle:
            return "śródgłos";
        case Place::kEnd:
            return "wygłos";
    }
    // Reached only by a value that is none of the enumerators.
    return "";
}

// The stem must be at least one character, and only a-z, 0-9, "_" and "-" are allowed. With no
// slash or further dot in it, the name cannot point into another directory. "Guzik.svg" fails
// because of its capital.
bool IsPictureFile(std::string_view picture) {
    constexpr std::string_view kExt = ".svg";
    if (picture.size() <= kExt.size() || picture.substr(picture.size() - kExt.size()) != kExt) return false;
    std::string_view stem = picture.substr(0, picture.size() - kExt.size());
    return std::all_of(stem.begin(), stem.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

namespace {

using namespace wordlists;

enum class Section { kNone, kMemo, kSlowa, kSylaby, kZdania, kZwroty };

// What ParseHeader found in a header line; board is 0 for [memo], which has no number.
struct SectionHeader {
    Section section;
    int board;
};

// "3 wygłos" -> 3, checking the place against the board number.
int WordBoardNumber(const std::string& num, const Line& l, const std::string& file) {
    // Splits at the first blank: "3 wygłos" gives digits "3" and place "wygłos"; a bare "3" leaves
    // the place empty, which is accepted.
    std::string digits = num.substr(0, num.find_first_of(" \t"));
    std::string place =
        digits.size() < num.size() ? ToLower(Trim(std::string_view(num).substr(digits.size()))) : "";
    int board = 0;
    // The end pointer has to reach the end of the digits, otherwise "3a" would pass as 3. A number
    // too large for int is reported through ec.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), board);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || board < 1 ||
        board > 99)
        throw WordListError(file, l.number, "[slowa N] needs a board number 1..99");
    // The place is optional, but once written it must agree with the number: "[slowa 2 wygłos]" is
    // refused because board 2 is śródgłos.
    if (!place.empty() && place != PlaceName(PlaceOfBoard(board)))
        throw WordListError(file, l.number,
                            "board " + std::to_string(board) + " of the words game is " +
                                PlaceName(PlaceOfBoard(board)) + ", not \"" + place +
                                "\" (1 nagłos, 2 śródgłos, 3 and up wygłos)");
    return board;
}

// Expects a text that starts with "[" and ends with "]", as ParseWordList has checked; that makes
// it at least two characters long, so size - 2 cannot wrap around.
SectionHeader ParseHeader(const Line& l, const std::string& file) {
    std::string inner = Trim(std::string_view(l.text).substr(1, l.text.size() - 2));
    size_t space = inner.find_first_of(" \t");
    std::string name = ToLower(inner.substr(0, space));
    // With no blank after the name num stays empty, which is right for [memo] and an error for the
    // other sections.
    std::string num = space == std::string::npos ? "" : Trim(std::string_view(inner).substr(space));
    static const std::pair<const char*, Section> kNames[] = {{"memo", Section::kMemo},
                                                             {"slowa", Section::kSlowa},
                                                             {"sylaby", Section::kSylaby},
                                                             {"zdania", Section::kZdania},
                                                             {"zwroty", Section::kZwroty}};
    for (const auto& [n, s] : kNames) {
        if (name != n) continue;
        if (s == Section::kMemo) {
            if (!num.empty()) throw WordListError(file, l.number, "[memo] takes no board number");
            return {s, 0};
        }
        // Only the words game may name a place after its number, so it has a parser of its own; in
        // the sections below, anything after the digits is an error.
        if (s == Section::kSlowa) return {s, WordBoardNumber(num, l, file)};
        int board = 0;
        auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), board);
        if (num.empty() || ec != std::errc() || end != num.data() + num.size() || board < 1 || board > 99)
            throw WordListError(file, l.number, "[" + name + " N] needs a board number 1..99");
        return {s, board};
    }
    // The message lists the games from the shared table, with " N" after those that have boards.
    throw WordListError(
        file, l.number,
        "unknown section \"" + l.text + "\" (" + brumelka::GameList([](const brumelka::GameInfo& g) {
            return std::string(g.key) + (g.boards ? " N" : "");
        }) + ")");
}

// Must run before the new board is added, or the board would be found as its own duplicate.
// Numbers may come in any order and with gaps.
template <class Board>
void CheckNewBoard(const std::vector<Board>& boards, int board, const Line& l, const std::string& file) {
    for (const auto& b : boards)
        if (b.board == board)
            throw WordListError(
                file, l.number,
                "board " + std::to_string(board) + " given twice (line " + std::to_string(b.line) + ")");
}

// CheckNewBoard has kept the numbers unique, so it does not matter that std::sort may reorder
// equal elements.
template <class Board>
void SortBoards(std::vector<Board>& boards) {
    std::sort(boards.begin(), boards.end(), [](const Board& a, const Board& b) { return a.board < b.board; });
}

}  // namespace

WordList ParseWordList(std::string_view text, const std::string& file) {
    WordList list;
    list.file = file;
    Section section = Section::kNone;
    int sectionLine = 0;
    // A reference into the result: setting it at "phoneme:" also fills the field the caller gets.
    int& phonemeLine = list.phonemeLine;

    // A section's content is checked when the next one starts and at the end.
    auto closeSection = [&]() {
        // Reports the header's line, because something missing has no line of its own.
        auto fail = [&](const std::string& why) { throw WordListError(file, sectionLine, why); };
        switch (section) {
            case Section::kMemo:
                if (list.memo.empty()) fail("[memo] has no words");
                break;
            case Section::kSlowa:
                // back() is the board this section opened: every header pushes exactly one, and
                // nothing is sorted before the last check.
                if (list.slowa.back().words.empty()) fail("[slowa] board has no words");
                break;
            case Section::kSylaby:
                if (list.sylaby.back().syllables.empty()) fail("[sylaby] board has no syllables");
                break;
            case Section::kZdania: {
                const auto& b = list.zdania.back();
                if (b.sentence.empty()) fail("[zdania] board has no \"sentence:\"");
                if (b.tiles.empty()) fail("[zdania] board has no \"tile:\"");
                break;
            }
            case Section::kZwroty: {
                const auto& b = list.zwroty.back();
                if (b.phrase.empty()) fail("[zwroty] board has no \"phrase:\"");
                // Too many answers are refused where they are read, so in effect this catches too
                // few.
                if (b.answers.size() != 2) fail("[zwroty] board needs exactly two \"answer:\" lines");
                if (b.decoys.size() < 2) fail("[zwroty] board needs at least two \"decoy:\" lines");
                break;
            }
            case Section::kNone:
                break;
        }
    };

    for (const Line& l : SplitLines(text, file)) {
        auto fail = [&](const std::string& why) { throw WordListError(file, l.number, why); };
        // front() and back() are valid because SplitLines returns no empty lines.
        if (l.text.front() == '[') {
            if (l.text.back() != ']') fail("a section header must end with \"]\"");
            // Closes the old section while section and sectionLine still describe it; its faults
            // are therefore reported before any fault in the new header.
            closeSection();
            SectionHeader h = ParseHeader(l, file);
            // "phoneme:" is recognised only while no section is open, so it could not be given
            // later.
            if (list.phoneme < 0) fail("\"phoneme:\" must come before the first section");
            section = h.section;
            sectionLine = l.number;
            switch (section) {
                case Section::kMemo:
                    if (list.hasMemo) fail("[memo] given twice");
                    // A separate flag, since an empty memo vector would not tell a missing section
                    // from one just opened.
                    list.hasMemo = true;
                    list.memoLine = l.number;
                    break;
                case Section::kSlowa:
                    CheckNewBoard(list.slowa, h.board, l, file);
                    list.slowa.push_back({h.board, l.number, {}});
                    break;
                case Section::kSylaby:
                    CheckNewBoard(list.sylaby, h.board, l, file);
                    list.sylaby.push_back({h.board, l.number, {}});
                    break;
                case Section::kZdania:
                    CheckNewBoard(list.zdania, h.board, l, file);
                    list.zdania.push_back({h.board, l.number, {}, {}, {}});
                    break;
                case Section::kZwroty:
                    CheckNewBoard(list.zwroty, h.board, l, file);
                    list.zwroty.push_back({h.board, l.number, {}, {}, {}, {}});
                    break;
                case Section::kNone:
                    break;
            }
            continue;
        }

        // Empty for a line without a key; the word and syllable sections do not use it.
        auto kv = KeyValue(l.text);
        // Before the first section the only content line allowed is a single "phoneme:".
        if (section == Section::kNone) {
            if (!kv || kv->first != "phoneme") fail("expected \"phoneme: SZ\" or a section such as [memo]");
            if (list.phoneme >= 0)
                fail("\"phoneme:\" given twice (line " + std::to_string(phonemeLine) + ")");
            list.phoneme = PhonemeIndexOfLetters(kv->second);
            if (list.phoneme < 0) fail("unknown phoneme \"" + kv->second + "\"");
            phonemeLine = l.number;
            continue;
        }
        switch (section) {
            case Section::kMemo:
                list.memo.push_back(ParseWord(l.text, l.number, file));
                break;
            case Section::kSlowa:
                list.slowa.back().words.push_back(ParseWord(l.text, l.number, file));
                break;
            case Section::kSylaby: {
                std::string token;
                // Empty tokens are skipped, so a comma followed by a space separates once: "sza,
                // szo" gives two syllables.
                auto flush = [&]() {
                    if (!token.empty()) list.sylaby.back().syllables.push_back(token);
                    token.clear();
                };
                for (char c : l.text) {
                    if (c == ' ' || c == '\t' || c == ',') {
                        // The cast below matters for Polish letters: as signed char their bytes
                        // would be negative and pass for control characters.
                        flush();
                    } else if (c == '|' || c == ':' || static_cast<unsigned char>(c) < 0x20) {
                        fail("syllables are written as words separated by spaces");
                    } else {
                        token += c;
                    }
                }
                // The last syllable has no separator after it.
                flush();
                break;
            }
            case Section::kZdania: {
                auto& b = list.zdania.back();
                if (kv && kv->first == "sentence") {
                    // Empty can stand for "not given yet" because ParseSpoken throws rather than
                    // return an empty text. The phrase below relies on the same.
                    if (!b.sentence.empty()) fail("\"sentence:\" given twice in a board");
                    std::tie(b.sentence, b.say) = ParseSpoken(kv->second, l.number, file, "sentence");
                } else if (kv && kv->first == "tile") {
                    // A fifth tile is refused here, so the error names the line of that tile and
                    // not the header's.
                    if (b.tiles.size() == 4) fail("a sentence has at most four tiles");
                    b.tiles.push_back(ParseWord(kv->second, l.number, file));
                } else {
                    fail("expected \"sentence: ...\" or \"tile: word | emoji\"");
                }
                break;
            }
            case Section::kZwroty: {
                auto& b = list.zwroty.back();
                if (kv && kv->first == "phrase") {
                    if (!b.phrase.empty()) fail("\"phrase:\" given twice in a board");
                    std::tie(b.phrase, b.say) = ParseSpoken(kv->second, l.number, file, "phrase");
                } else if (kv && kv->first == "answer") {
                    if (b.answers.size() == 2) fail("a phrase has exactly two answers");
                    b.answers.push_back(ParseWord(kv->second, l.number, file));
                } else if (kv && kv->first == "decoy") {
                    // Decoys have no upper limit; closeSection asks for at least two.
                    b.decoys.push_back(ParseWord(kv->second, l.number, file));
                } else {
                    fail("expected \"phrase:\", \"answer:\" or \"decoy:\"");
                }
                break;
            }
            case Section::kNone:
                break;
        }
    }
    // The last section has no header after it to trigger its check.
    closeSection();
    if (list.phoneme < 0) throw WordListError(file, 1, "\"phoneme:\" is missing");
    SortBoards(list.slowa);
    SortBoards(list.sylaby);
    SortBoards(list.zdania);
    SortBoards(list.zwroty);
    return list;
}

// Follows the same pattern as ParseWordList, with one section per game. Games without a section
// are simply absent from the map, and an empty file gives an empty map.
GameTexts ParseGameTexts(std::string_view text, const std::string& file) {
    GameTexts games;
    // Points into the map. Elements of a std::map stay where they are when others are inserted, so
    // it remains valid while sections are added.
    GameText* current = nullptr;
    std::string currentKey;
    auto close = [&]() {
        // Does nothing before the first section, when current is still null.
        if (current && (current->nazwa.empty() || current->opis.empty()))
            throw WordListError(file, current->line, "[" + currentKey + "] needs \"nazwa:\" and \"opis:\"");
    };
    for (const Line& l : SplitLines(text, file)) {
        auto fail = [&](const std::string& why) { throw WordListError(file, l.number, why); };
        if (l.text.front() == '[') {
            if (l.text.back() != ']') fail("a section header must end with \"]\"");
            // Has to come before current and currentKey change, since it checks the game they
            // name.
            close();
            std::string key = ToLower(Trim(std::string_view(l.text).substr(1, l.text.size() - 2)));
            if (!brumelka::FindGameByKey(key))
                fail("unknown game \"" + key + "\" (" +
                     brumelka::GameList([](const brumelka::GameInfo& g) { return std::string(g.key); }) +
                     ")");
            // Tested before operator[] below, which would create the entry and hide a repeated
            // section.
            if (games.count(key)) fail("[" + key + "] given twice");
            current = &games[key];
            current->line = l.number;
            currentKey = key;
            continue;
        }
        if (!current) fail("expected a game section such as [memo]");
        auto kv = KeyValue(l.text);
        if (!kv || (kv->first != "nazwa" && kv->first != "opis"))
            fail("expected \"nazwa: ...\" or \"opis: ...\"");
        // Refusing empty values lets an empty field mean "not given", which both the repeat check
        // below and close() depend on.
        if (kv->second.empty() || HasControl(kv->second)) fail("\"" + kv->first + ":\" needs a text");
        std::string& field = kv->first == "nazwa" ? current->nazwa : current->opis;
        if (!field.empty()) fail("\"" + kv->first + ":\" given twice");
        field = kv->second;
    }
    close();
    return games;
}

}  // namespace gen
