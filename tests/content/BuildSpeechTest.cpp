// What eSpeak NG says for every spoken text of the default content, read back from its own phoneme output
// (espeak-ng -x), holds none of its known Polish faults; and the rules that put them right, one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <sstream>

#include "GenJobs.h"
#include "GenSpeechRules.h"
#include "GenText.h"
#include "WordListsRules.h"

namespace gen {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

// A token without eSpeak's marks after it ("na_", "ma#").
std::string Bare(std::string t) {
    while (!t.empty() && (t.back() == '_' || t.back() == '#' || t.back() == '!')) t.pop_back();
    return t;
}

// The last phoneme is a voiced obstruent: b d g v z Z, palatal ones with ";", dz dZ dz;.
bool EndsVoiced(std::string t) {
    if (!t.empty() && t.back() == ';') t.pop_back();
    return !t.empty() && std::string("bdgvzZ").find(t.back()) != std::string::npos;
}

bool IsSonorantPhoneme(char c) {
    return std::string("Rrlwmn").find(c) != std::string::npos;
}

// The faults of one text's phonemes, as words a therapist would use.
std::vector<std::string> Faults(const std::string& phonemes) {
    std::vector<std::string> faults;
    const std::vector<std::string> tokens = Split(phonemes);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string t = Bare(tokens[i]);
        if (t == "w") faults.push_back("the preposition w is spoken as \"ł\" [w]");
        if (t.find("En^S;") != std::string::npos || t.find("En^Z;") != std::string::npos)
            faults.push_back("\"" + t + "\": a spurious [ɲ] after ę");
        // A hard z before i and a consonant: "guzik" read [guzik], not [guʑik].
        for (size_t z = t.find('z'); z != std::string::npos; z = t.find('z', z + 1)) {
            size_t at = z + 1;
            if (at < t.size() && t[at] == '\'') ++at;
            if ((z == 0 || t[z - 1] != 'd') && at + 1 < t.size() && t[at] == 'i' &&
                std::string("aeEiOuy;'").find(t[at + 1]) == std::string::npos)
                faults.push_back("\"" + t + "\": a hard z before i");
        }
        if (i + 1 < tokens.size() && tokens[i + 1][0] == 'v' && t.size() > 2 && EndsVoiced(t))
            faults.push_back("\"" + t + "\": its end is voiced before a word with w");
        // A voiced consonant before the last sonorants of a word is voiceless in Polish ("żubr").
        size_t end = t.size();
        while (end > 0 && (IsSonorantPhoneme(t[end - 1]) || t[end - 1] == '^' || t[end - 1] == ';')) --end;
        const bool nextVoiced =
            i + 1 < tokens.size() &&
            std::string("aeEiOuybdgvzZlmnRrjw").find(tokens[i + 1][0]) != std::string::npos;
        if (end < t.size() && end > 1 && EndsVoiced(t.substr(0, end)) && !nextVoiced)
            faults.push_back("\"" + t + "\": voiced before its last R, L or Ł");
    }
    return faults;
}

TEST(SpeechRules, EachKnownFaultIsPutRight) {
    struct Case {
        const char* text;
        const char* input;  // what eSpeak NG is given
    } cases[] = {
        {"w misce", "[[v]] misce"},
        {"w oknie", "[[v]] oknie"},
        {"w kapeluszu", "w kapeluszu"},
        {"w wodzie", "[[v]] wodzie"},
        {"pięć wagonów", "pięć[[_!]] wagonów"},
        {"dziadek widzi dzika.", "dziadek[[_!]] widzi dzika."},
        {"kot w domu", "kot[[_!]] [[v]] domu"},
        {"mama w domu", "mama [[v]] domu"},
        {"kot, w domu", "kot, [[v]] domu"},
        {"żubr", "żupr"},
        {"bóbr i wydra", "bópr i wydra"},
        {"wiatr", "wiatr"},
        {"guźik", "guźik"},
        {"guzik i łazik", "guźik i łaźik"},
        {"wozić", "woźić"},
        {"budzik", "budzik"},
        {"ziemniak", "ziemniak"},
        {"[[dz'vOn]] w misce", "[[dz'vOn]] [[v]] misce"},
    };
    for (const Case& c : cases) EXPECT_EQ(SpeechInput(c.text, nullptr), c.input) << c.text;
    // The nasal ę needs eSpeak's phonemes of the word, put right.
    const Phonemizer fake = [](const std::string& w) { return w == "gęś" ? std::string("g'En^S;") : ""; };
    EXPECT_EQ(SpeechInput("gęś i kot", fake), "[[g'E~S;]] i kot");
    EXPECT_EQ(SpeechInput("gęś", nullptr), "gęś");
}

