// The adult's own voice, recorded through a fed microphone into the real game: trimmed, levelled, kept in
// her data folder, played wherever its clip plays, removed, exported and imported; the corner's gate; the
// phonemes the child sees; the child's echo.
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include "Codecs.h"
#include "ContentFile.h"
#include "ContentRecords/Gloski.h"
#include "Echo.h"
#include "Managers/GameManager.h"
#include "OwnVoice.h"
#include "TestSupport.h"
#include "VoiceRecording.h"

namespace {

namespace fs = std::filesystem;
// One string serves three uses: it names the clip the words board plays, the path of the kept
// recording inside a voice folder, and the end of the log name a fresh take gets.
constexpr const char* kSzalik = "snd/words/sz/szalik.ogg";

// Reads both the WAV that espeak-ng writes and the recordings kept by the game. A file that can't
// be read gives an empty vector and the reason in `why` is dropped, so callers check for empty.
std::vector<Sint16> Decode(const fs::path& file) {
    std::vector<unsigned char> bytes;
    std::string why;
    if (!eng::ReadContentFile(file.string(), eng::ContentKind::Recording, bytes, why)) return {};
    return eng::DecodeRecording(bytes, why);
}

// "szalik" said by espeak-ng, after 0.3 s of silence: what the microphone hears.
const std::vector<Sint16>& Utterance() {
    // The lambda runs once per process, so espeak-ng is started once and the tests share the same
    // samples. If the command fails, the empty result stays for the whole run.
    static const std::vector<Sint16> said = [] {
        // The process id in the name keeps test programs running side by side from overwriting
        // each other's WAV.
        const fs::path wav =
            fs::temp_directory_path() / ("brumelka-szalik-" + std::to_string(::getpid()) + ".wav");
        const std::string cmd = "espeak-ng -v pl -w '" + wav.string() + "' szalik";
        std::vector<Sint16> s;
        if (std::system(cmd.c_str()) == 0) s = Decode(wav);
        fs::remove(wav);
        // The silence goes in only when there is speech; otherwise a failed espeak-ng would look
        // like a recording and the callers' check for empty would pass. At a rate of 48000, for
        // example, it would be 14400 zero samples.
        if (!s.empty()) s.insert(s.begin(), static_cast<size_t>(eng::kAudioRate * 0.3), 0);
        return s;
    }();
    return said;
}

// The length of the speech in a recording: its first to its last sample as loud as speech.
double SpeechSeconds(const std::vector<Sint16>& s) {
    // `first` starts past the end to mean that nothing loud was found; the first loud sample pulls
    // it down and each later one moves just `last`.
    size_t first = s.size(), last = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::abs(static_cast<int>(s[i])) > eng::voice::kSpeechRms) first = std::min(first, i), last = i;
    // Both ends count, hence the + 1: a first loud sample at 100 and a last one at 149 make 50
    // samples. Silence throughout, or an empty vector, gives 0.
    return first < s.size() ? static_cast<double>(last - first + 1) / eng::kAudioRate : 0;
}

// The user's folders in a temporary home for the length of a test.
class UserHome {
  public:
    UserHome() {
        // The process id separates parallel test programs and the counter separates homes made one
        // after another in the same program.
        dir = fs::temp_directory_path() /
              ("brumelka-home-" + std::to_string(::getpid()) + "-" + std::to_string(n_++));
        // An output stream creates no folders, so the one that Settings() writes into must exist
        // beforehand. The voice folder isn't made here.
        fs::create_directories(dir / "config/brumelka");
        // The old values are copied into strings before the first setenv, because a later change
        // of the environment may invalidate what getenv returned. A variable that wasn't set is
        // not saved.
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"})
            if (const char* old = std::getenv(v)) saved_.emplace_back(v, old);
        // A game has to be started after this to see these folders, so the tests declare UserHome
        // before GameRun. That order also ends the game before its folders are deleted.
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        setenv("HOME", dir.c_str(), 1);
    }
    ~UserHome() {
        // Unsetting all three first and then restoring the saved ones makes a variable that was
        // absent before absent again.
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"}) unsetenv(v);
        for (auto& [k, v] : saved_) setenv(k.c_str(), v.c_str(), 1);
        fs::remove_all(dir);
    }
    // Replaces the whole file with the text exactly as given, so a test can write malformed JSON
    // too. The temporary stream closes at the end of the statement, before a game can read the
    // file.
    void Settings(const std::string& json) const {
        std::ofstream(dir / "config/brumelka/settings.json") << json;
    }
    // Computes the path and creates nothing; a test that writes there itself must make the parent
    // folders.
    fs::path Voice(const std::string& clip) const { return dir / "data/brumelka/voice" / clip; }
    fs::path dir;

