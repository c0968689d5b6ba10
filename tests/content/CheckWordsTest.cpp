// The check of a source folder: the default word lists pass whole, and a copy with one fault a therapist
// would see gets exactly that fault, named by file and line.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "Check.h"
#include "ContentFixture.h"

namespace brumelka {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = BRUMELKA_SOURCE_CONTENT;

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

// Binary mode keeps the bytes as they are, so a file that Replace writes back differs only by its
// edit. A missing file gives an empty string, not an error: LineOf then finds nothing and Replace
// fails its assertion.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The line number (1-based) of the first line of file that matches.
int LineOf(const fs::path& file, const std::string& pattern) {
    std::istringstream in(Read(file));
    std::string line;
    const std::regex re(pattern);
    for (int n = 1; std::getline(in, line); ++n)
        if (std::regex_search(line, re)) return n;
    return 0;
}

// Swaps the first occurrence only, so from must hold enough context to pick the right section when
// a word stands in several. ASSERT_NE leaves just this function: the test is marked failed, the
// file stays as it was and the caller runs on.
void Replace(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = Read(file);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << file;
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary) << text;
}

// A copy of the default source folder's word lists and pictures.
void CopyWords(const fs::path& root) {
    fs::copy(kSource / "words", root / "words", fs::copy_options::recursive);
}

TEST(CheckWordsTest, DefaultWordListsHaveNoFaultNorWarning) {
    const auto report = content::CheckContent(kSource);
    EXPECT_TRUE(report.messages.empty()) << Joined(report.Faults()) << Joined(report.Warnings());
    ASSERT_EQ(report.counts.size(), 13u);
}

// One row of the breakage table. breakIt gets the words folder of a temporary copy and may edit a
// different file from the one the fault names. atLine is a regular expression, so a literal | is
// escaped, while says is matched as plain text.
struct WordsBreakage {
    const char* name;
    std::function<void(const fs::path& words)> breakIt;
    const char* file;    // the file the fault names
    const char* atLine;  // a pattern of the line it names, searched in the broken copy
    const char* says;    // part of the message
};

class CheckWordsBreakageTest : public ::testing::TestWithParam<WordsBreakage> {};

TEST_P(CheckWordsBreakageTest, ReportsOneFaultAtItsLine) {
    test::TempDir dir;
    CopyWords(dir.path());
    const fs::path words = dir.path() / "words";
    GetParam().breakIt(words);
    const auto report = content::CheckContent(dir.path());
    const auto faults = report.Faults();
    // Exactly one, so a new row has to break one rule and leave the others satisfied. It also
    // makes faults[0] below valid.
    ASSERT_EQ(faults.size(), 1u) << Joined(faults);
    EXPECT_TRUE(report.Warnings().empty()) << Joined(report.Warnings());
    // Looked up after the edit, since added or removed lines shift the numbers below them. A
    // pattern that matches nothing gives 0 and stops the test at the next line.
    const int line = LineOf(words / GetParam().file, GetParam().atLine);
    ASSERT_GT(line, 0);
    const std::string where = std::string("words/") + GetParam().file + ":" + std::to_string(line) + ": ";
    EXPECT_EQ(faults[0].rfind(where, 0), 0u) << faults[0] << "\nexpected it at " << where;
    EXPECT_NE(faults[0].find(GetParam().says), std::string::npos) << faults[0];
}

const WordsBreakage kWordsBreakages[] = {
    {"teapot_for_two_words",
     [](const fs::path& w) { Replace(w / "dz.txt", "dzbanek | dzbanek.svg", "dzbanek | 🫖"); }, "cz.txt",
     "^czajniczek \\| 🫖", "stands for \"czajniczek\" here and for \"dzbanek\" at words/dz.txt:"},
    {"text_card_in_memo", [](const fs::path& w) { Replace(w / "s.txt", "sowa | 🦉\n", "sowa | -\n"); },
     "s.txt", "^sowa \\| -", "has no picture"},
    {"three_memo_pictures",
     [](const fs::path& w) {
         // Takes five words out and leaves three with pictures. The fault is about the whole list,
         // so it is expected at the [memo] header and not at a word.
         Replace(w / "dz.txt",
                 "pędzel | 🖌️\npieniądze | 💵\nrodzynki | rodzynki.svg\nprzędza | 🧶\njedzenie | "
                 "🍲\n",
                 "");
     },
     "dz.txt", "^\\[memo\\]", "has 3 pictures"},
    {"comment_that_reads_as_a_board",
     [](const fs::path& w) {
         Replace(w / "dz.txt", "\n[slowa 1 nagłos]\n", "\n# nagłos\n[slowa 1 nagłos]\n");
     },
     "dz.txt", "^# nagłos", "looks like a section header"},
    {"word_without_its_sound",
     [](const fs::path& w) { Replace(w / "z.txt", "\nwózek | 🛒\n", "\nwózku | 🛒\n"); }, "z.txt",
     "^wózku", "does not hold Z as it is spoken"},
    {"tile_without_the_sound",
     [](const fs::path& w) {
         // The line after the insertion point is part of the search text, so the tile lands where
         // these two tiles follow each other.
         Replace(w / "dz.txt", "tile: pieniądze | 💵\ntile: rodzynki",
                 "tile: Tata | 👨\ntile: pieniądze | 💵\ntile: rodzynki");
     },
     "dz.txt", "tile: Tata", "does not hold DZ"},
    {"names_on_faces_in_memo",
     [](const fs::path& w) { Replace(w / "s.txt", "sowa | 🦉\n", "Stefan | 🧔🏻\n"); }, "s.txt",
     "^Stefan", "a name on a generic face"},
    {"look_alike_cards",
     [](const fs::path& w) {
         Replace(w / "dz.txt", "przędza | 🧶\njedzenie", "dzwonek | 🛎️\njedzenie");
     },
     "dz.txt", "^dzwonek \\| 🛎️", "look alike"},
    {"look_alike_pieces_of_a_phrase",
     [](const fs::path& w) {
         // Phrase and answer change together so that they still agree. The fault is expected at
         // the untouched ciuchci answer, which now stands beside another train.
         Replace(w / "ci.txt", "phrase: babcia w ciuchci\nanswer: babcia | 👵",
                 "phrase: pociąg przy ciuchci\nanswer: pociąg | 🚆");
     },
     "ci.txt", "^answer: ciuchci", "look alike"},
    {"seven_syllables",
     [](const fs::path& w) { Replace(w / "s.txt", "SA SO SU SE SY", "SA SO SU SE SY SĄ SĘ"); }, "s.txt",
     "^\\[sylaby 1\\]", "7 syllables"},
    {"sound_voiced_across_words",
     [](const fs::path& w) {
         // The ś of "Miś" comes before a voiceless t in the original sentence and before a voiced
         // g in this one.
         Replace(w / "si.txt", "sentence: Miś to śpioch, ciągle śpi.",
                 "sentence: Miś gra, to śpioch, ciągle śpi.");
     },
     "si.txt", "^sentence: Miś gra", "voiced before \"gra\" in connected speech"},
    {"r_after_a_consonant",
     [](const fs::path& w) {
         Replace(w / "r.txt", "kangur | 🦘\nszczur", "kangur | 🦘\nbóbr | 🦫\nszczur");
     },
     "r.txt", "^bóbr", "ends in a consonant and R"},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, CheckWordsBreakageTest, ::testing::ValuesIn(kWordsBreakages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brumelka
