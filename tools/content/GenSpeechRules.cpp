#include "GenSpeechRules.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "GenText.h"

namespace gen {

namespace {

bool IsLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || std::u32string_view(U"ąćęłńóśźż").find(c) != std::u32string_view::npos;
}

bool IsVowel(char32_t c) {
    return std::u32string_view(U"aąeęioóuy").find(c) != std::u32string_view::npos;
}

bool IsSonorant(char32_t c) {
    return std::u32string_view(U"lłmnńrj").find(c) != std::u32string_view::npos;
}

bool IsObstruent(char32_t c) {
    return std::u32string_view(U"bcćdfghkpsśtwzźż").find(c) != std::u32string_view::npos;
}

// "zi" before a consonant is soft (guzik, łazik, wozić), where eSpeak reads a hard z: it is written "źi".
// After d it is the DŹ of "budzik", which eSpeak reads right.
std::u32string SoftZiBeforeConsonant(std::u32string w) {
    for (size_t i = 0; i + 2 < w.size(); ++i)
        if (w[i] == U'z' && w[i + 1] == U'i' && IsLetter(w[i + 2]) && !IsVowel(w[i + 2]) &&
            (i == 0 || (w[i - 1] != U'd' && w[i - 1] != U'r')))
            w[i] = U'ź';
    return w;
}

// The first sound of a word is voiced: a vowel, a sonorant (not "rz"), or a voiced consonant (not "ch",
// "cz", "sz").
bool StartsVoiced(const std::u32string& w) {
    if (w.empty()) return false;
    const char32_t c = w[0], d = w.size() > 1 ? w[1] : U'\0';
    if (IsVowel(c)) return true;
    if (c == U'r') return d != U'z';
    if (IsSonorant(c)) return true;
    if (c == U'c' || c == U's') return false;  // c, ch, cz, s, sz
    return std::u32string_view(U"bdgwzźż").find(c) != std::u32string_view::npos;
}

struct Token {
    std::u32string text;
    bool word = false;      // letters
    bool phonemes = false;  // "[[...]]" as the author wrote it
    std::u32string after;   // what the rules add right after it
};

std::vector<Token> Tokens(const std::u32string& t) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < t.size()) {
        Token k;
        if (t.compare(i, 2, U"[[") == 0) {
            size_t end = t.find(U"]]", i + 2);
            end = end == std::u32string::npos ? t.size() : end + 2;
            k.text = t.substr(i, end - i);
            k.phonemes = true;
            i = end;
        } else if (IsLetter(t[i])) {
            size_t end = i;
            while (end < t.size() && IsLetter(t[end])) ++end;
            k.text = t.substr(i, end - i);
            k.word = true;
            i = end;
        } else {
            size_t end = i;
            while (end < t.size() && !IsLetter(t[end]) && t.compare(end, 2, U"[[") != 0) ++end;
            k.text = t.substr(i, end - i);
            i = end;
        }
        out.push_back(std::move(k));
    }
    return out;
}

// The word after token i when only spaces stand between them (a comma or a full stop ends eSpeak's clause,
// and nothing carries over it).
const Token* NextWord(const std::vector<Token>& tokens, size_t i) {
    size_t j = i + 1;
    if (j < tokens.size() && !tokens[j].word && !tokens[j].phonemes) {
        for (char32_t c : tokens[j].text)
            if (c != U' ' && c != U'\t') return nullptr;
        ++j;
    }
    return j < tokens.size() && tokens[j].word ? &tokens[j] : nullptr;
}

