// The word-list parser and the text helpers the generator names and escapes with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GenText.h"
#include "WordLists.h"

namespace gen {
namespace {

// One text takes the parser through all five kinds of section and the looseness it allows: a
// leading byte-order mark, a comment, CR LF beside LF, an indented line and boards given out of
// order. The checks below tie each of these to what it becomes in the parsed list.
TEST(WordLists, ParsesEverySection) {
    const std::string text =
        "\xEF\xBB\xBF# comment\r\n"
        "phoneme: sz\n"
        "[memo]\n"
        "szafa | 🗄️\n"
        "kasza | -\n"
        "cztery | 4️⃣\n"
        "[slowa 2]\n"
        "mysz | 🐭 | say: mysz\n"
        "[slowa 1]\n"
        "szafa | 🗄️\n"
        "kasza\n"
        "[sylaby 1]\n"
        "SZA SZO,SZU\n"
        "  ASZ\n"
        "[zdania 1]\n"
        "sentence: Szymon ma szalik. | say: szymon ma szalik\n"
        "tile: Szymon | 👦\n"
        "tile: szalik | 🧣\n"
        "[zwroty 1]\n"
        "phrase: mysz i szynka\n"
        "answer: mysz | 🐭\n"
        "answer: szynka | 🍖\n"
        "decoy: szalik | 🧣\n"
        "decoy: kapelusz | say: ka-pe-lusz\n";
    WordList l = ParseWordList(text, "sz.txt");
    // The phoneme is kept as an index and not as text, and the lower-case spelling finds it: "sz"
    // gives 8.
    EXPECT_EQ(l.phoneme, 8);
    ASSERT_TRUE(l.hasMemo);
    ASSERT_EQ(l.memo.size(), 3u);
    EXPECT_EQ(l.memo[0].emoji, "🗄️");
    // A lone "-" says outright that the word has no picture, and is kept as an empty emoji.
    EXPECT_EQ(l.memo[1].emoji, "");
    // Lines count from 1 and the comment counts too: comment 1, phoneme 2, [memo] 3, szafa 4,
    // kasza 5.
    EXPECT_EQ(l.memo[1].line, 5);
    // This emoji starts with an ordinary digit 4, made a keycap by the code points after it. A
    // bare 4 is refused in FaultsNameTheLine.
    EXPECT_EQ(l.memo[2].emoji, "4️⃣");
    // Boards come in board order whatever the file's order.
    ASSERT_EQ(l.slowa.size(), 2u);
    EXPECT_EQ(l.slowa[0].board, 1);
    EXPECT_EQ(l.slowa[0].words[1].text, "kasza");
    EXPECT_EQ(l.slowa[1].words[0].say, "mysz");
    ASSERT_EQ(l.sylaby.size(), 1u);
    // Spaces, commas and line ends all separate syllables, and the indented line carries on the
    // same board.
    EXPECT_EQ(l.sylaby[0].syllables, (std::vector<std::string>{"SZA", "SZO", "SZU", "ASZ"}));
    ASSERT_EQ(l.zdania.size(), 1u);
    EXPECT_EQ(l.zdania[0].sentence, "Szymon ma szalik.");
    EXPECT_EQ(l.zdania[0].say, "szymon ma szalik");
    EXPECT_EQ(l.zdania[0].tiles.size(), 2u);
    ASSERT_EQ(l.zwroty.size(), 1u);
    EXPECT_EQ(l.zwroty[0].answers[1].text, "szynka");
    EXPECT_EQ(l.zwroty[0].decoys[1].emoji, "");
    // A "say:" field is known by its prefix, so it may follow the word directly with the emoji
    // left out.
    EXPECT_EQ(l.zwroty[0].decoys[1].say, "ka-pe-lusz");
}

TEST(WordLists, FaultsNameTheLine) {
    const std::string head = "phoneme: SZ\n";  // line 1
    const std::string phrase = "[zwroty 1]\nphrase: a\nanswer: a\nanswer: b\ndecoy: c\n";
    struct Case {
        std::string text;
        int line;
        std::string says;
    } cases[] = {
        {"[memo]\nszafa\n", 1, "phoneme"},
        {"phoneme: XX\n", 1, "unknown phoneme"},
        {head + "szafa | 🗄️\n", 2, "section"},
        {head + "[slowa]\n", 2, "board number"},
        {head + "[slowa 0]\n", 2, "board number"},
        {head + "[slowa 1x]\n", 2, "board number"},
        {head + "[gry 1]\n", 2, "unknown section"},
        {head + "[slowa 1\n", 2, "]"},
        {head + "[slowa 1]\na | -\n[slowa 1]\nb | -\n", 4, "given twice"},
        {head + "[slowa 1]\n[slowa 2]\nb | -\n", 2, "no words"},
        {head + "[slowa 1]\nszafa | szafa\n", 3, "not an emoji"},
        {head + "[slowa 1]\ncztery | 4\n", 3, "not an emoji"},
        {head + "[slowa 1]\nszafa | 🗄️ | 🐭\n", 3, "unexpected field"},
        {head + "[slowa 1]\n | 🗄️\n", 3, "word is missing"},
        {head + "[slowa 1]\nszafa | 🗄️ | say:\n", 3, "say"},
        {head + "[sylaby 1]\nSZA | SZO\n", 3, "syllables"},
        {head + "[zdania 1]\ntile: a | -\n", 2, "sentence:"},
        {head + "[zdania 1]\nsentence: a\ntile: a\ntile: b\ntile: c\ntile: d\ntile: e\n", 8, "at most four"},
        {head + "[zdania 1]\nsentence: a\nwords: b\n", 4, "expected"},
        {head + phrase, 2, "two \"decoy:\""},
        {head + "[zwroty 1]\nphrase: a\nanswer: a\ndecoy: c\ndecoy: d\n", 2, "exactly two"},
        {head + "[slowa 1]\nszaf\xC3\n", 3, "UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseWordList(c.text, "words/sz.txt");
            // Reached only if the parser took the bad text. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "no fault";
        } catch (const WordListError& e) {
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            // A backward search from position 0 can match only at the start, so the message must
            // open with the path just as it was passed in.
            EXPECT_EQ(std::string(e.what()).rfind("words/sz.txt:", 0), 0u) << e.what();
        }
    }
}

TEST(WordLists, GameTexts) {
    GameTexts g = ParseGameTexts(
        "[memo]\nnazwa: Memo\nopis: Odkrywaj po dwa obrazki.\n[slowa]\nnazwa: Słowa\n"
        "opis: Powtórz.\n",
        "games.txt");
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g["memo"].opis, "Odkrywaj po dwa obrazki.");
    EXPECT_EQ(g["slowa"].nazwa, "Słowa");
    // A game without its opis, a section for an unknown game and a field before any section are
    // all refused with the same exception type.
    EXPECT_THROW(ParseGameTexts("[memo]\nnazwa: Memo\n", "games.txt"), WordListError);
    EXPECT_THROW(ParseGameTexts("[gry]\nnazwa: x\nopis: y\n", "games.txt"), WordListError);
    EXPECT_THROW(ParseGameTexts("nazwa: x\n", "games.txt"), WordListError);
}

TEST(GenText, SlugsAndCase) {
    // Polish letters lose their marks, other characters between kept ones shrink to one
    // underscore, and those at the ends vanish. When nothing is left, the slug falls back to x
    // instead of an empty name.
    const std::pair<const char*, const char*> slugs[] = {
        {"Żółć", "zolc"},
        {"szklanka na wodę", "szklanka_na_wode"},
        {"ĄĆĘŁŃÓŚŹŻ", "acelnoszz"},
        {"  --a--b--  ", "a_b"},
        {"!!!", "x"},
        {"", "x"},
        {"ﬁ😀x", "x"},
    };
    for (const auto& [in, out] : slugs) EXPECT_EQ(Slug(in), out) << in;
    EXPECT_EQ(ToLower("SZAFA Żółw"), "szafa żółw");
    EXPECT_EQ(ToUpper("dź"), "DŹ");
    // A broken byte becomes a replacement character, never a read past the end.
    EXPECT_EQ(DecodeUtf8("a\xE2\x82"), (std::u32string{U'a', U'\uFFFD', U'\uFFFD'}));
}

TEST(GenText, EscapingAndEmojiNames) {
    // Both kinds of quote are escaped, so the result fits an attribute value whichever quote
    // encloses it.
    EXPECT_EQ(XmlEscape("Ala & \"kot\" <b>'"), "Ala &amp; &quot;kot&quot; &lt;b&gt;&apos;");
    // The emoji is U+1F5C4 followed by U+FE0F. Both spellings come back, the one without U+FE0F
    // first; an emoji that has no U+FE0F gives a single name.
    EXPECT_EQ(TwemojiNames("🗄️"), (std::vector<std::string>{"1f5c4", "1f5c4-fe0f"}));
    EXPECT_EQ(TwemojiNames("🐭"), (std::vector<std::string>{"1f42d"}));
    // A sequence that keeps its inner U+FE0F but not the trailing one.
    EXPECT_EQ(TwemojiNames("🏳️‍🌈"),
              (std::vector<std::string>{"1f3f3-200d-1f308", "1f3f3-fe0f-200d-1f308"}));
    // Three bytes fill four characters exactly, two bytes need one "=" of padding and a single
    // byte needs two.
    EXPECT_EQ(Base64("Man"), "TWFu");
    EXPECT_EQ(Base64("Ma"), "TWE=");
    EXPECT_EQ(Base64("M"), "TQ==");
}

}  // namespace
}  // namespace gen
