// Sounds as spoken, forms of one word, and the word-list format's guards against a board mistaken for
// another.
#include <gtest/gtest.h>

#include <string>

#include "WordLists.h"
#include "WordListsSounds.h"

namespace gen {
namespace {

// Turns letters such as "SZ" into the phoneme index that HoldsSound and HoldsSoundAt take.
int P(const char* letters) {
    return PhonemeIndexOfLetters(letters);
}

// Spelling and sound part in both directions: "wózku" is written with z but holds S, as z is
// voiceless before k, and "prośba" holds Ź, as ś is voiced before b. At a word's end a voiced
// consonant goes voiceless, so "talerz" holds SZ while "talerze" holds Ż. Letters that join into
// another sound do not count alone: "siano" has no S and "rzeka" no R. Syllables in capitals
// follow the same rules.
TEST(WordListsSounds, SoundsAsSpoken) {
    struct Case {
        const char* word;
        const char* phoneme;
        bool holds;
    } cases[] = {
        {"wózek", "Z", true},     {"wózku", "Z", false},     {"wózku", "S", true},
        {"przędza", "SZ", true},  {"przędza", "Ż", false},   {"przędza", "DZ", true},
        {"krzesło", "Ż", false},  {"drzewo", "Ż", true},     {"talerz", "Ż", false},
        {"talerz", "SZ", true},   {"talerze", "Ż", true},    {"węże", "Ż", true},
        {"wąż", "Ż", false},      {"prośba", "Ź", true},     {"prośba", "Ś", false},
        {"łabędź", "DŹ", false},  {"łabędź", "Ć", true},     {"dzwon", "DZ", true},
        {"dziadek", "DZ", false}, {"dziadek", "DŹ", true},   {"dżem", "DŻ", true},
        {"brydż", "DŻ", false},   {"brydż", "CZ", true},     {"liczba", "DŻ", true},
        {"siano", "Ś", true},     {"siano", "S", false},     {"Kasi", "Ś", true},
        {"rzeka", "R", false},    {"rower", "R", true},      {"ciastko", "S", true},
        {"cisza", "C", false},    {"pieniądz", "DZ", false}, {"pieniądze", "DZ", true},
        {"gwoździe", "Ź", true},  {"gwoździe", "DŹ", true},  {"ząb", "Z", true},
        {"SZKA", "SZ", true},     {"AŻ", "Ż", false},        {"ADŹ", "DŹ", false},
        {"ŚLA", "Ś", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HoldsSound(c.word, P(c.phoneme)), c.holds) << c.word << " " << c.phoneme;
}

// The place goes by the group of consonants, not by the single letter. The sz in "pszczoła" comes
// second but belongs to the opening group, so it is at the start and not in the middle; likewise
// the s of "kask", before the last k, is at the end. Between vowels, as in "koza", a sound is in
// the middle.
TEST(WordListsSounds, PlaceInTheWord) {
    EXPECT_TRUE(HoldsSoundAt("szalik", P("SZ"), Place::kStart));
    EXPECT_TRUE(HoldsSoundAt("pszczoła", P("SZ"), Place::kStart));
    EXPECT_FALSE(HoldsSoundAt("pszczoła", P("SZ"), Place::kMiddle));
    EXPECT_TRUE(HoldsSoundAt("kask", P("S"), Place::kEnd));
    EXPECT_FALSE(HoldsSoundAt("kask", P("S"), Place::kMiddle));
    EXPECT_TRUE(HoldsSoundAt("koza", P("Z"), Place::kMiddle));
    EXPECT_TRUE(HoldsSoundAt("pięść", P("Ś"), Place::kEnd));
    EXPECT_TRUE(HoldsSoundAt("kangur", P("R"), Place::kEnd));
    EXPECT_FALSE(HoldsSoundAt("grzyb", P("Ż"), Place::kMiddle));
}

// The match must allow for Polish endings and for a vowel that drops out ("zamek", "zamku"), yet a
// shared beginning is not enough: "dzwon" and "dzwonek" are two words, as are "tata" and "tatuś".
TEST(WordListsSounds, FormsOfOneWord) {
    const std::pair<const char*, const char*> same[] = {
        {"miś", "misia"},         {"liście", "liściu"}, {"Kazio", "Kazia"},      {"zamek", "zamku"},
        {"pędzel", "pędzlem"},    {"dzik", "dzików"},   {"plecak", "plecakiem"}, {"śnieg", "śniegu"},
        {"siekiera", "siekierę"}, {"liść", "liście"},   {"ciastko", "ciastek"}};
    for (const auto& [a, b] : same) EXPECT_TRUE(SameWord(a, b)) << a << " " << b;
    const std::pair<const char*, const char*> different[] = {{"dzbanek", "czajniczek"}, {"dzwon", "dzwonek"},
                                                             {"Kazio", "Józio"},        {"tata", "tatuś"},
                                                             {"miś", "niedźwiedź"},     {"sowa", "puchacz"}};
    for (const auto& [a, b] : different) EXPECT_FALSE(SameWord(a, b)) << a << " " << b;
}

TEST(WordListsFormat, BoardsAndPicturesOfTheProject) {
    WordList l = ParseWordList(
        "phoneme: DZ\n# Boards of the words game name their place.\n[slowa 1 nagłos]\n"
        "dzbanek | dzbanek.svg\n[zdania 1]\nsentence: Ola maluje pędzlem.\n"
        "tile: pędzlem | 🖌️ | word: pędzel\n",
        "dz.txt");
    ASSERT_EQ(l.slowa.size(), 1u);
    EXPECT_EQ(l.slowa[0].words[0].emoji, "dzbanek.svg");
    // The base comes from the "word:" field, which ties the inflected tile to its dictionary form.
    EXPECT_EQ(l.zdania[0].tiles[0].base, "pędzel");
    // A picture file is a bare lower-case name: one with a path is refused, and so is one with
    // capitals.
    EXPECT_TRUE(IsPictureFile("dzbanek.svg"));
    EXPECT_FALSE(IsPictureFile("../dzbanek.svg"));
    EXPECT_FALSE(IsPictureFile("Dzbanek.SVG"));
}

// A header typed as a comment would leave the words below it in the board above: in the first case
// "bryndza" would become a memory card. The number of a words board also fixes its place, so board
// 2 named nagłos is refused with a message that names śródgłos.
TEST(WordListsFormat, CommentsThatReadAsBoardsAreRefused) {
    struct Case {
        std::string text;
        int line;
        std::string says;
    } cases[] = {
        {"phoneme: DZ\n[memo]\ndzwon | 🔔\n# nagłos\nbryndza | 🧀\n", 4, "looks like a section header"},
        {"phoneme: DZ\n[memo]\ndzwon | 🔔\n#  [slowa 2]\n", 4, "looks like a section header"},
        {"phoneme: DZ\n# Wygłos:\n[memo]\ndzwon | 🔔\n", 2, "looks like a section header"},
        {"phoneme: DZ\n[slowa 2 nagłos]\ndzwon | 🔔\n", 2, "śródgłos"},
        {"phoneme: DZ\n[slowa 3 środek]\ndzwon | 🔔\n", 2, "wygłos"},
        {"phoneme: DZ\n[slowa 1]\ndzwon | 🔔 | word:\n", 3, "word:"},
        {"phoneme: DZ\n[slowa 1]\ndzwon | bell.png\n", 3, "not an emoji"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseWordList(c.text, "dz.txt");
            ADD_FAILURE() << "no fault";
        } catch (const WordListError& e) {
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    // A comment that says more than a header is a comment.
    EXPECT_NO_THROW(
        ParseWordList("phoneme: DZ\n# nagłos ma tu tylko sześć słów\n[memo]\ndzwon | 🔔\n", "dz.txt"));
}

}  // namespace
}  // namespace gen
