/*
 * Reads one word list per phoneme from disk and checks the loaded lists, turning what goes wrong
 * into findings instead of stopping at the first. LoadWordLists fills a slot of WordLists only
 * with a list that parses and names the phoneme its file stands for; CheckWordLists then runs a
 * Rules object over the filled slots. For each list, Rules checks the games one after another and
 * then passes their words through Picture, whose table spans the lists, so a picture in one file
 * can clash with a word in another. The findings gather in one vector that is sorted by file and
 * line at the end.
 */
#include "WordListsRules.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "GenText.h"
#include "WordListsSounds.h"

namespace gen {

namespace fs = std::filesystem;

namespace {

// Emoji of a person with no other sign: on a memory card only the caption would say who it is.
const char* const kPersonEmoji[] = {"👶", "🧒", "👦", "👧", "🧑", "👱", "👨", "👩", "🧓", "👴", "👵", "🧔"};

// Pictures a child names alike: two of one group on one memory board cannot be told apart.
const std::vector<std::vector<std::string>> kLookAlike = {{"👦", "🧒"},
                                                          {"👧", "👩"},
                                                          {"🔔", "🛎️"},
                                                          {"🍪", "🍰", "🧁"},
                                                          {"🐷", "🐖", "🐽"},
                                                          {"🍂", "🍁", "🍃"},
                                                          {"🐴", "🐎"},
                                                          {"🐮", "🐄"},
                                                          {"🐶", "🐕"},
                                                          {"🐱", "🐈"},
                                                          {"🐭", "🐁"},
                                                          {"🐰", "🐇"},
                                                          {"🐯", "🐅"},
                                                          {"🐵", "🐒"},
                                                          {"🐲", "🐉"},
                                                          {"🌨️", "❄️"},
                                                          {"🌧️", "🌦️"},
                                                          {"🫖", "☕"},
                                                          {"🚗", "🚙"},
                                                          {"🎂", "🍰"},
                                                          {"🥄", "🍴"},
                                                          {"👨", "🧔"},
                                                          {"🚂", "🚆", "🚃"},
                                                          {"🧑‍🤝‍🧑", "👫", "👬", "👭"}};

// The base code points without U+FE0F and skin tones, so that 👦🏽 is a 👦.
std::string Bare(const std::string& emoji) {
    // The zero-width joiner is kept, so a joined emoji stays a longer string than the person it
    // begins with and does not compare equal to it.
    std::u32string out;
    for (char32_t c : DecodeUtf8(emoji))
        if (c != 0xFE0F && !(c >= 0x1F3FB && c <= 0x1F3FF)) out += c;
    return EncodeUtf8(out);
}

// The whole bare string must match: a skin tone changes nothing, but a person joined to a further
// sign is no longer a generic face.
bool IsPerson(const std::string& emoji) {
    const std::string b = Bare(emoji);
    return std::any_of(std::begin(kPersonEmoji), std::end(kPersonEmoji),
                       [&](const char* p) { return b == p; });
}

// Index in kLookAlike of the first group that holds the emoji, or -1 for none, which is also the
// answer for an empty emoji. Both sides go through Bare because some table entries carry U+FE0F.
int LookAlikeGroup(const std::string& emoji) {
    const std::string b = Bare(emoji);
    for (size_t g = 0; g < kLookAlike.size(); ++g)
        for (const std::string& e : kLookAlike[g])
            if (Bare(e) == b) return static_cast<int>(g);
    return -1;
}

// Compares the first code point with its own lower-case form, so a text that starts with a digit
// or another sign without case is not upper, and neither is an empty one.
bool StartsUpper(const std::string& text) {
    std::u32string t = DecodeUtf8(text);
    return !t.empty() && ToLower(EncodeUtf8(t.substr(0, 1))) != EncodeUtf8(t.substr(0, 1));
}

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

// A consonant letter before a final R ("bóbr", "wiatr"): the R is then spoken voiceless.
bool EndsInConsonantR(const std::string& word) {
    std::u32string w = DecodeUtf8(ToLower(word));
    if (w.size() < 2 || w.back() != U'r') return false;
    // "bóbr" has b before the r and gives true; "rower" has e there and gives false.
    return std::u32string_view(U"aąeęioóuy").find(w[w.size() - 2]) == std::u32string_view::npos;
}

// State of one run over the lists. The lists are held by reference and must outlive the object;
// pictures_ and conflicts_ carry over from list to list, which is what makes the
// one-picture-one-word rule work across files.
class Rules {
  public:
    explicit Rules(const WordLists& lists) : lists_(lists) {}

