#pragma once
// Recordings: speech with eSpeak NG cleaned up with SoX, and the sound effects synthesised with SoX; all
// encoded to Ogg Vorbis.
#include <string>
#include <utility>
#include <vector>

#include "GenJobs.h"

namespace gen {

enum class SpeechStyle { kWord, kSyllable, kSentence };

// A task (without out/what) that speaks text (UTF-8; "[[...]]" is eSpeak phoneme input).
Task SpeechTask(const std::string& text, SpeechStyle style);

// The sound effects by name (click, fail, win, match), as tasks without out/what.
std::vector<std::pair<std::string, Task>> EffectTasks();

}  // namespace gen
