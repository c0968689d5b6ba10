// What waking the sound output costs: a clip played while the output rests (its device closed, the way a
// still screen leaves it) against one played while it is awake, each in the frame of its tap.
//   bench_audio_wake [ROUNDS]   prints "audio-play-resting-ms N", "audio-play-awake-ms N" (medians of the
//                               Play calls) and "audio-first-buffer-ms N" (from a resting Play until the
//                               device has taken the clip's first buffer)
// SDL_AUDIODRIVER picks the device, as for the game.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Assets.h"
#include "Audio.h"
#include "Codecs.h"

namespace {

double Ms(Uint64 from, Uint64 to) {
    return 1000.0 * static_cast<double>(to - from) / static_cast<double>(SDL_GetPerformanceFrequency());
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    if (SDL_Init(0) != 0) return 1;
    eng::Assets assets(std::filesystem::temp_directory_path().string());
    eng::Audio audio;
    if (!audio.Open()) {
        std::fprintf(stderr, "bench_audio_wake: no audio device (%s)\n", SDL_GetError());
        return 1;
    }
    // A tenth of a second of tone: played out well within a round.
    std::vector<Sint16> tone(eng::kAudioRate / 10);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = (i / 50) % 2 ? 3000 : -3000;
    const eng::Clip clip = assets.MadeClip("tone", tone);
    std::vector<double> resting, awake, firstBuffer;
    double now = 0;
    for (int r = 0; r < rounds; ++r) {
        audio.Rest(now);
        now += eng::Audio::kRestSeconds + 1;
        audio.Rest(now);
        if (!audio.resting()) return 1;
        SDL_Delay(60);  // the closing device's thread has ended
        Uint64 t0 = SDL_GetPerformanceCounter();
        audio.Play(clip, static_cast<uint64_t>(r), now);
        Uint64 t1 = SDL_GetPerformanceCounter();
        resting.push_back(Ms(t0, t1));
        // The device has the clip's first buffer once what is left of it is less than the whole.
        while (audio.queued() == tone.size() && Ms(t0, SDL_GetPerformanceCounter()) < 1000) SDL_Delay(0);
        firstBuffer.push_back(Ms(t0, SDL_GetPerformanceCounter()));
        while (audio.playing()) SDL_Delay(5);
        t0 = SDL_GetPerformanceCounter();
        audio.Play(clip, static_cast<uint64_t>(r), now + 0.5);
        t1 = SDL_GetPerformanceCounter();
        awake.push_back(Ms(t0, t1));
        while (audio.playing()) SDL_Delay(5);
        now += 1;
    }
    std::printf("audio-play-resting-ms %.3f\naudio-play-awake-ms %.3f\naudio-first-buffer-ms %.3f\n",
                Median(resting), Median(awake), Median(firstBuffer));
    audio.Close();
    SDL_Quit();
    return 0;
}
