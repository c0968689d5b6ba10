// Her own photos and recordings (words/moje/), as a phone gives them: each file is made here with ffmpeg or
// heif-enc, some saved under another format's ending, one named without its Polish letter; the tool must read
// each by what it holds, place it on the word it is named after, scale a photo keeping its shape, and name
// the word it cannot place. Then a real build (ffmpeg, sox, oggenc, rsvg) shows her photo on the cards and
// plays her trimmed recording, and the source check finds what the game would silently skip.
#include <gtest/gtest.h>

#include <Codecs.h>

#include <fstream>
#include <sstream>

#include "Build.h"
#include "Check.h"
#include "ContentFixture.h"
#include "GenOwn.h"
#include "GenPhoto.h"
#include "GenSheet.h"
#include "GenText.h"

namespace brumelka {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = BRUMELKA_SOURCE_CONTENT;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& file, const std::string& data) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << data;
}

// Runs a tool (no shell) whose output is "@/out"; the output is moved to file.
void Make(const fs::path& file, std::vector<std::string> command) {
    gen::Task t;
    t.out = file.filename().string();
    t.what = file.filename().string();
    t.commands = {std::move(command)};
    t.result = "out";
    const auto failures = gen::RunTasks({&t}, file.parent_path(), file.parent_path() / ".work", 1, true,
                                        [](const gen::Task&) {});
    fs::remove_all(file.parent_path() / ".work");
    ASSERT_TRUE(failures.empty()) << failures[0].message;
}

void Picture(const fs::path& file, const std::string& size, const std::string& codec,
             const std::string& filter = "null") {
    Make(file, {"ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "color=c=red:s=" + size,
                "-vf", filter, "-frames:v", "1", "-c:v", codec, "-f", "image2", "@/out"});
}

// A spoken word between 0.6 s of silence before and 0.8 s after, in the container of format.
void Recording(const fs::path& file, const std::string& word, const std::vector<std::string>& format) {
    const fs::path wav = file.parent_path() / ".said.wav";
    Make(wav, {"espeak-ng", "-v", "pl", "-w", "@/out", word});
    std::vector<std::string> cmd = {"ffmpeg", "-nostdin",   "-loglevel", "error",
                                    "-i",     wav.string(), "-af",       "adelay=600,apad=pad_dur=0.8"};
    cmd.insert(cmd.end(), format.begin(), format.end());
    cmd.push_back("@/out");
    Make(file, cmd);
    fs::remove(wav);
}

// A phone's portrait photo: stored sideways, with EXIF orientation 6 (turn 90° clockwise to see it).
std::string WithOrientation6(const std::string& jpeg) {
    const std::string tiff("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    const size_t length = body.size() + 2;
    std::string app1 = "\xFF\xE1";
    app1 += static_cast<char>(length >> 8);
    app1 += static_cast<char>(length & 0xFF);
    return jpeg.substr(0, 2) + app1 + body + jpeg.substr(2);
}

gen::WordLists DefaultLists() {
    std::vector<gen::RuleFinding> findings;
    return gen::LoadWordLists(kSource / "words", "words", findings);
}

// RGBA of the pixel at (x, y).
std::array<int, 3> Pixel(const std::string& png, int x, int y) {
    gen::photo::Pixels p;
    std::string why;
    if (!gen::photo::Decode(png, p, why)) return {-1, -1, -1};
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 4;
    return {p.rgba[at], p.rgba[at + 1], p.rgba[at + 2]};
}

bool Near(std::array<int, 3> got, std::array<int, 3> want) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > 40) return false;
    return true;
}

std::string Messages(const std::vector<gen::OwnFinding>& findings) {
    std::string out;
    for (const auto& f : findings) out += "\n  " + f.Message();
    return out;
}