    // Lists are visited in phoneme order, so that order, not the file name, decides which use of a
    // picture counts as the first. The sort is stable: findings on the same line stay in the order
    // the rules raised them. Empty slots are skipped, as LoadWordLists has already reported them.
    std::vector<RuleFinding> Run() {
        for (int p = 0; p < kPhonemeCount; ++p)
            if (lists_.byPhoneme[p]) List(*lists_.byPhoneme[p]);
        std::stable_sort(out_.begin(), out_.end(), [](const RuleFinding& a, const RuleFinding& b) {
            return a.file != b.file ? a.file < b.file : a.line < b.line;
        });
        return out_;
    }

  private:
    void Fault(const std::string& file, int line, const std::string& text) {
        out_.push_back({false, file, line, text});
    }
    void Warn(const std::string& file, int line, const std::string& text) {
        out_.push_back({true, file, line, text});
    }

    std::string Letters(int p) const { return kPhonemeLetters[p]; }

    // One picture, one word: the first use of a picture names the word every later use must be a form of.
    void Picture(const WordList& list, const Word& w) {
        // A word without a picture has nothing to compare; NeedsPicture reports it while the games
        // are checked.
        if (w.emoji.empty()) return;
        if (IsPictureFile(w.emoji)) {
            // With an error_code the check does not throw on a path it cannot examine; that path
            // then counts as a missing picture. The word goes on to the checks below either way.
            std::error_code ec;
            if (!fs::is_regular_file(lists_.pictures / w.emoji, ec))
                Fault(list.file, w.line, "no picture " + (lists_.pictures / w.emoji).string());
        }
        // A picture file is known by its name and an emoji by its bare form, so 👦 and 👦🏽 share one
        // entry and must mean the same word.
        const std::string key = IsPictureFile(w.emoji) ? w.emoji : Bare(w.emoji);
        const std::string base = w.base.empty() ? w.text : w.base;
        // emplace leaves an existing entry alone, so the first use stays the reference that later
        // ones are measured against, even after a conflict.
        auto [it, fresh] = pictures_.emplace(key, Use{base, list.file, w.line});
        if (fresh) return;
        const Use& first = it->second;
        // Forms of one word pass: with "kot" stored, "kota" is accepted because SameWord strips
        // its ending.
        if (SameWord(first.word, base)) return;
        // One finding for each other word a picture is given to, at its first line.
        if (!conflicts_.insert(key + '\x1f' + ToLower(base)).second) return;
        Fault(
            list.file, w.line,
            w.emoji + " stands for " + Quote(base) + " here and for " + Quote(first.word) + " at " +
                first.file + ":" + std::to_string(first.line) +
                ": a child names the picture, not the caption, so each picture is one word (another picture, "
                "or \"| word: " +
                first.word + "\" when this is a form of it)");
    }

    // Accepts the sound anywhere in the word. The words boards need it in a certain place and use
    // HoldsSoundAt instead.
    void Holds(const WordList& list, const Word& w, const std::string& what) {
        if (!HoldsSound(w.text, list.phoneme))
            Fault(
                list.file, w.line,
                what + " " + Quote(w.text) + " does not hold " + Letters(list.phoneme) + " as it is spoken");
    }

    void NeedsPicture(const WordList& list, const Word& w, const std::string& what) {
        if (w.emoji.empty())
            Fault(list.file, w.line,
                  what + " " + Quote(w.text) + " has no picture: a child of 4-7 cannot read a text card");
    }