  private:
    std::vector<std::pair<std::string, std::string>> saved_;
    static inline int n_ = 0;
};

// Through the start screen's gate as an adult: the button held 3 s, the sum answered on the keypad.
void OpenCorner(test::GameRun& g) {
    g.driver.Seconds(1);
    const eng::Vec3 at = g.Must("btnKacik").WorldPosition();
    g.driver.Press({at.x, at.y});
    // A little over the 3 s the gate asks for, so that frame rounding can't leave the hold short.
    g.driver.Seconds(3.1);
    g.driver.Release();
    g.driver.Frames(2);
    int a = 0, b = 0;
    // If the question doesn't match the format, both numbers may stay 0 and the wrong key is
    // tapped; callers notice it by checking which scene they reach.
    std::sscanf(g.TextOf("txtGateQuestion").c_str(), "Ile to jest %d + %d?", &a, &b);
    // The sum is typed digit by digit: 7 + 8 gives "15", so btnGateKey1 is tapped and then
    // btnGateKey5.
    for (char c : std::to_string(a + b)) g.Tap(std::string("btnGateKey") + c);
    g.driver.Frames(2);
}

// The first tile of the SZ words board that says `clip`, found by tapping each face-down tile in turn on a
// fresh board.
void SayOnWordsBoard(test::GameRun& g, const std::string& clip) {
    g.Open(8, "btnGameSlowa");
    g.Tap("btnMenu0");
    g.driver.Seconds(1.5);
    // The tiles are gathered before any is tapped, so that the game's reactions to a tap don't
    // happen during the walk over its objects.
    std::vector<eng::Object*> tiles;
    g.world.ForEachObject([&](eng::Object& o) {
        if (o.name == "btnPrefab" && o.ActiveInHierarchy()) tiles.push_back(&o);
    });
    for (eng::Object* t : tiles) {
        // The count is compared with the one before the tap, since the clip may already stand in
        // the log from earlier play.
        const int before = g.Plays(clip);
        g.Tap(t);
        g.driver.Seconds(1.5);
        // Stopping at once leaves this clip's play at the end of the audio log, where the callers
        // look for it with back().
        if (g.Plays(clip) > before) return;
    }
    // FAIL() leaves this helper but not the test that called it, so the caller's own checks still
    // run afterwards.
    FAIL() << "no tile says " << clip;
}

