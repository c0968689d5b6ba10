/*
 * Turns Polish spelling into the practised sounds as they are spoken, and decides whether two
 * written forms are one word. SoundsOfWord is the centre: Read splits a lower-case word into
 * phones, Assimilate then corrects their voice, and only after that is each phone asked for its
 * phoneme and given a place relative to the vowels. HoldsSound and HoldsSoundAt search that
 * result. SameWord takes another path and compares spellings, with soft consonants unified and
 * endings removed.
 */
#include "WordListsSounds.h"

#include <algorithm>

#include "GenText.h"

namespace gen {

namespace {

constexpr int kNone = -1;
// Phoneme indices, as kPhonemeKeys.
enum : int { kSi = 0, kZi, kCi, kDzi, kS, kZ, kC, kDz, kSz, kZh, kCz, kDzh, kR };

// One sound of a word. Its voice is not final while the spelling is being read, so an obstruent
// carries the phonemes for both cases; Assimilate changes only the voiced flag and Phoneme() then
// picks the right one.
struct Phone {
    bool vowel = false;
    bool obstruent = false;
    bool voiced = false;
    bool transparent = false;      // w, rz: voiceless after a voiceless sound, voicing nothing before them
    int voicedPhoneme = kNone;     // the practised sound when voiced (Z for s/z), or kNone
    int voicelessPhoneme = kNone;  // the practised sound when voiceless (S for s/z)
    bool r = false;