    // Checks the memory cards of one list. A missing [memo] ends the check at once, since the
    // count below would only report the same lack again.
    void Memo(const WordList& list) {
        if (!list.hasMemo) {
            Fault(list.file, list.phonemeLine, "no [memo]");
            return;
        }
        // Maps the picture key to the line where it first appeared; its size is also the number of
        // different pictures counted against the smallest board.
        std::map<std::string, int> seen;
        // Maps a look-alike group to the first card from it. The pointers lead into list.memo,
        // which does not change during the check.
        std::map<int, const Word*> groups;
        const int memoLine = list.memoLine;
        for (const Word& w : list.memo) {
            NeedsPicture(list, w, "memory card");
            Holds(list, w, "memory word");
            // NeedsPicture has reported the empty card above. Letting it through would enter an
            // empty key in seen and count as a picture.
            if (w.emoji.empty()) continue;
            const std::string key = IsPictureFile(w.emoji) ? w.emoji : Bare(w.emoji);
            if (auto [it, fresh] = seen.emplace(key, w.line); !fresh) {
                Fault(
                    list.file, w.line,
                    w.emoji + " is on the memory board twice (also line " + std::to_string(it->second) + ")");
                // A repeated picture belongs to the same look-alike group as its first use, so
                // going on would report the one mistake twice.
                continue;
            }
            // A capital first letter is taken as the mark of a name: "Ala" on 👧 is a fault, "lala"
            // on 👧 is not.
            if (IsPerson(w.emoji) && StartsUpper(w.text))
                Fault(list.file, w.line,
                      Quote(w.text) + " is a name on a generic face: the child cannot tell who it is");
            const int g = LookAlikeGroup(w.emoji);
            if (g >= 0) {
                // The group keeps its first card, so a third look-alike is reported against the
                // first and not against the second.
                if (auto it = groups.find(g); it != groups.end())
                    Fault(list.file, w.line,
                          w.emoji + " " + Quote(w.text) + " and " + it->second->emoji + " " +
                              Quote(it->second->text) + " (line " + std::to_string(it->second->line) +
                              ") look alike: a child cannot tell the two cards apart");
                else
                    groups[g] = &w;
            }
        }
        // Counts different pictures, not lines: five cards of which one has no picture and two
        // share one leave 3, which is below the 4 needed.
        if (static_cast<int>(seen.size()) < kMemoPairsNeeded)
            Fault(list.file, memoLine,
                  "[memo] has " + std::to_string(seen.size()) +
                      (seen.size() == 1 ? " picture" : " pictures") +
                      "; the smallest board (8 cards) needs " + std::to_string(kMemoPairsNeeded) +
                      " different ones");
    }

    // Checks the words boards of one list: how many there are, how many words each holds, and
    // where in each word the sound stands.
    void Words(const WordList& list) {
        if (list.slowa.empty()) Fault(list.file, list.phonemeLine, "no [slowa N] board");
        // The finding points to the first board over the limit. Boards are indexed from 0, so
        // slowa[kMaxWordBoards] is that board, and the size test just made guarantees it exists.
        if (static_cast<int>(list.slowa.size()) > kMaxWordBoards)
            Fault(list.file, list.slowa[kMaxWordBoards].line,
                  "more than " + std::to_string(kMaxWordBoards) + " words boards");
        // Lives outside the board loop so that a word is compared with the words of earlier boards
        // too.
        std::map<std::string, int> onBoard;
        for (const WordBoard& b : list.slowa) {
            if (static_cast<int>(b.words.size()) > kMaxBoardWords)
                Fault(list.file, b.line,
                      std::to_string(b.words.size()) + " words, the board shows at most " +
                          std::to_string(kMaxBoardWords));
            // The board's number decides whether its words need the sound at the start, in the
            // middle or at the end.
            const Place place = PlaceOfBoard(b.board);
            for (const Word& w : b.words) {
                NeedsPicture(list, w, "word");
                if (!HoldsSoundAt(w.text, list.phoneme, place))
                    Fault(list.file, w.line,
                          "word " + Quote(w.text) + " does not hold " + Letters(list.phoneme) + " in the " +
                              PlaceName(place) + " of board " + std::to_string(b.board) + " as it is spoken");
                // R is the last phoneme. HoldsSoundAt accepts "wiatr" for the end, because an r is
                // read as R whatever its voice, so the voiceless case needs this test of its own.
                if (list.phoneme == kPhonemeCount - 1 && place == Place::kEnd && EndsInConsonantR(w.text))
                    Fault(list.file, w.line,
                          Quote(w.text) +
                              " ends in a consonant and R, spoken voiceless: use a word ending in a vowel "
                              "and R");
                // Lower case, so that a word written once with a capital and once without counts
                // as the same word.
                const std::string k = ToLower(w.text);
                if (auto [it, fresh] = onBoard.emplace(k, w.line); !fresh)
                    Fault(list.file, w.line,
                          Quote(w.text) + " is on two words boards (also line " + std::to_string(it->second) +
                              ")");
            }
        }
    }