TEST(OwnVoice, ATakeIsTrimmedLevelledAndKeptWhole) {
    ASSERT_FALSE(Utterance().empty()) << "espeak-ng made no speech";
    UserHome home;
    eng::Assets assets(BRUMELKA_CONTENT);
    eng::Microphone mic;
    mic.Feed(Utterance());
    eng::voice::Take take;
    std::string why;
    ASSERT_TRUE(take.Start(mic, {}, why)) << why;
    // The microphone's time is moved on by hand, 1/60 s a step. The bound of 1200 steps is 20 s,
    // beyond the take's own limit, so a take that doesn't end fails the next check instead of
    // looping forever.
    for (int i = 0; i < 60 * 20 && !take.Step(); ++i) mic.Advance(1.0 / 60);
    ASSERT_EQ(take.state(), eng::voice::Take::State::Done);
    EXPECT_TRUE(take.heardSpeech());
    // It ended on the 2 s of silence after the word, not on the 15 s limit.
    EXPECT_LT(take.seconds(), static_cast<double>(Utterance().size()) / eng::kAudioRate + 2.5);

    brumelka::OwnVoice voice(assets, home.dir / "voice");
    std::string message;
    ASSERT_TRUE(voice.Save(kSzalik, take.samples(), message)) << message;
    const std::vector<Sint16> kept = Decode(home.dir / "voice" / kSzalik);
    ASSERT_FALSE(kept.empty());
    // The speech is measured in the untrimmed utterance, so a match within 50 ms shows that the
    // silence before and after the word was cut off.
    EXPECT_NEAR(static_cast<double>(kept.size()) / eng::kAudioRate, SpeechSeconds(Utterance()), 0.05);
    const auto lufs = eng::voice::Loudness(kept);
    ASSERT_TRUE(lufs);
    EXPECT_NEAR(*lufs, eng::voice::kTargetLufs, 1.0);
    // A file with this ending would be an unfinished write left beside the recording.
    EXPECT_FALSE(fs::exists(home.dir / "voice" / (std::string(kSzalik) + ".part")));

    // A take of silence is refused and leaves the kept one as it was.
    EXPECT_FALSE(voice.Save(kSzalik, std::vector<Sint16>(eng::kAudioRate, 0), message));
    EXPECT_EQ(Decode(home.dir / "voice" / kSzalik).size(), kept.size());
}

TEST(OwnVoice, AFullDiskLeavesTheEarlierRecordingAndNoHalfFile) {
    UserHome home;
    const fs::path file = home.dir / "voice/clip.ogg";
    std::string why;
    ASSERT_TRUE(eng::voice::WriteFileWhole(file.string(), std::vector<unsigned char>(500, 'a'), why)) << why;
    // The disk fills after 4 KiB: the process may write no larger file.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default this signal ends the process when a write passes the limit. Ignored, the write
    // fails with an error that WriteFileWhole can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Lowering the soft limit alone lets the test raise it again without privileges. The 500 bytes
    // already kept fit below 4096, the 20000 new ones don't.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written =
        eng::voice::WriteFileWhole(file.string(), std::vector<unsigned char>(20000, 'b'), why);
    // The limit is lifted before the signal's old handling returns and before any expectation
    // prints, since the test program's own output may go to a file.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_FALSE(why.empty());
    // Still 500 bytes means the earlier file was not cut short or partly overwritten by the failed
    // write.
    EXPECT_EQ(fs::file_size(file), 500u);
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
}

TEST(OwnVoice, RecordedInRecordModeItPlaysEverywhereUntilRemovedAndComesBackByImport) {
    ASSERT_FALSE(Utterance().empty());
    UserHome home;
    {
        // Record mode for SZ turned on in the corner, reached through its gate.
        test::GameRun g;
        OpenCorner(g);
        ASSERT_EQ(g.world.sceneIndex(), brumelka::scene::Kacik);
        // The bound keeps a missing entry from looping forever; the label checked below then names
        // another phoneme and fails.
        for (int i = 0; i < 13 && g.TextOf("txtListGloska") != "Nagrania: SZ"; ++i) g.Tap("btnListRight");
        g.Tap("btnRecordMode");
        EXPECT_EQ(g.TextOf("btnRecordModeTxt"), "Nagrywanie SZ: włączone");
        g.Tap("btnBack");
        g.driver.Frames(2);
        ASSERT_EQ(g.world.sceneIndex(), brumelka::scene::Start);
        g.world.microphone.Feed(Utterance());
        SayOnWordsBoard(g, kSzalik);
        ASSERT_TRUE(g.Shown("btnNagraj"));
        EXPECT_EQ(g.TextOf("txtRecordClip"), "„szalik”");
        g.Tap("btnNagraj");
        // Long enough for the word, the closing silence that ends the take, and the start of its
        // playback.
        g.driver.Seconds(5);
        ASSERT_TRUE(g.Shown("btnZostaw")) << g.TextOf("txtRecordState");
        // Her take played back at once.
        ASSERT_FALSE(g.world.audio.log().empty());
        // The prefix tells the take just recorded from the built clip of the same path; the file
        // is checked after btnZostaw is tapped.
        EXPECT_EQ(g.world.audio.log().back().clip.value_or(""), std::string("nagranie:") + kSzalik);
        g.Tap("btnZostaw");
        ASSERT_TRUE(fs::exists(home.Voice(kSzalik)));
    }
    // A later run, record mode off: the words board says it in her voice.
    home.Settings(R"({"recordMode": null})");
    {
        // Each block starts a new game on the same home, so what it knows of the recording comes
        // from the disk and not from the run before.
        test::GameRun g;
        SayOnWordsBoard(g, kSzalik);
        // `own` holds the path of the recording that was played, and is empty when the built clip
        // was used.
        EXPECT_EQ(g.world.audio.log().back().own, home.Voice(kSzalik).string());
        auto& gm = g.Controller<brumelka::GameManager>();
        std::string message;
        // The export comes before the removal, so the archive holds the recording that the next
        // run brings back.
        ASSERT_TRUE(gm.ownVoice->Export(home.dir / "all.glos", message)) << message;
        ASSERT_TRUE(gm.ownVoice->Remove(kSzalik, message)) << message;
        EXPECT_FALSE(fs::exists(home.Voice(kSzalik)));
    }
    {
        test::GameRun g;
        SayOnWordsBoard(g, kSzalik);
        EXPECT_EQ(g.world.audio.log().back().own, "") << "the built clip is back";
        auto& gm = g.Controller<brumelka::GameManager>();
        std::string message;
        ASSERT_TRUE(gm.ownVoice->Import(home.dir / "all.glos", message)) << message;
        g.Tap("btnRight");
        g.driver.Seconds(1.5);
    }
    {
        test::GameRun g;
        SayOnWordsBoard(g, kSzalik);
        EXPECT_EQ(g.world.audio.log().back().own, home.Voice(kSzalik).string()) << "imported";
    }
}