    // The z of "wóz" starts voiced as Z, loses its voice at the end of the word and comes out as
    // S. R has no such pair and is answered first. Sounds that are not practised give kNone.
    int Phoneme() const {
        if (r) return kR;
        return voiced ? voicedPhoneme : voicelessPhoneme;
    }
};

Phone Vowel() {
    Phone p;
    p.vowel = true;
    return p;
}
// Neither vowel nor obstruent, so it ends a run of obstruents in Assimilate without taking or
// giving voice.
Phone Sonorant(bool isR = false) {
    Phone p;
    p.r = isR;
    return p;
}
// The voiced phoneme comes before the voiceless one whatever the sound's own voice is, so s is
// written (false, kZ, kS).
Phone Obstruent(bool voiced, int voicedPhoneme = kNone, int voicelessPhoneme = kNone,
                bool transparent = false) {
    Phone p;
    p.obstruent = true;
    p.voiced = voiced;
    p.voicedPhoneme = voicedPhoneme;
    p.voicelessPhoneme = voicelessPhoneme;
    p.transparent = transparent;
    return p;
}

// Knows lower case only; callers pass text that has gone through LowerWord.
bool IsVowel(char32_t c) {
    return std::u32string_view(U"aąeęioóuy").find(c) != std::u32string_view::npos;
}

bool IsLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
           std::u32string_view(U"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ").find(c) != std::u32string_view::npos;
}

// The spelling of one lower-case word read into sounds.
std::vector<Phone> Read(const std::u32string& w) {
    // Longer spellings must be tested before their beginnings: dzi before dz, and sz and si before
    // s. Otherwise "sz" would be read as S followed by Z.
    std::vector<Phone> out;
    const size_t n = w.size();
    // Reading past the end gives a null character, which matches no letter, so the tests below may
    // look ahead freely.
    auto at = [&](size_t i) -> char32_t { return i < n ? w[i] : U'\0'; };
    size_t i = 0;
    // A soft consonant spelt with i: the i is only a vowel when no vowel follows it.
    auto soft = [&](size_t letters, Phone p) {
        // In "siano" an a follows, so the i only softens and the a is read next; in "sito" a t
        // follows, so the i is added as a vowel of its own.
        out.push_back(p);
        i += letters;
        if (IsVowel(at(i))) return;
        out.push_back(Vowel());
    };
    while (i < n) {
        const char32_t c = w[i], d = at(i + 1), e = at(i + 2);
        if (c == U'd' && d == U'z' && e == U'i') {
            // The same rule as in soft: "dzik" gives the consonant and a vowel, "dziadek" the
            // consonant alone before its a.
            out.push_back(Obstruent(true, kDzi, kCi));
            i += 3;
            if (!IsVowel(at(i))) out.push_back(Vowel());
        } else if (c == U'd' && d == U'ź') {
            out.push_back(Obstruent(true, kDzi, kCi)), i += 2;
        } else if (c == U'd' && d == U'ż') {
            out.push_back(Obstruent(true, kDzh, kCz)), i += 2;
        } else if (c == U'd' && d == U'z') {
            out.push_back(Obstruent(true, kDz, kC)), i += 2;
        } else if (c == U'c' && d == U'z') {
            out.push_back(Obstruent(false, kDzh, kCz)), i += 2;
        } else if (c == U'c' && d == U'h') {
            // Not a practised sound, but it still has to be there as a voiceless obstruent to take
            // the voice from its neighbours.
            out.push_back(Obstruent(false)), i += 2;
        } else if (c == U'c' && d == U'i') {
            soft(2, Obstruent(false, kDzi, kCi));
        } else if (c == U'c' || c == U'ć') {
            out.push_back(c == U'c' ? Obstruent(false, kDz, kC) : Obstruent(false, kDzi, kCi)), ++i;
        } else if (c == U's' && d == U'z') {
            out.push_back(Obstruent(false, kZh, kSz)), i += 2;
        } else if (c == U's' && d == U'i') {
            soft(2, Obstruent(false, kZi, kSi));
        } else if (c == U's' || c == U'ś') {
            out.push_back(c == U's' ? Obstruent(false, kZ, kS) : Obstruent(false, kZi, kSi)), ++i;
        } else if (c == U'r' && d == U'z') {
            // The last argument makes rz transparent: in "krzak" it becomes SZ after the k. The
            // letter ż shares its phonemes but does decide the voice of a run.
            out.push_back(Obstruent(true, kZh, kSz, true)), i += 2;
        } else if (c == U'r') {
            out.push_back(Sonorant(true)), ++i;
        } else if (c == U'z' && d == U'i') {
            soft(2, Obstruent(true, kZi, kSi));
        } else if (c == U'z' || c == U'ź' || c == U'ż') {
            out.push_back(c == U'z'   ? Obstruent(true, kZ, kS)
                          : c == U'ź' ? Obstruent(true, kZi, kSi)
                                      : Obstruent(true, kZh, kSz)),
                ++i;
        } else if (c == U'n' && d == U'i') {
            // No practised sound, but reading the i of "nia" as a vowel would shift the first and
            // last vowel that places are measured from.
            soft(2, Sonorant());
        } else if (IsVowel(c)) {
            out.push_back(Vowel()), ++i;
        } else if (std::u32string_view(U"bdgw").find(c) != std::u32string_view::npos) {
            out.push_back(Obstruent(true, kNone, kNone, c == U'w')), ++i;
        } else if (c == U'v') {
            out.push_back(Obstruent(true, kNone, kNone, true)), ++i;
        } else if (std::u32string_view(U"ptkfhq").find(c) != std::u32string_view::npos) {
            out.push_back(Obstruent(false)), ++i;
        } else if (c == U'x') {
            // One letter, two sounds: k and then s, so x counts as holding S.
            out.push_back(Obstruent(false)), out.push_back(Obstruent(false, kZ, kS)), ++i;
        } else {
            out.push_back(Sonorant()), ++i;  // l ł m n ń j
        }
    }
    return out;
}

// Voicing as spoken: the end of the word, then each run of obstruents takes the voice of its last sound
// that is not w or rz.
void Assimilate(std::vector<Phone>& phones) {
    // Goes back from the end to the last vowel and passes over sonorants, so the b of "bóbr" loses
    // its voice although an r follows. In a word without a vowel every obstruent becomes
    // voiceless.
    for (size_t k = phones.size(); k-- > 0;) {
        if (phones[k].vowel) break;
        if (phones[k].obstruent) phones[k].voiced = false;
    }
    size_t k = 0;
    while (k < phones.size()) {
        if (!phones[k].obstruent) {
            ++k;
            continue;
        }
        size_t end = k;
        while (end < phones.size() && phones[end].obstruent) ++end;
        // The value end means that no decider was found: a run of only w and rz keeps the voice it
        // has, as the rz of "rzeka" does.
        size_t decider = end;
        for (size_t j = end; j-- > k;)
            if (!phones[j].transparent) {
                decider = j;
                break;
            }
        if (decider != end) {
            const bool voiced = phones[decider].voiced;
            // In "prośba" the b decides and the ś before it becomes Ź. After the decider stand
            // only w and rz, which lose their voice to a voiceless one (the w of "twarz" after t)
            // but are left alone by a voiced one.
            for (size_t j = k; j < end; ++j)
                if (j <= decider || !voiced) phones[j].voiced = voiced;
        }
        k = end;
    }
}

std::u32string LowerWord(std::string_view word) {
    return DecodeUtf8(ToLower(word));
}

}  // namespace

// Splits at whatever is not a letter, hyphens and digits included, and keeps the case, so callers
// that compare words lower them themselves. Separators in a row give no empty words.
std::vector<std::string> WordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::u32string current;
    for (char32_t c : DecodeUtf8(text)) {
        if (IsLetter(c)) {
            current += c;
        } else if (!current.empty()) {
            words.push_back(EncodeUtf8(current));
            current.clear();
        }
    }
    if (!current.empty()) words.push_back(EncodeUtf8(current));
    return words;
}