    void Syllables(const WordList& list) {
        if (list.sylaby.empty()) Fault(list.file, list.phonemeLine, "no [sylaby N] board");
        // Syllables are plain strings without a line of their own, so a fault in one is placed on
        // the line after the board's.
        for (const SyllableBoard& b : list.sylaby) {
            if (static_cast<int>(b.syllables.size()) > kMaxSyllables)
                Fault(list.file, b.line,
                      std::to_string(b.syllables.size()) + " syllables, the screen has " +
                          std::to_string(kMaxSyllables) + " buttons");
            for (const std::string& s : b.syllables)
                if (!HoldsSound(s, list.phoneme))
                    Fault(list.file, b.line + 1,
                          "syllable " + s + " does not hold " + Letters(list.phoneme) + " as it is spoken");
        }
    }

    // The parts' texts among the words of text, in their order.
    static bool InOrder(const std::string& text, const std::vector<Word>& parts) {
        // Whole words are compared in lower case: the tile "kot" is not found in a sentence that
        // only has "kota".
        std::vector<std::string> words = WordsOf(ToLower(text));
        // Only moves forward, which is what enforces the order. In "Kasia ma kota" the tile
        // "Kasia" leaves it at 1 and "kota" is found at 2; with the tiles swapped, "kota" leaves
        // it at 3 and "Kasia" is not found.
        size_t at = 0;
        for (const Word& w : parts) {
            std::vector<std::string> part = WordsOf(ToLower(w.text));
            bool found = false;
            for (; !found && at + part.size() <= words.size(); ++at)
                found = std::equal(part.begin(), part.end(), words.begin() + static_cast<long>(at));
            // The loop has already stepped one past the start of the match, so only the rest of a
            // part of several words is left to skip. The next part then cannot reuse those words.
            if (found) at += part.size() - 1;
            if (!found) return false;
        }
        return true;
    }

    // Across a word boundary a voiceless sound takes the voice of the obstruent that begins the next word
    // ("gęś zostawia" says Ź, "zając grzeje" DZ); W does not voice what stands before it. A text whose
    // practised sound is lost so practises another one (one gained, as in "dziewięć dzików", is no harm).
    void ConnectedSpeech(const WordList& list, const std::string& text, int line) {
        // How many times the practised sound is heard in one word, with the voicing rules applied.
        auto count = [&](const std::string& word) {
            int n = 0;
            for (const SoundAt& s : SoundsOfWord(word)) n += s.phoneme == list.phoneme;
            return n;
        };
        const std::vector<std::string> words = WordsOf(text);
        // Looks at neighbouring pairs. The last word has none after it and keeps the voiceless end
        // that SoundsOfWord gives it; writing the bound as i + 1 also keeps an empty text from
        // wrapping below zero.
        for (size_t i = 0; i + 1 < words.size(); ++i) {
            const std::string next = ToLower(words[i + 1]);
            // In the list for C, "zając" alone has one C, but "zającba" has none, since the b
            // voices the c into DZ: 0 < 1 is a fault. A word that ends in a vowel gives the same
            // count both ways.
            bool voices = false;
            for (const char* start : {"b", "d", "g", "z", "ź", "ż", "rz"})
                voices = voices || next.rfind(start, 0) == 0;
            // "ba" stands for the voiced start without joining letters into another sound (s + z is not SZ).
            if (voices && count(ToLower(words[i]) + "ba") < count(ToLower(words[i])))
                Fault(list.file, line,
                      Quote(words[i] + " " + words[i + 1]) + ": the " + kPhonemeLetters[list.phoneme] +
                          " of " + Quote(words[i]) + " is voiced before " + Quote(words[i + 1]) +
                          " in connected speech");
        }
    }