TEST(OwnVoice, ABrokenRecordingOrSettingsFileIsSetAsideAndTheGameGoesOn) {
    UserHome home;
    // The closing brace is missing, so the file can't be parsed at all.
    home.Settings("{\"volume\": \"loud\"");
    fs::create_directories(home.Voice(kSzalik).parent_path());
    // It begins with the mark of an Ogg file, so a look at the first bytes alone wouldn't tell
    // that it is broken.
    std::ofstream(home.Voice(kSzalik)) << "OggS but not really";
    test::GameRun g;
    SayOnWordsBoard(g, kSzalik);
    EXPECT_EQ(g.world.audio.log().back().own, "");
    EXPECT_TRUE(fs::exists(home.dir / "config/brumelka/settings.json.broken"));
    EXPECT_TRUE(fs::exists(home.Voice(kSzalik).string() + ".broken"));
    int settingsFaults = 0, voiceFaults = 0;
    // Faults are counted by their text, so one about something else doesn't disturb the counts,
    // while a second report of the same file does.
    for (const std::string& f : g.world.faults()) {
        settingsFaults += f.find("settings.json") != std::string::npos;
        voiceFaults += f.find("own recording") != std::string::npos;
    }
    EXPECT_EQ(settingsFaults, 1);
    EXPECT_EQ(voiceFaults, 1);
}

TEST(AdultCorner, OpensAfterAHeldPressAndTheRightSumOnly) {
    UserHome home;
    test::GameRun g;
    g.driver.Seconds(1);
    const eng::Vec3 at = g.Must("btnKacik").WorldPosition();
    // A tap and a short hold do nothing.
    g.Tap("btnKacik");
    g.driver.Press({at.x, at.y});
    // One second short of what the gate needs.
    g.driver.Seconds(2);
    g.driver.Release();
    g.driver.Frames(2);
    EXPECT_FALSE(g.Shown("panelGate"));
    auto hold = [&] {
        g.driver.Press({at.x, at.y});
        g.driver.Seconds(3.1);
        g.driver.Release();
        g.driver.Frames(2);
    };
    auto answer = [&] {
        const std::string q = g.TextOf("txtGateQuestion");  // "Ile to jest A + B?"
        int a = 0, b = 0;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this lambda
        // has to return a string.
        EXPECT_EQ(std::sscanf(q.c_str(), "Ile to jest %d + %d?", &a, &b), 2) << q;
        return std::to_string(a + b);
    };
    hold();
    ASSERT_TRUE(g.Shown("panelGate"));
    // A wrong first digit closes the question.
    const std::string right = answer();
    // Picks a digit that can't be the first of the sum: for 15 it taps 2, for 8 it taps 1.
    g.Tap("btnGateKey" + std::string(1, right[0] == '1' ? '2' : '1'));
    EXPECT_FALSE(g.Shown("panelGate"));
    EXPECT_EQ(g.world.sceneIndex(), 0);
    hold();
    // The question is read afresh, since the second hold may ask for a different sum.
    for (char c : answer()) g.Tap(std::string("btnGateKey") + c);
    g.driver.Frames(2);
    EXPECT_EQ(g.world.sceneIndex(), 8);
    g.Tap("btnBack");
    g.driver.Frames(2);
    EXPECT_EQ(g.world.sceneIndex(), 0);
}

