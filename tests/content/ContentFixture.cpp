/*
 * Builds throwaway content folders on disk for the tests. TempDir owns the folder, and the writers
 * take it as root together with a relative path and make the folders in between. JSON and WAV data
 * end up in WriteText, while PNG files are saved by SDL_image; a failed write throws, so a test
 * does not go on with half its files. WriteGoodContent uses these writers to lay out media, the
 * records that name them, and the scenes that name the records, and a test can then spoil one
 * detail with EditJson.
 */
#include "ContentFixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace brumelka::test {

namespace fs = std::filesystem;
using nlohmann::json;

TempDir::TempDir() {
    std::random_device random;
    // The random number keeps test processes running side by side apart, and the counter keeps
    // folders within one process apart even if the random number repeats.
    static std::atomic<int> serial{0};
    path_ = fs::temp_directory_path() /
            ("brumelka-content-" + std::to_string(random()) + "-" + std::to_string(serial++));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code remove_all reports a failure instead of throwing, which in a destructor
    // would end the program. A folder that cannot be removed is left behind.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

namespace {

fs::path Prepare(const fs::path& root, const std::string& path) {
    const fs::path full = root / path;
    fs::create_directories(full.parent_path());
    return full;
}

// Appends the lowest byte first, as WAV headers need: 8000 is 0x1F40, so with bytes = 4 it adds 40
// 1F 00 00. bytes must not exceed 4, the size of value.
void Put(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

void WriteText(const fs::path& root, const std::string& path, const std::string& text) {
    std::ofstream out(Prepare(root, path), std::ios::binary);
    out << text;
    // A file that could not be opened leaves the stream failed too, so this one test covers both
    // opening and writing.
    if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteJson(const fs::path& root, const std::string& path, const json& j) {
    WriteText(root, path, j.dump(1));
}

void WritePng(const fs::path& root, const std::string& path) {
    const fs::path full = Prepare(root, path);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) throw std::runtime_error(SDL_GetError());
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 40, 40, 255));
    const int saved = IMG_SavePNG(surface, full.c_str());
    // Freed before the result is looked at, so the surface does not leak when saving failed.
    SDL_FreeSurface(surface);
    if (saved != 0) throw std::runtime_error(IMG_GetError());
}

// 0.05 s of 8 kHz 16-bit mono silence.
void WriteWav(const fs::path& root, const std::string& path) {
    const std::uint32_t samples = 400, rate = 8000, dataBytes = samples * 2;
    std::vector<unsigned char> wav;
    for (char c : std::string("RIFF")) wav.push_back(static_cast<unsigned char>(c));
    // The RIFF size counts what follows its own 8 bytes: the 44-byte header less 8 is 36, plus 800
    // bytes of samples gives 836 for a file of 844 bytes.
    Put(wav, 36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt ")) wav.push_back(static_cast<unsigned char>(c));
    Put(wav, 16, 4);        // fmt chunk size
    Put(wav, 1, 2);         // PCM
    Put(wav, 1, 2);         // mono
    Put(wav, rate, 4);      // sample rate
    Put(wav, rate * 2, 4);  // byte rate
    Put(wav, 2, 2);         // block align
    Put(wav, 16, 2);        // bits per sample
    for (char c : std::string("data")) wav.push_back(static_cast<unsigned char>(c));
    Put(wav, dataBytes, 4);
    wav.resize(wav.size() + dataBytes, 0);
    // Built from the iterator range because the data is full of zero bytes, at which a C string
    // would end.
    WriteText(root, path, std::string(wav.begin(), wav.end()));
}

// Throws on a missing file as well as on malformed JSON, since empty input does not parse.
json ReadJson(const fs::path& root, const std::string& path) {
    std::ifstream in(root / path, std::ios::binary);
    return json::parse(in);
}

void EditJson(const fs::path& root, const std::string& path, const std::function<void(json&)>& edit) {
    json j = ReadJson(root, path);
    edit(j);
    // Written only after edit returns, so an edit that throws leaves the file unchanged.
    WriteJson(root, path, j);
}

void WriteGoodContent(const fs::path& root) {
    json ikons = json::array();
    // Fifteen different pictures fill the largest memory board: 30 cards, two of each.
    for (int i = 0; i < 15; ++i) {
        const std::string path = "img/memo/m" + std::to_string(i) + ".png";
        WritePng(root, path);
        ikons.push_back(path);
    }
    for (const char* name :
         {"w0", "w1", "w2", "s0", "s1", "yes", "no", "txt", "d0", "d1", "d2", "d3", "g0", "g1"})
        WritePng(root, std::string("img/") + name + ".png");
    WritePng(root, "ui/button.png");
    for (const char* name : {"w0", "w1", "w2", "s0", "s1", "txt"})
        WriteWav(root, std::string("snd/") + name + ".wav");

    WriteJson(root, "packs/p/Memo.json", {{"kind", "Memo"}, {"ikons", ikons}});
    WriteJson(root, "packs/p/Slowa_1.json",
              {{"kind", "Slowa"},
               {"slowaImage", {"img/w0.png", "img/w1.png"}},
               {"audioClipsSlowa", {"snd/w0.wav", "snd/w1.wav"}}});
    // A list of one is spelled with json::array, because braces round a single string may be read
    // as that string itself instead of an array.
    WriteJson(root, "packs/p/Slowa_2.json",
              {{"kind", "Slowa"},
               {"slowaImage", json::array({"img/w2.png"})},
               {"audioClipsSlowa", json::array({"snd/w2.wav"})}});
    WriteJson(root, "packs/p/slowa.json", {"packs/p/Slowa_1.json", "packs/p/Slowa_2.json"});
    WriteJson(root, "packs/p/Sylaby.json",
              {{"kind", "Sylaby"},
               {"sylabyImage", {"img/s0.png", "img/s1.png"}},
               {"sylabyImageYesNo", {"img/yes.png", "img/no.png"}},
               {"audioClipsSylaby", {"snd/s0.wav", "snd/s1.wav"}}});
    WriteJson(root, "packs/p/Zdania.json",
              {{"kind", "Zdania"},
               {"image1", "img/d0.png"},
               {"image2", "img/d1.png"},
               {"image3", nullptr},
               {"image4", nullptr},
               {"imageTxt", "img/txt.png"},
               {"txtClip", "snd/txt.wav"},
               {"xPozChange1", 0.5},
               {"xPozChange2", -0.5},
               {"xPozChange3", 0},
               {"xPozChange4", 0}});
    WriteJson(root, "packs/p/zdania.json", json::array({"packs/p/Zdania.json"}));
    // Four pieces and two grey pictures, matching the four Drag objects and the two spots that the
    // games scene names below.
    WriteJson(root, "packs/p/Zwroty.json",
              {{"kind", "Zwroty"},
               {"DragImage", {"img/d0.png", "img/d1.png", "img/d2.png", "img/d3.png"}},
               {"DragImageGrey", {"img/g0.png", "img/g1.png"}},
               {"txtClip", "snd/txt.wav"},
               {"imageTxt", "img/txt.png"}});

    // These fields find objects by path, parent name first. Each Canvas path here needs a child of
    // that name in the buttons list below, so rename both together.
    json memo = {{"panels", {"Canvas/panel0", "Canvas/panel1", "Canvas/panel2", "Canvas/panel3"}},
                 {"btnPrefab", "Star"}},
         slowa = {{"btnMenu", {"Canvas/btnMenu0", "Canvas/btnMenu1"}}, {"slowaClip", "snd/txt.wav"}},
         sylaby = {{"btnSylaby", {"Canvas/syl0", "Canvas/syl1", "Canvas/syl2"}},
                   {"btnImg", {"Canvas/ans0", "Canvas/ans1", "Canvas/ans2"}}},
         zdania = json::object(),
         zwroty = {{"Drag", {"Canvas/p0", "Canvas/p1", "Canvas/p2", "Canvas/p3"}},
                   {"spot1", "Canvas/spot1"},
                   {"spot2", "Canvas/spot2"}};
    // The keys run from memo_0 to memo_12 and likewise for the other games. As the records are
    // shared, spoiling one, such as Memo.json, affects all 13 phonemes at once.
    for (int n = 0; n < 13; ++n) {
        const std::string i = std::to_string(n);
        memo["memo_" + i] = "packs/p/Memo.json";
        slowa["slowa_" + i] = "packs/p/slowa.json";
        sylaby["sylaby_" + i] = json::array({"packs/p/Sylaby.json"});
        zdania["zdania_" + i] = "packs/p/zdania.json";
        zwroty["zwroty_" + i] = json::array({"packs/p/Zwroty.json"});
    }
    json buttons = json::array();
    for (const char* name : {"btnMenu0", "btnMenu1", "syl0", "syl1", "syl2", "ans0", "ans1", "ans2"})
        buttons.push_back(
            {{"name", name}, {"image", {{"sprite", "ui/button.png"}}}, {"button", json::object()}});
    // What the game's scene fields name: the memory boards' panels, the phrases' pieces and drop spots.
    for (const char* name :
         {"panel0", "panel1", "panel2", "panel3", "p0", "p1", "p2", "p3", "spot1", "spot2"})
        buttons.push_back({{"name", name}});
    // The list built above hangs under Canvas, which is what turns btnMenu0 into Canvas/btnMenu0.
    // Canvas has an image with a null sprite, so it names no picture file.
    json scene = {{"background", {10, 20, 30}},
                  {"objects",
                   {{{"name", "Canvas"}, {"image", {{"sprite", nullptr}}}, {"children", buttons}},
                    {{"name", "Managers"},
                     {"components",
                      {{{"type", "MemoManager"}, {"fields", memo}},
                       {{"type", "SlowaManager"}, {"fields", slowa}},
                       {{"type", "SylabyManager"}, {"fields", sylaby}},
                       {{"type", "ZdaniaManager"}, {"fields", zdania}},
                       {{"type", "ZwrotyManager"}, {"fields", zwroty}}}}}}},
                  {"templates", json::array({{{"name", "Star"}, {"image", {{"sprite", "ui/button.png"}}}}})}};
    WriteJson(root, "scenes/games.json", scene);
    // The start scene holds the application's controllers, as the game needs.
    json boardPictures = json::array(), clips = json::array();
    // One board picture for each of the 13 phonemes, all the same file.
    for (int n = 0; n < 13; ++n) boardPictures.push_back("img/txt.png");
    for (int n = 0; n < 4; ++n) clips.push_back("snd/txt.wav");
    WriteJson(
        root, "scenes/start.json",
        {{"objects", json::array({{{"name", "Logo"}, {"image", {{"sprite", "img/txt.png"}}}},
                                  {{"name", "GameManager"},
                                   {"components",
                                    {{{"type", "GameManager"}, {"fields", {{"imgPlanszaNr", boardPictures}}}},
                                     {{"type", "SoundManager"}, {"fields", {{"audioClips", clips}}}}}}}})}});
    WriteJson(root, "scenes/scenes.json", {"scenes/start.json", "scenes/games.json"});
}

}  // namespace brumelka::test