    void Sentences(const WordList& list) {
        // Too few sentences is only a warning. It points to the last board, where more would be
        // added, or to the phoneme's line when there is no board.
        if (static_cast<int>(list.zdania.size()) < kSentencesWanted)
            Warn(list.file, list.zdania.empty() ? list.phonemeLine : list.zdania.back().line,
                 std::to_string(list.zdania.size()) + " sentences, at least " +
                     std::to_string(kSentencesWanted) + " wanted");
        for (const SentenceBoard& b : list.zdania) {
            if (b.tiles.size() < 2)
                Fault(
                    list.file, b.line,
                    "a sentence board shows 2 to 4 picture tiles, words of the sentence that hold its sound");
            if (!InOrder(b.sentence, b.tiles))
                Fault(list.file, b.line + 1, "the tiles are not words of the sentence, in its order");
            // Judged on the spoken text where there is one, while the tiles are matched with the
            // written sentence above.
            ConnectedSpeech(list, b.say.empty() ? b.sentence : b.say, b.line + 1);
            for (const Word& w : b.tiles) {
                NeedsPicture(list, w, "tile");
                Holds(list, w, "tile");
            }
        }
    }

    // Checks the phrase boards of one list. Answers must be words of the phrase; decoys need only
    // a picture and the sound, and a picture that differs from the others on the board.
    void Phrases(const WordList& list) {
        if (static_cast<int>(list.zwroty.size()) < kPhrasesWanted)
            Warn(list.file, list.zwroty.empty() ? list.phonemeLine : list.zwroty.back().line,
                 std::to_string(list.zwroty.size()) + " phrases, at least " + std::to_string(kPhrasesWanted) +
                     " wanted");
        for (const PhraseBoard& b : list.zwroty) {
            if (!InOrder(b.phrase, b.answers))
                Fault(list.file, b.line + 1, "the answers are not words of the phrase, in its order");
            ConnectedSpeech(list, b.say.empty() ? b.phrase : b.say, b.line + 1);
            // Pictures of the answers, compared as written. An empty one may get in, but the decoy
            // test below ignores empty pictures.
            std::set<std::string> pictures;
            for (const Word& w : b.answers) {
                NeedsPicture(list, w, "answer");
                Holds(list, w, "answer");
                pictures.insert(w.emoji);
            }
            // The four pieces of a board come from the answers and decoys: no two of them may look alike.
            std::map<int, const Word*> groups;
            // Answers go first, so a decoy that looks like an answer is the one reported.
            for (const std::vector<Word>* part : {&b.answers, &b.decoys})
                for (const Word& w : *part) {
                    // A word without a picture gets -1 here and is left to NeedsPicture.
                    const int g = LookAlikeGroup(w.emoji);
                    if (g < 0) continue;
                    if (auto it = groups.find(g); it != groups.end())
                        Fault(list.file, w.line,
                              w.emoji + " " + Quote(w.text) + " and " + it->second->emoji + " " +
                                  Quote(it->second->text) + " (line " + std::to_string(it->second->line) +
                                  ") look alike: a child cannot tell the two pieces apart");
                    else
                        groups[g] = &w;
                }
            // Started afresh for each board: a decoy may appear again on another board.
            std::set<std::string> decoys;
            for (const Word& w : b.decoys) {
                NeedsPicture(list, w, "decoy");
                Holds(list, w, "decoy");
                if (!w.emoji.empty() && pictures.count(w.emoji))
                    Fault(list.file, w.line, "decoy " + Quote(w.text) + " shows an answer's picture");
                if (!w.emoji.empty() && !decoys.insert(w.emoji).second)
                    Fault(list.file, w.line,
                          "decoy " + Quote(w.text) + " shows the picture of another decoy");
            }
        }
    }