// "żubr" -> "żupr": the voiced consonants before a last r, l or ł, spelt voiceless.
std::u32string DevoiceBeforeLastSonorant(const std::u32string& w) {
    size_t end = w.size();
    while (end > 0 && IsSonorant(w[end - 1]) && w[end - 1] != U'j') --end;
    if (end == w.size() || end == 0 || !IsObstruent(w[end - 1])) return w;
    size_t start = end;
    while (start > 0 && IsObstruent(w[start - 1])) --start;
    if (start == 0) return w;  // no vowel before: not a word ending
    std::u32string cluster = w.substr(start, end - start), out;
    for (size_t k = 0; k < cluster.size(); ++k) {
        const char32_t c = cluster[k], d = k + 1 < cluster.size() ? cluster[k + 1] : U'\0';
        if (c == U'd' && d == U'z')
            out += U'c', ++k;  // dz
        else if (c == U'd' && d == U'ż')
            out += U"cz", ++k;  // dż
        else if (c == U'd' && d == U'ź')
            out += U'ć', ++k;  // dź
        else if (c == U'b')
            out += U'p';
        else if (c == U'd')
            out += U't';
        else if (c == U'g')
            out += U'k';
        else if (c == U'w')
            out += U'f';
        else if (c == U'z')
            out += U's';
        else if (c == U'ż')
            out += U"sz";
        else if (c == U'ź')
            out += U'ś';
        else
            out += c;
    }
    return w.substr(0, start) + out + w.substr(end);
}

// ę before ś or ź (also spelt si, zi).
bool NasalBeforeSoftFricative(const std::u32string& w) {
    for (size_t k = 0; k + 1 < w.size(); ++k) {
        if (w[k] != U'ę') continue;
        const char32_t d = w[k + 1], e = k + 2 < w.size() ? w[k + 2] : U'\0';
        if (d == U'ś' || d == U'ź' || ((d == U's' || d == U'z') && e == U'i')) return true;
    }
    return false;
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

}  // namespace

std::string SpeechText(const std::string& text, const std::string& say) {
    const std::string& s = say.empty() ? text : say;
    return s.find("[[") != std::string::npos ? s : ToLower(s);
}

std::string SpeechInput(std::string_view text, const Phonemizer& phonemes) {
    std::vector<Token> tokens = Tokens(DecodeUtf8(text));
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (!t.word) continue;
        const Token* next = NextWord(tokens, i);
        const std::u32string spelt = t.text;
        const bool preposition = t.text == U"w" || t.text == U"z";
        if (t.text == U"w" && next && StartsVoiced(next->text)) {
            t.text = U"[[v]]";
            t.word = false;
            t.phonemes = true;
        } else if (NasalBeforeSoftFricative(t.text) && phonemes) {
            std::string ph = phonemes(EncodeUtf8(t.text));
            std::string fixed = ReplaceAll(ReplaceAll(ph, "En^S;", "E~S;"), "En^Z;", "E~Z;");
            if (!ph.empty() && fixed != ph && fixed.find(' ') == std::string::npos) {
                t.text = DecodeUtf8("[[" + fixed + "]]");
                t.phonemes = true;
            }
        } else {
            t.text = SoftZiBeforeConsonant(DevoiceBeforeLastSonorant(t.text));
        }
        // A short pause keeps eSpeak from voicing the end of the word before a "w".
        if (!preposition && next && next->text[0] == U'w' && IsObstruent(spelt.back())) t.after = U"[[_!]]";
    }
    std::u32string out;
    for (const Token& t : tokens) out += t.text + t.after;
    return EncodeUtf8(out);
}

std::string EspeakPhonemes(const std::string& text) {
    namespace fs = std::filesystem;
    std::string name = (fs::temp_directory_path() / "brumelka-phonemes-XXXXXX").string();
    const int fd = mkstemp(name.data());
    if (fd < 0) return "";
    close(fd);
    std::ofstream(name, std::ios::binary) << text << "\n";
    // The text is read from the file: nothing in it reaches the shell.
    const std::string command = "espeak-ng -q -x -v pl -f '" + name + "' 2>/dev/null";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    std::error_code ec;
    fs::remove(name, ec);
    std::string flat;
    for (char c : out) {
        const char s = c == '\n' || c == '\r' ? ' ' : c;
        if (s == ' ' && (flat.empty() || flat.back() == ' ')) continue;
        flat += s;
    }
    while (!flat.empty() && flat.back() == ' ') flat.pop_back();
    return flat;
}

}  // namespace gen