std::vector<SoundAt> SoundsOfWord(std::string_view word) {
    std::vector<Phone> phones = Read(LowerWord(word));
    Assimilate(phones);
    // Index of the first and last vowel; first stays at phones.size() when the word has none, and
    // then each sound counts as at the start.
    size_t first = phones.size(), last = 0;
    for (size_t k = 0; k < phones.size(); ++k)
        if (phones[k].vowel) {
            first = std::min(first, k);
            last = k;
        }
    std::vector<SoundAt> sounds;
    for (size_t k = 0; k < phones.size(); ++k) {
        const int p = phones[k].Phoneme();
        if (p == kNone) continue;
        // Place goes by vowels, not letters: sz is at the start in "szafa", in the middle in
        // "kasza" and at the end in "kosz".
        Place place = first == phones.size() || k < first ? Place::kStart
                      : k > last                          ? Place::kEnd
                                                          : Place::kMiddle;
        sounds.push_back({p, place});
    }
    return sounds;
}

bool HoldsSound(std::string_view word, int phoneme) {
    for (const SoundAt& s : SoundsOfWord(word))
        if (s.phoneme == phoneme) return true;
    return false;
}

bool HoldsSoundAt(std::string_view word, int phoneme, Place place) {
    for (const SoundAt& s : SoundsOfWord(word))
        if (s.phoneme == phoneme && s.place == place) return true;
    return false;
}

// Relies on the order of the phoneme indices: three rows of four neighbours, with R and values
// outside the range giving -1.
int RowOf(int phoneme) {
    if (phoneme >= kSi && phoneme <= kDzi) return 0;
    if (phoneme >= kS && phoneme <= kDz) return 1;
    if (phoneme >= kSz && phoneme <= kDzh) return 2;
    return -1;
}

namespace {

// The spelling with soft consonants as one letter and ó as o: "misia" -> "miśa", "Kasi" -> "kaśi".
std::u32string Key(std::string_view text) {
    std::u32string w = LowerWord(Trim(text)), out;
    for (size_t i = 0; i < w.size(); ++i) {
        char32_t c = w[i];
        const bool nextI = i + 1 < w.size() && w[i + 1] == U'i';
        char32_t softened = 0;
        if (c == U'd' && i + 2 < w.size() && w[i + 1] == U'z' && w[i + 2] == U'i') {
            // The extra step leaves i on the z, so that the shared step below lands on the i here
            // just as it does after a single letter.
            softened = U'ź', out += U'd', ++i;  // dzi -> dź
        } else if (nextI && (c == U's' || c == U'z' || c == U'c' || c == U'n')) {
            softened = c == U's' ? U'ś' : c == U'z' ? U'ź' : c == U'c' ? U'ć' : U'ń';
        }
        if (softened) {
            out += softened;
            ++i;  // the i
            // The i is written again unless a vowel follows it, by the same rule as in Read.
            if (i + 1 >= w.size() || !IsVowel(w[i + 1])) out += U'i';
            continue;
        }
        // Lets "wóz" and "wozu" meet: the keys are "woz" and "wozu", and Stem takes the u off the
        // second.
        out += c == U'ó' ? U'o' : c;
    }
    return out;
}

// Removes at most one ending, the first that fits. Longer endings stand first so that "kotami"
// loses "ami" and not just "i". At least two letters must remain, which keeps very short words
// from shrinking to one letter.
std::u32string Stem(const std::u32string& key) {
    static const std::u32string_view kEndings[] = {U"iem", U"ami", U"ach", U"owi", U"ow", U"om", U"em", U"ie",
                                                   U"ę",   U"ą",   U"a",   U"e",   U"i",  U"y",  U"o",  U"u"};
    for (std::u32string_view e : kEndings)
        if (key.size() >= e.size() + 2 && key.compare(key.size() - e.size(), e.size(), e) == 0)
            return key.substr(0, key.size() - e.size());
    return key;
}

// Without the e that comes and goes before a last consonant: "zamek" / "zamku", "pędzel" / "pędzlem".
std::u32string WithoutMobileE(const std::u32string& key) {
    // "zamek" becomes "zamk", the same as the stem of "zamku". "pies" is left whole because a
    // vowel stands before its e, and words under four letters are not touched.
    if (key.size() >= 4 && key[key.size() - 2] == U'e' && !IsVowel(key.back()) &&
        !IsVowel(key[key.size() - 3]))
        return key.substr(0, key.size() - 2) + key.back();
    return key;
}

}  // namespace

bool SameWord(std::string_view a, std::string_view b) {
    const std::u32string ka = Key(a), kb = Key(b);
    if (ka == kb) return true;
    // Each word is tried as it is, without its ending and without its mobile e; one equal pair is
    // enough. A form whose rule does not apply is simply the key again. The two reductions are not
    // combined on one word.
    const std::u32string forms[2][3] = {{ka, Stem(ka), WithoutMobileE(ka)},
                                        {kb, Stem(kb), WithoutMobileE(kb)}};
    for (const auto& x : forms[0])
        for (const auto& y : forms[1])
            if (x == y) return true;
    return false;
}

}  // namespace gen