TEST(OwnMedia, EachFileIsReadByWhatItHoldsAndPlacedOnItsWord) {
    test::TempDir dir;
    const fs::path moje = dir.path() / "moje";
    Picture(moje / "szalik.png", "640x480", "mjpeg");  // a JPEG saved as .png
    {
        // 16 megapixels, the top-left corner blue, stored sideways.
        const fs::path raw = dir.path() / "raw.jpg";
        Picture(raw, "4608x3456", "mjpeg", "drawbox=x=0:y=0:w=1200:h=1200:color=blue:t=fill");
        Write(moje / "kapelusz.jpg", WithOrientation6(Read(raw)));
    }
    Make(moje / "mysz.heic", {"heif-enc", "-q", "60", "-o", "@/out", (dir.path() / "raw.jpg").string()});
    Recording(moje / "mysz.ogg", "mysz", {"-c:a", "aac", "-f", "mp4"});  // an M4A saved as .ogg
    Recording(moje / "S\xcc\x81winka.wav", "świnka", {"-f", "wav"});     // a name from a Mac: S + U+0301
    Recording(moje / "Szalik.MP3", "szalik", {"-f", "mp3"});
    Picture(moje / "Swinka.PNG", "64x64", "png");
    Write(moje / "notatki.txt", "kupić baterie\n");

    const gen::OwnMedia own = gen::LoadOwnMedia(moje, DefaultLists());

    struct Photo {
        const char* emoji;
        const char* file;
        const char* format;
        int width, height;
    };
    for (const Photo& want : {Photo{"🧣", "words/moje/szalik.png", "JPEG", 410, 308},
                              Photo{"👒", "words/moje/kapelusz.jpg", "JPEG", 308, 410},
                              Photo{"🐭", "words/moje/mysz.heic", "HEIC", 410, 308}}) {
        SCOPED_TRACE(want.file);
        const gen::OwnPhoto* photo = own.PhotoOf(want.emoji);
        ASSERT_NE(photo, nullptr) << Messages(own.findings);
        EXPECT_EQ(photo->file, want.file);
        EXPECT_EQ(photo->format, want.format);
        EXPECT_TRUE(photo->art.photo);
        int w = 0, h = 0;
        ASSERT_TRUE(gen::PngSize(photo->art.png, w, h));
        EXPECT_EQ(w, want.width);
        EXPECT_EQ(h, want.height);
    }
    // Turned upright: the stored top-left corner is now at the top right.
    const std::string& upright = own.PhotoOf("👒")->art.png;
    EXPECT_TRUE(Near(Pixel(upright, 300, 5), {0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(upright, 5, 5), {255, 0, 0}));

    struct Clip {
        const char* word;
        const char* file;
        const char* format;
    };
    for (const Clip& want :
         {Clip{"mysz", "words/moje/mysz.ogg", "M4A/AAC"}, Clip{"świnka", "words/moje/Świnka.wav", "WAV"},
          Clip{"szalik", "words/moje/Szalik.MP3", "MP3"}}) {
        SCOPED_TRACE(want.file);
        const gen::OwnRecording* clip = own.RecordingOf(want.word);
        ASSERT_NE(clip, nullptr) << Messages(own.findings);
        EXPECT_EQ(clip->format, want.format);
        EXPECT_EQ(gen::FoldName(clip->file), gen::FoldName(want.file));
    }

    std::vector<std::string> faults;
    for (const auto& f : own.findings)
        if (!f.warning) faults.push_back(f.Message());
    EXPECT_EQ(faults,
              (std::vector<std::string>{
                  "words/moje/Swinka.PNG: nie znam słowa „Swinka”; czy chodziło o „świnka”?",
                  "words/moje/notatki.txt: nie rozpoznaję tego pliku: to nie jest zdjęcie (JPEG, PNG, "
                  "HEIC) ani nagranie (WAV, M4A, OGG, MP3)",
              }))
        << Messages(own.findings);
}

// A small list built for real: her photo on every card of the word, her recording trimmed on its board.
TEST(OwnMedia, TheBuildShowsHerPhotoAndPlaysHerRecording) {
    test::TempDir dir;
    gen::BuildOptions opt;
    opt.src = dir.path() / "src";
    opt.out = dir.path() / "out";
    opt.twemoji = kSource.parent_path() / "node_modules/@twemoji/svg";
    opt.rules = false;  // a list too small for a child
    Write(opt.src / "words/sz.txt",
          "phoneme: SZ\n[memo]\nszafa | 🗄️\nmysz | 🐭\n[slowa 1]\nszafa | 🗄️\n[slowa 3]\nmysz | "
          "🐭\n"
          "[zwroty 1]\nphrase: mysz i szafa\nanswer: mysz | 🐭\nanswer: szafa | 🗄️\ndecoy: kapelusz | "
          "👒\n"
          "decoy: kosz | 🗑️\n");
    Write(opt.src / "words/games.txt", "[memo]\nnazwa: Memo\nopis: Szukaj par.\n");
    Write(opt.src / "scenes/scenes.json", "[]\n");
    Picture(opt.src / "words/moje/szafa.jpg", "1200x900", "mjpeg",
            "drawbox=x=0:y=0:w=1200:h=900:color=0x00C000:t=fill");
    Recording(opt.src / "words/moje/mysz.m4a", "mysz", {"-c:a", "aac", "-f", "mp4"});
    std::ostringstream log;
    ASSERT_NO_THROW(gen::Build(opt, log)) << log.str();
    EXPECT_NE(log.str().find("words/moje/szafa.jpg (JPEG): zdjęcie słowa „szafa”"), std::string::npos)
        << log.str();

    // The cards stay 512×512 (the memory the game takes for them does not change); the photo is in the
    // picture's box, the word's card still under it.
    for (const char* card :
         {"img/words/sz/szafa.png", "img/memo/sz/szafa.png", "img/zwroty/sz/szafa_grey.png"}) {
        SCOPED_TRACE(card);
        const std::string png = Read(opt.out / card);
        int w = 0, h = 0;
        ASSERT_TRUE(gen::PngSize(png, w, h));
        EXPECT_EQ(w, 512);
        EXPECT_EQ(h, 512);
        const std::string name = card;
        const auto centre = Pixel(png, 256, name.find("memo") != std::string::npos ? 252 : 201);
        const std::string seen =
            std::to_string(centre[0]) + "," + std::to_string(centre[1]) + "," + std::to_string(centre[2]);
        if (name.find("grey") == std::string::npos)
            EXPECT_TRUE(Near(centre, {0, 192, 0})) << seen;
        else  // her photo, greyed
            EXPECT_TRUE(std::abs(centre[0] - centre[1]) <= 2 && std::abs(centre[1] - centre[2]) <= 2) << seen;
    }

    // Her "mysz" without the 1.4 s of silence round it, at the built recordings' level.
    std::vector<unsigned char> bytes;
    for (char c : Read(opt.out / "snd/words/sz/mysz.ogg")) bytes.push_back(static_cast<unsigned char>(c));
    std::string why;
    const std::vector<Sint16> samples = eng::DecodeRecording(bytes, why);
    ASSERT_FALSE(samples.empty()) << why;
    const double seconds = static_cast<double>(samples.size()) / eng::kAudioRate;
    EXPECT_GT(seconds, 0.2);
    EXPECT_LT(seconds, 0.9);
    int peak = 0;
    for (Sint16 s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 26000);  // about -1 dBFS
    // The word without her recording keeps the built one, the sheet shows her photo.
    EXPECT_EQ(Read(opt.out / "snd/words/sz/szafa.ogg").substr(0, 4), "OggS");
    std::vector<gen::RuleFinding> findings;
    const gen::WordLists lists = gen::LoadWordLists(opt.src / "words", "words", findings);
    const gen::OwnMedia own = gen::LoadOwnMedia(opt.src / "words/moje", lists);
    const gen::Fonts fonts{gen::FontMetrics("/usr/share/fonts/truetype/andika/Andika-Regular.ttf"),
                           gen::FontMetrics("/usr/share/fonts/truetype/andika/Andika-Bold.ttf")};
    const auto pages = gen::SheetPages(lists, opt.twemoji, fonts, own, opt.src);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].svg.find(gen::Base64(own.PhotoOf("🗄️")->art.png)), std::string::npos);
    EXPECT_NE(pages[0].svg.find("twoje zdjęcie"), std::string::npos);
    EXPECT_NE(pages[0].svg.find("twoje nagranie"), std::string::npos);

    // A file it cannot place stops the build, named; taken away, the emoji's card comes back.
    Picture(opt.src / "words/moje/szafka.jpg", "64x64", "mjpeg");
    try {
        gen::Build(opt, log);
        ADD_FAILURE() << "a file the build cannot place was ignored";
    } catch (const gen::BuildError& e) {
        EXPECT_NE(std::string(e.what()).find(
                      "words/moje/szafka.jpg: nie znam słowa „szafka”; czy chodziło o „szafa”?"),
                  std::string::npos)
            << e.what();
    }
    fs::remove(opt.src / "words/moje/szafka.jpg");
    fs::remove(opt.src / "words/moje/szafa.jpg");
    ASSERT_NO_THROW(gen::Build(opt, log)) << log.str();
    EXPECT_FALSE(Near(Pixel(Read(opt.out / "img/words/sz/szafa.png"), 256, 201), {0, 192, 0}));
    EXPECT_TRUE(fs::is_empty(opt.out / ".brumelka-content-own"));
}