TEST(AdultCorner, TheMainMenuShowsOnlyTheChosenPhonemesLargerAndTheNewsCanStayOff) {
    UserHome home;
    home.Settings(R"({"gloski": ["SZ", "Ż"], "news": false})");
    test::GameRun g;
    g.driver.Seconds(1);
    EXPECT_EQ(g.world.http.inFlight(), 0) << "no news request";
    g.Tap("btnAppStart");
    g.driver.Frames(2);
    std::vector<std::string> shown;
    for (int i = 0; i < 13; ++i)
        if (g.Shown("btnGloska" + std::to_string(i))) shown.push_back("btnGloska" + std::to_string(i));
    // The buttons are numbered by the phoneme's fixed place and not by their place on the screen:
    // 8 is SZ and 9 is Ż.
    EXPECT_EQ(shown, (std::vector<std::string>{"btnGloska8", "btnGloska9"}));
    // Sizes are brought up to date before they are measured.
    g.world.LayoutPass();
    const eng::Vec2 s = g.Must("btnGloska8").WorldScale();
    EXPECT_GT(g.Must("btnGloska8").size.x * s.x, 800) << "two large buttons";
}

TEST(ChildEcho, PlaysTheModelThenTheChildAndKeepsItWhenAsked) {
    ASSERT_FALSE(Utterance().empty());
    UserHome home;
    home.Settings(R"({"echo": true, "echoKeep": true})");
    test::GameRun g;
    g.world.microphone.Feed(Utterance());
    g.Open(8, "btnGameSylaby");
    g.driver.Seconds(6);
    ASSERT_TRUE(g.Shown("btnEcho"));
    // Remembered before the tap, because the echo adds its own entries to the end of the log.
    const std::string model = g.world.audio.log().back().clip.value_or("");
    g.Tap("btnEcho");
    // Covers the model played again, the child's take up to its closing silence, and the take
    // played back.
    g.driver.Seconds(15);
    const auto& log = g.world.audio.log();
    // Fatal, because with fewer than two entries the index size() - 2 below would wrap round to a
    // huge number.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].clip.value_or(""), model);
    EXPECT_EQ(log.back().clip.value_or(""), "echo:" + model);
    EXPECT_TRUE(g.Shown("panelEchoShapes"));
    const auto kept = brumelka::ListEchoes();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].gloska, "SZ");
    // The corner lists it, plays it and deletes it.
    g.world.LoadScene(brumelka::scene::Kacik);
    g.driver.Frames(2);
    // rfind from position 0 is a test for how the text begins; what follows the prefix is left
    // open.
    EXPECT_EQ(g.TextOf("txtEcho").rfind("Echo 1/1: ", 0), 0u) << g.TextOf("txtEcho");
    g.Tap("btnEchoPlay");
    EXPECT_EQ(g.world.audio.log().back().clip.value_or(""), kept[0].file.string());
    g.Tap("btnEchoDelete");
    // The folder is listed again, as `kept` is a snapshot from before the deletion.
    EXPECT_TRUE(brumelka::ListEchoes().empty());
    EXPECT_EQ(g.TextOf("txtEcho"), "Echo dziecka: brak nagrań");
}

}  // namespace