// Every text the build speaks: words, syllables, sentences, phrases, the games' names and tasks.
std::vector<std::string> SpokenTexts() {
    std::vector<RuleFinding> findings;
    const fs::path words = fs::path(BRUMELKA_SOURCE_CONTENT) / "words";
    const WordLists lists = LoadWordLists(words, "words", findings);
    EXPECT_TRUE(findings.empty());
    std::vector<std::string> texts;
    auto add = [&](const Word& w) { texts.push_back(SpeechText(w.text, w.say)); };
    for (const auto& l : lists.byPhoneme) {
        if (!l) continue;
        for (const WordBoard& b : l->slowa)
            for (const Word& w : b.words) add(w);
        for (const SyllableBoard& b : l->sylaby)
            for (const std::string& s : b.syllables) texts.push_back(SpeechText(s, ""));
        for (const SentenceBoard& b : l->zdania) texts.push_back(SpeechText(b.sentence, b.say));
        for (const PhraseBoard& b : l->zwroty) texts.push_back(SpeechText(b.phrase, b.say));
    }
    const GameTexts games = ParseGameTexts(ReadFile(words / "games.txt"), "games.txt");
    for (const auto& [key, g] : games) {
        texts.push_back(ToLower(g.nazwa));
        texts.push_back(ToLower(g.opis));
    }
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

TEST(SpeechRules, EveryTextOfTheDefaultContentIsSpokenWithoutTheKnownFaults) {
    ASSERT_FALSE(EspeakPhonemes("dom").empty()) << "espeak-ng is needed (scripts/apt-packages.txt)";
    const std::vector<std::string> texts = SpokenTexts();
    ASSERT_GT(texts.size(), 500u);
    const Phonemizer phonemes = [](const std::string& w) { return EspeakPhonemes(w); };
    std::vector<std::future<std::string>> spoken;
    // eSpeak runs as a program: eight at a time.
    const size_t kBatch = 8;
    std::vector<std::string> said(texts.size());
    for (size_t start = 0; start < texts.size(); start += kBatch) {
        spoken.clear();
        for (size_t i = start; i < std::min(texts.size(), start + kBatch); ++i)
            spoken.push_back(std::async(std::launch::async,
                                        [&, i] { return EspeakPhonemes(SpeechInput(texts[i], phonemes)); }));
        for (size_t i = start; i < std::min(texts.size(), start + kBatch); ++i)
            said[i] = spoken[i - start].get();
    }
    int checked = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_FALSE(said[i].empty()) << texts[i];
        for (const std::string& f : Faults(said[i]))
            ADD_FAILURE() << "\"" << texts[i] << "\" [" << said[i] << "]: " << f;
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(texts.size()));
}

// The same reading of eSpeak's output finds each fault in the text as eSpeak reads it unaided.
TEST(SpeechRules, TheCheckSeesEachFaultOfTheUnaidedSynthesizer) {
    ASSERT_FALSE(EspeakPhonemes("dom").empty());
    for (const char* text : {"w misce", "pięć wagonów", "dzidziuś widzi", "dziadek widzi", "mięśnie", "gęś",
                             "żubr", "bóbr", "guzik", "łazik"})
        EXPECT_FALSE(Faults(EspeakPhonemes(text)).empty()) << text << " [" << EspeakPhonemes(text) << "]";
}

}  // namespace
}  // namespace gen
