// The sound output rests once it has been silent a while and wakes for the next clip within its Play, on
// SDL's dummy device (its thread wakes for every buffer as a sound card's does).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Assets.h"
#include "Audio.h"
#include "Codecs.h"

namespace {

constexpr double kRest = eng::Audio::kRestSeconds;

// Whether the number of SDL's device threads in this process (Linux names them) becomes n; true where they
// cannot be counted. A thread names itself once it runs, and a device closes on a thread of its own.
bool SoundThreadsBecome(int n) {
    namespace fs = std::filesystem;
    for (int attempt = 0; attempt < 300; ++attempt) {
        std::error_code ec;
        int found = 0;
        bool counted = false;
        for (const auto& t : fs::directory_iterator("/proc/self/task", ec)) {
            std::string name;
            std::getline(std::ifstream(t.path() / "comm"), name);
            found += name.rfind("SDLAudio", 0) == 0;
            counted = true;
        }
        if (!counted || found == n) return true;
        SDL_Delay(10);
    }
    return false;
}

struct AudioFixture : ::testing::Test {
    eng::Assets assets{std::filesystem::temp_directory_path().string()};
    eng::Audio audio;
    eng::Clip Tone(double seconds) {
        std::vector<Sint16> s(static_cast<size_t>(seconds * eng::kAudioRate));
        for (size_t i = 0; i < s.size(); ++i) s[i] = (i / 50) % 2 ? 3000 : -3000;
        return assets.MadeClip("tone", std::move(s));
    }
    void SetUp() override {
        if (!audio.Open()) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
    }
    // Silent from game time 0 on, it rests.
    void LetRest() {
        audio.Rest(0);
        audio.Rest(kRest);
        ASSERT_TRUE(audio.resting());
    }
    // Until the device has played the clip out: it runs.
    bool PlaysOut() {
        for (int i = 0; i < 500 && audio.playing(); ++i) SDL_Delay(10);
        return !audio.playing();
    }
};

TEST_F(AudioFixture, RestsAfterItsQuietTimeAndTheNextClipWakesItInItsOwnPlay) {
    // Opened, the count starts at the first frame.
    EXPECT_GT(audio.Rest(10), 0);
    EXPECT_FALSE(audio.resting());
    EXPECT_DOUBLE_EQ(audio.Rest(10 + kRest / 2), kRest / 2);
    EXPECT_LT(audio.Rest(10 + kRest), 0);
    EXPECT_TRUE(audio.resting());
    EXPECT_TRUE(SoundThreadsBecome(0)) << "a paused device's thread still wakes for every buffer";
    EXPECT_LT(audio.Rest(100), 0) << "once it rests it stays so";

    // Three wakes in a row: each clip is heard whole, and the quiet time counts from its end.
    double now = 100;
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(audio.Play(Tone(0.05), static_cast<uint64_t>(round), now));
        EXPECT_FALSE(audio.resting()) << round;
        EXPECT_TRUE(audio.playing()) << round << ": the clip starts in the frame of its tap";
        EXPECT_TRUE(SoundThreadsBecome(1)) << round;
        EXPECT_TRUE(PlaysOut()) << round;
        EXPECT_GT(audio.Rest(now + 0.05 + kRest - 0.01), 0) << round;
        EXPECT_LT(audio.Rest(now + 0.05 + kRest), 0) << round;
        EXPECT_TRUE(audio.resting()) << round;
        EXPECT_TRUE(SoundThreadsBecome(0)) << round;
        now += 10;
    }
    EXPECT_EQ(audio.log().size(), 3u);
}

TEST_F(AudioFixture, WhatHasNothingToPlayLeavesARestingOutputAsleep) {
    LetRest();
    audio.SetVolume(0.25f);
    EXPECT_TRUE(audio.Play(nullptr, 1, 10)) << "a silence";
    EXPECT_TRUE(audio.Play(assets.GetClip("snd/no-such-clip.ogg"), 2, 11)) << "a clip that is missing";
    EXPECT_TRUE(audio.resting());
    EXPECT_FALSE(audio.playing());
    EXPECT_EQ(audio.log().size(), 2u) << "each is logged all the same";
    // The volume set while it rested is the one the woken device plays at.
    ASSERT_TRUE(audio.Play(Tone(0.05), 3, 20));
    EXPECT_FLOAT_EQ(audio.volume(), 0.25f);
    EXPECT_TRUE(PlaysOut());
}

TEST_F(AudioFixture, AClockAheadOfTheDeviceDoesNotCutTheClipShort) {
    // A script's frames run faster than the device plays: its clip is still heard to the end.
    ASSERT_TRUE(audio.Play(Tone(1.5), 1, 0));
    EXPECT_GT(audio.Rest(1000), 0);
    EXPECT_FALSE(audio.resting());
    EXPECT_TRUE(audio.playing());
}

TEST_F(AudioFixture, ClosingWhileItRestsOrWakesEndsCleanly) {
    LetRest();
    audio.Close();  // the device's own closing may still be under way
    EXPECT_FALSE(audio.resting());
    EXPECT_TRUE(audio.Play(Tone(0.05), 1, 10)) << "closed, plays are logged only";
    EXPECT_FALSE(audio.playing());
    ASSERT_TRUE(audio.Open());
    ASSERT_TRUE(audio.Play(Tone(0.05), 2, 20));
    EXPECT_TRUE(PlaysOut());
}

}  // namespace