// Files put where the generated ones would be: what the game would not read or never asks for is a fault
// of the source check, in Polish, with the word meant; so are her recordings that would be made silent or not
// at all.
TEST(OwnMedia, TheSourceCheckReadsFilesInPlaceOfGeneratedOnesAsTheGameDoes) {
    test::TempDir dir;
    const fs::path src = dir.path() / "content";
    fs::create_directories(src);
    fs::copy(kSource / "words", src / "words", fs::copy_options::recursive);
    fs::remove_all(src / "words/moje");
    Picture(src / "img/words/sz/szalik.png", "512x512", "mjpeg");
    Recording(src / "snd/words/sz/mysz.ogg", "mysz", {"-c:a", "aac", "-f", "mp4"});
    Picture(src / "img/words/si/Swinka.PNG", "512x512", "png");
    Picture(src / "img/words/sz/kapelusz.png", "4608x3456", "png");
    Picture(src / "words/moje/swinka.jpg", "64x64", "mjpeg");
    // Her recordings as the build would make them: one silent, one that is no sound at all inside.
    Make(src / "words/moje/szalik.m4a",
         {"ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono", "-t",
          "1", "-c:a", "aac", "-f", "mp4", "@/out"});
    Write(src / "words/moje/mysz.mp3", "ID3" + std::string(2000, '\x5a'));

    const auto report = content::CheckContent(src);
    auto has = [&](bool warning, const std::string& text) {
        for (const auto& m : report.messages)
            if (m.warning == warning && m.text.rfind(text, 0) == 0) return true;
        return false;
    };
    std::string all;
    for (const auto& m : report.messages)
        all += std::string("\n  ") + (m.warning ? "warning: " : "") + m.text;
    EXPECT_TRUE(has(false, "img/words/sz/szalik.png: to JPEG zapisany jako .png, gra go nie odczyta")) << all;
    EXPECT_TRUE(has(false, "snd/words/sz/mysz.ogg: to M4A/AAC zapisany jako .ogg, gra go nie odczyta"))
        << all;
    EXPECT_TRUE(has(false,
                    "img/words/si/Swinka.PNG: nic nie używa tego pliku: gra szuka słowa „świnka” pod "
                    "nazwą img/words/si/swinka.png"))
        << all;
    EXPECT_TRUE(has(true,
                    "img/words/sz/kapelusz.png: 4608×3456 pikseli: gra rozciągnie go do kwadratu karty, w "
                    "pamięci gry zajmie 61 MiB"))
        << all;
    EXPECT_TRUE(has(false, "words/moje/swinka.jpg: nie znam słowa „swinka”; czy chodziło o „świnka”?"))
        << all;
    EXPECT_TRUE(has(false, "words/moje/szalik.m4a: w nagraniu nie słychać słowa")) << all;
    EXPECT_TRUE(has(false, "words/moje/mysz.mp3: nagrania nie da się odczytać")) << all;
    EXPECT_EQ(report.Faults().size(), 6u) << all;
}

}  // namespace
}  // namespace brumelka