    // Picture runs in a second pass over the list, memory cards first, so within a list the
    // caption on the memory card is the word the boards have to agree with. Decoys take part as
    // well, because the child names them too.
    void List(const WordList& list) {
        Memo(list);
        Words(list);
        Syllables(list);
        Sentences(list);
        Phrases(list);
        for (const Word& w : list.memo) Picture(list, w);
        for (const WordBoard& b : list.slowa)
            for (const Word& w : b.words) Picture(list, w);
        for (const SentenceBoard& b : list.zdania)
            for (const Word& w : b.tiles) Picture(list, w);
        for (const PhraseBoard& b : list.zwroty) {
            for (const Word& w : b.answers) Picture(list, w);
            for (const Word& w : b.decoys) Picture(list, w);
        }
    }

    // First use of a picture: the base word it stands for and the place to quote in a conflict.
    struct Use {
        std::string word;
        std::string file;
        int line;
    };

    const WordLists& lists_;
    std::map<std::string, Use> pictures_;
    // Holds the picture key and the lower-case word joined by a control character, so that two
    // different pairs do not run together into one string.
    std::set<std::string> conflicts_;
    std::vector<RuleFinding> out_;
};

// Binary mode passes the bytes on unchanged. A file that cannot be opened yields an empty text,
// which is then left to the parser.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// Goes on after a bad list, so one call reports the trouble in each file. New findings are added
// after those the caller already has.
WordLists LoadWordLists(const fs::path& wordsDir, const std::string& shownAs,
                        std::vector<RuleFinding>& findings) {
    WordLists lists;
    lists.pictures = wordsDir / "pictures";
    for (int p = 0; p < kPhonemeCount; ++p) {
        const fs::path file = wordsDir / (std::string(kPhonemeKeys[p]) + ".txt");
        // The name used in findings is built from shownAs, so messages do not depend on where
        // wordsDir lies.
        const std::string name = shownAs + "/" + kPhonemeKeys[p] + ".txt";
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            findings.push_back({false, name, 0, std::string("no word list for ") + kPhonemeLetters[p]});
            continue;
        }
        try {
            WordList list = ParseWordList(Read(file), name);
            // Indexing by phoneme relies on this test: past it, a filled slot p holds a list whose
            // phoneme is p. A list for another phoneme is dropped and its slot stays empty.
            if (list.phoneme != p) {
                findings.push_back({false, name, list.phonemeLine,
                                    std::string("this list is for ") + kPhonemeLetters[p] + ", not " +
                                        kPhonemeLetters[list.phoneme]});
                continue;
            }
            lists.byPhoneme[p] = std::move(list);
        } catch (const WordListError& e) {
            // RuleFinding::Message puts file and line in front of the text itself. If what()
            // already begins with them they are cut off here, so "words/s.txt:12: bad field" is
            // kept as "bad field".
            const std::string what = e.what();
            const std::string prefix = e.file() + ":" + std::to_string(e.line()) + ": ";
            findings.push_back(
                {false, e.file(), e.line(), what.rfind(prefix, 0) == 0 ? what.substr(prefix.size()) : what});
        }
    }
    return lists;
}

// Each call starts with a fresh Rules, so repeated calls do not influence each other. Findings
// from LoadWordLists are not included; the caller has those already.
std::vector<RuleFinding> CheckWordLists(const WordLists& lists) {
    return Rules(lists).Run();
}

}  // namespace gen
