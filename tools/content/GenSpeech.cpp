#include "GenSpeech.h"

#include <cstdio>

namespace gen {

namespace {

// A female Polish voice, a little slower and higher than eSpeak's default: clearer for children. Words and
// syllables go slower still, as the therapist wants each sound heard.
constexpr const char* kVoice = "pl+f3";
constexpr const char* kPitch = "55";

const char* Rate(SpeechStyle style) {
    switch (style) {
        case SpeechStyle::kWord:
            return "130";
        case SpeechStyle::kSyllable:
            return "125";
        case SpeechStyle::kSentence:
            return "140";
    }
    return "140";
}

std::vector<std::string> Encode(const std::string& wav) {
    return {"oggenc", "-Q", "-q", "4", "-o", "@/out.ogg", wav};
}

std::string Hz(double f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", f);
    return buf;
}

// A plucked note of the given length, starting after `delay` seconds of silence.
std::vector<std::string> Pluck(const std::string& file, double freq, double length, double delay) {
    std::vector<std::string> cmd = {"sox",    "-n",   "-r", "44100", "-c",       "1",
                                    "-b",     "16",   file, "synth", Hz(length), "pluck",
                                    Hz(freq), "fade", "q",  "0.004", Hz(length), Hz(length * 0.85)};
    if (delay > 0) cmd.insert(cmd.end(), {"pad", Hz(delay)});
    return cmd;
}

Task Effect(std::vector<std::vector<std::string>> commands) {
    Task t;
    t.commands = std::move(commands);
    t.commands.push_back(Encode("@/fx.wav"));
    t.result = "out.ogg";
    return t;
}

}  // namespace

Task SpeechTask(const std::string& text, SpeechStyle style) {
    Task t;
    // The text goes in a file: nothing it holds can be taken for an option.
    t.files = {{"say.txt", text + "\n"}};
    t.commands = {
        {"espeak-ng", "-v", kVoice, "-s", Rate(style), "-p", kPitch, "-f", "@/say.txt", "-w", "@/raw.wav"},
        // Trim the silence at both ends (the reversed trim is the trailing one), mono 44.1 kHz.
        {"sox", "@/raw.wav", "-r", "44100", "-c", "1", "-b", "16", "@/trim.wav", "silence", "1", "0.02",
         "-48d", "reverse", "silence", "1", "0.02", "-48d", "reverse"},
        // About -1 dBFS, a soft end, and 50 ms of silence before the voice so that playback never clips it.
        {"sox", "@/trim.wav", "@/clean.wav", "norm", "-1", "fade", "t", "0", "-0", "0.015", "pad", "0.05",
         "0"},
        Encode("@/clean.wav"),
    };
    t.result = "out.ogg";
    return t;
}

std::vector<std::pair<std::string, Task>> EffectTasks() {
    std::vector<std::pair<std::string, Task>> fx;
    // A soft bubble pop.
    fx.emplace_back("click",
                    Effect({{"sox",      "-n",    "-r",    "44100", "-c",       "1",    "-b", "16",
                             "@/fx.wav", "synth", "0.045", "sine",  "1300-600", "fade", "q",  "0.002",
                             "0.045",    "0.04",  "pad",   "0",     "0.06",     "norm", "-10"}}));
    // Two gentle notes down a minor third.
    fx.emplace_back("fail", Effect({Pluck("@/a.wav", 392.0, 0.28, 0),
                                    Pluck("@/b.wav", 311.13, 0.5, 0),
                                    {"sox", "@/a.wav", "@/b.wav", "@/fx.wav", "norm", "-9"}}));
    // C major arpeggio upwards, the notes ringing into each other.
    {
        const double notes[] = {523.25, 659.25, 783.99, 1046.5};
        std::vector<std::vector<std::string>> cmds;
        std::vector<std::string> mix = {"sox", "-m"};
        for (int i = 0; i < 4; ++i) {
            std::string f = "@/n" + std::to_string(i) + ".wav";
            cmds.push_back(Pluck(f, notes[i], 0.5, 0.09 * i));
            mix.push_back(f);
        }
        mix.insert(mix.end(), {"@/fx.wav", "norm", "-7"});
        cmds.push_back(mix);
        fx.emplace_back("win", Effect(std::move(cmds)));
    }
    // Two bright music-box notes, a fifth apart.
    fx.emplace_back("match",
                    Effect({Pluck("@/a.wav", 1046.5, 0.4, 0),
                            Pluck("@/b.wav", 1568.0, 0.45, 0.08),
                            {"sox", "-m", "@/a.wav", "@/b.wav", "@/fx.wav", "reverb", "15", "norm", "-9"}}));
    return fx;
}

}  // namespace gen
