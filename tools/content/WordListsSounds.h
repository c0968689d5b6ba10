#pragma once
// Which of the thirteen practised sounds a Polish word holds as it is spoken, and where: spelling read into
// sounds (si- is Ś, rz is Ż, prz is P+SZ), then voicing as a Polish speaker assimilates it (a voiced sound at
// the end of a word or before a voiceless one is voiceless: "wózku" holds S, not Z; a voiceless one before a
// voiced one is voiced: "prośba" holds Ź). W and RZ after a voiceless sound lose their voice and do not
// voice what stands before them.
#include <string>
#include <string_view>
#include <vector>

#include "WordLists.h"

namespace gen {

struct SoundAt {
    int phoneme;  // index 0..12 (kPhonemeLetters)
    Place place;  // start: in the first consonants, end: after the last vowel, else middle
};

// The practised sounds of one word (letters only; other characters split words), in order.
std::vector<SoundAt> SoundsOfWord(std::string_view word);

// Every word of a text, split at anything that is not a letter.
std::vector<std::string> WordsOf(std::string_view text);

bool HoldsSound(std::string_view word, int phoneme);
bool HoldsSoundAt(std::string_view word, int phoneme, Place place);

// The sibilant row of a phoneme: 0 Ś Ź Ć DŹ, 1 S Z C DZ, 2 SZ Ż CZ DŻ, -1 for R.
int RowOf(int phoneme);

// Whether two texts are forms of one word ("miś", "misia"; "liście", "liściu"); a guess from the spelling,
// with the author's "word:" for what it cannot see ("pędzlem" of "pędzel").
bool SameWord(std::string_view a, std::string_view b);

}  // namespace gen
