#pragma once
// eSpeak NG reads some Polish wrongly in ways a speech therapist hears at once. These rules rewrite a text
// before it is spoken so that each known fault cannot come back with new words:
//   - the preposition "w" before a voiced sound or a vowel is spoken [v], not [w] (eSpeak's "ł"): "w misce";
//   - a word before one that starts with "w" keeps its voiceless end ("pięć wagonów", "dziadek widzi"): in
//     Polish, w voices nothing before it, but eSpeak voices across the words;
//   - ę before ś or ź is a nasal vowel, without the [ɲ] eSpeak puts in ("gęś", "mięśnie");
//   - a voiced consonant before a last r, l or ł is voiceless ("żubr", "bóbr");
//   - "zi" before a consonant is soft ("guzik", "wozić"), where eSpeak says a hard z.
// eSpeak's own phoneme input ("[[...]]") carries what plain text cannot say.
#include <functional>
#include <string>
#include <string_view>

namespace gen {

// The phonemes eSpeak NG gives one word ("m;'En^S;n^;E#"), or empty when it cannot tell.
using Phonemizer = std::function<std::string(const std::string& word)>;

// What is spoken for a text with an optional "say:" respelling: phoneme input as written, plain text in lower
// case (eSpeak spells out capitals).
std::string SpeechText(const std::string& text, const std::string& say);

// The input for eSpeak NG for a lower-case Polish text. Without a phonemizer the nasal ę stays as eSpeak
// reads it. Phoneme input already in the text ("[[...]]") is kept as written.
std::string SpeechInput(std::string_view text, const Phonemizer& phonemes);

// eSpeak NG's phonemes (-x, Polish) for a text, one space between words and between clauses; runs
// espeak-ng. Empty when it cannot be run.
std::string EspeakPhonemes(const std::string& text);

}  // namespace gen
