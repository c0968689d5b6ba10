// Broken copies of the default content: for each, the game (this build, with or without the sanitizers) plays
// every screen and survives with the one fault that names the file, object and field, the screens go on, and
// the content check reports the same fault before the game ever meets it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "Check.h"
#include "ContentRecords/Games.h"
#include "Driver.h"
#include "Registration.h"
#include "World.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The default content seen through links, so that a case changes only the files it breaks.
class BrokenCopy {
  public:
    // The process id and the counter keep the folders of parallel runs and of successive cases
    // apart; the first remove_all clears what an earlier process with the same id may have left.
    // The iterator gives a folder before its contents, so each link finds its parent folder
    // already made.
    BrokenCopy() {
        dir_ = fs::temp_directory_path() /
               ("brumelka-broken-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::remove_all(dir_);
        const fs::path from = BRUMELKA_CONTENT;
        fs::create_directories(dir_);
        for (const auto& e : fs::recursive_directory_iterator(from)) {
            const fs::path to = dir_ / fs::relative(e.path(), from);
            if (e.is_directory())
                fs::create_directories(to);
            else
                fs::create_symlink(e.path(), to);
        }
    }
    // remove_all deletes a symbolic link itself without following it, so the default content stays
    // as it was.
    ~BrokenCopy() { fs::remove_all(dir_); }
    std::string path() const { return dir_.string(); }

    std::string Read(const std::string& rel) const {
        std::ifstream in(dir_ / rel, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // An ofstream follows a link, so without the removal the broken bytes would land in the
    // default content and spoil the other cases.
    void Write(const std::string& rel, const std::string& bytes) const {
        fs::remove(dir_ / rel);  // the link, not what it points at
        std::ofstream(dir_ / rel, std::ios::binary) << bytes;
    }
    // Only for files that stay valid JSON. A case that needs malformed text, a duplicate key or a
    // number no double holds must go through Read and Write instead.
    void Edit(const std::string& rel, const std::function<void(json&)>& edit) const {
        json j = json::parse(Read(rel));
        edit(j);
        Write(rel, j.dump(1));
    }

  private:
    fs::path dir_;
    static inline int counter_ = 0;
};

// The scene object of that name (depth first), for a case to break.
json& Named(json& scene, const std::string& name) {
    // A std::function, because the lambda calls itself. It returns a pointer into the scene, so
    // that the caller's change reaches the document and not a copy.
    std::function<json*(json&)> find = [&](json& list) -> json* {
        for (json& o : list) {
            if (!o.is_object()) continue;
            // The object is tested before its children and the search stops at the first hit, so
            // of two objects with the same name the earlier one in the file is broken.
            if (o.value("name", "") == name) return &o;
            if (o.contains("children"))
                if (json* f = find(o["children"])) return f;
        }
        return nullptr;
    };
    json* found = find(scene["objects"]);
    // Without the throw, a renamed object in the default content would leave a case with nothing
    // to break.
    if (!found) throw std::runtime_error("no object " + name + " in the default content");
    return *found;
}

// A PNG signature and header claiming the size, then filler: a file that would decode to gigabytes.
std::string HugePng(uint32_t w, uint32_t h, size_t filler) {
    // For 16000 by 16000 the header claims 256,000,000 pixels, far above the limit of 16777216,
    // while a filler of 1 << 20 keeps the file itself near one megabyte.
    std::string s = "\x89PNG\r\n\x1a\n";
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end. The first four bytes are the chunk's data length, 13: width and height of four bytes
    // each, then five single bytes.
    s += std::string("\0\0\0\x0dIHDR", 8);
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
    s += std::string("\x08\x02\0\0\0", 5) + std::string(4, '\0') + std::string(filler, '\0');
    return s;
}

// A WAV of 16-bit mono samples whose header says rate Hz and whose data chunk says it holds claimed bytes.
std::string Wav(uint32_t rate, uint32_t samples, uint32_t claimed) {
    // The n low bytes of v, lowest first, as WAV wants them: le(44100, 4) gives 44 AC 00 00.
    auto le = [](uint32_t v, int n) {
        std::string b;
        for (int i = 0; i < n; ++i) b += static_cast<char>((v >> (8 * i)) & 0xff);
        return b;
    };
    // The RIFF size counts everything after its own first 8 bytes, hence 36 bytes of header plus 2
    // for each sample. It comes from samples, not from claimed, so only the data chunk's size can
    // lie: 4410 samples are 8820 bytes, whatever claimed says.
    std::string s = "RIFF" + le(36 + 2 * samples, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
                    le(rate, 4) + le(rate * 2, 4) + le(2, 2) + le(16, 2) + "data" + le(claimed, 4);
    return s + std::string(2 * samples, '\x10');
}

// The file at rel replaced by something that is no file: a named pipe with no writer, a directory, a link.
void NotAFile(const BrokenCopy& c, const std::string& rel, const std::string& what) {
    const fs::path at = fs::path(c.path()) / rel;
    // The name must be free first: mkfifo, create_directory and create_symlink do not replace an
    // existing entry. What goes is the copy's link, not the default file.
    fs::remove(at);
    // Any value of what other than "pipe" and "directory" is taken as the target of a link, as
    // with /dev/zero. ASSERT_EQ returns on failure, which is why this function must be void.
    if (what == "pipe")
        ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
    else if (what == "directory")
        fs::create_directory(at);
    else
        fs::create_symlink(what, at);
}

// One way to break the content and the fault it must give. Both tests below use each case, the one
// by playing the copy and the other by checking it, so breakIt has to work on any fresh copy.
struct Case {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::function<void(const BrokenCopy&)> breakIt;
    // The one fault: whole, or "START*END" for a fault whose middle (a line and column) the case does not
    // fix.
    std::string fault;
    bool fatal = false;  // the game cannot start: the fault ends the program (exit status 1)
    int deadScene = -1;  // the scene that cannot be opened, if any
};

// GoogleTest finds this by argument lookup and prints the case's name; otherwise it would dump the
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Only the first star is a wildcard. The length test keeps the two ends from sharing characters:
// "ab*bc" must not match "abc", which is shorter than 2 + 2. With nothing after the star, any
// ending will do.
bool Matches(const std::string& fault, const std::string& pattern) {
    auto star = pattern.find('*');
    if (star == std::string::npos) return fault == pattern;
    const std::string start = pattern.substr(0, star), end = pattern.substr(star + 1);
    return fault.size() >= start.size() + end.size() && fault.rfind(start, 0) == 0 &&
           fault.compare(fault.size() - end.size(), end.size(), end) == 0;
}

// Paths are relative to the content folder, the form in which the faults name them. The memo scene
// has index 3, hence the deadScene of the cases that keep it from opening.
const char* kMemo = "scenes/memo.json";
const char* kStart = "scenes/start.json";

// Each case must give exactly one fault in a whole play, so it should break one thing and leave
// the rest valid. With fatal and deadScene left out, the game has to start and reach every scene
// despite the fault.
const Case kCases[] = {
    {"scene_list_empty", [](const BrokenCopy& c) { c.Write("scenes/scenes.json", "[]"); },
     "scenes/scenes.json: no scenes; a list of scene file paths is needed", true},
    {"scene_list_not_names", [](const BrokenCopy& c) { c.Write("scenes/scenes.json", "[1, 2]"); },
     "scenes/scenes.json: [0]: a scene file path is needed, got 1", true},
    {"scene_not_an_object", [](const BrokenCopy& c) { c.Write(kMemo, "[1, 2, 3]"); },
     "scenes/memo.json: a scene object is needed, got [1,2,3]", false, 3},
    {"background_of_texts",
     [](const BrokenCopy& c) { c.Edit(kMemo, [](json& s) {
                                   s["background"] = {"x", "y", "z"};
                               }); },
     "scenes/memo.json: background: three whole numbers from 0 to 255 are needed, got [\"x\",\"y\",\"z\"]"},
    {"position_of_texts",
     [](const BrokenCopy& c) { c.Edit(kMemo, [](json& s) {
                                   // Two bare strings make a JSON list. The library would build an
                                   // object only if each element were itself a pair with a string
                                   // first.
                                   Named(s, "panel8")["pos"] = {"a", "b"};
                               }); },
     "scenes/memo.json: Canvas/panel8.pos: two or three numbers from -1e+06 to 1e+06 are needed, got "
     "[\"a\",\"b\"]"},
    {"number_beyond_a_double",
     [](const BrokenCopy& c) {
         std::string s = c.Read(kMemo);
         // Done in the text, since a json value cannot carry 1e400: the largest double is about
         // 1.8e308. The 8 characters replaced are the key and its opening bracket, put back with
         // the new number in front of the old ones.
         s.replace(s.find("\"pos\": ["), 8, "\"pos\": [1e400, ");
         c.Write(kMemo, s);
     },
     "scenes/memo.json: malformed JSON at line *: number overflow parsing '1e400'", false, 3},
    {"negative_panel_size",
     [](const BrokenCopy& c) { c.Edit(kMemo, [](json& s) {
                                   // Negative numbers are fine in a pos, whose range starts at
                                   // -1e+06, but a size starts at 0.
                                   Named(s, "panel8")["size"] = {-3640, -1340};
                               }); },
     "scenes/memo.json: Canvas/panel8.size: two or three numbers from 0 to 1e+06 are needed, got "
     "[-3640,-1340]"},
    {"label_of_ten_megabytes",
     [](const BrokenCopy& c) {
         // The expected fault gives the length of the text and does not quote it, so the message
         // stays short however long the label is.
         c.Edit(kMemo,
                [](json& s) { Named(s, "txtPuzzleMatch")["text"]["text"] = std::string(10'000'000, 'a'); });
     },
     "scenes/memo.json: Canvas/txtPuzzleMatch.text.text: a text of 10000000 bytes, more than the 4096 a text "
     "may "
     "have"},
    {"label_of_100000_characters",
     [](const BrokenCopy& c) {
         c.Edit(kMemo, [](json& s) { Named(s, "txtTime")["text"]["text"] = std::string(100'000, 'x'); });
     },
     "scenes/memo.json: Canvas/txtTime.text.text: a text of 100000 bytes, more than the 4096 a text may "
     "have"},
    {"nesting_30000_deep",
     [](const BrokenCopy& c) {
         // Each opening has its closing, so the text is well-formed JSON and depth is the only
         // thing wrong with it. It is put together as a string, without building a tree of that
         // depth here.
         std::string s = "{\"objects\": [";
         for (int i = 0; i < 30000; ++i) s += "{\"children\": [";
         for (int i = 0; i < 30000; ++i) s += "]}";
         c.Write(kMemo, s + "]}");
     },
     "scenes/memo.json: nested more than 64 deep (at line 1, column *)", false, 3},
    {"start_scene_without_its_game_manager",
     [](const BrokenCopy& c) {
         // Only the GameManager component goes. The object of the same name stays, and so does its
         // SoundManager, so the fault concerns one missing class.
         c.Edit(kStart, [](json& s) {
             json& list = Named(s, "GameManager")["components"];
             for (size_t i = 0; i < list.size(); ++i)
                 if (list[i]["type"] == "GameManager") list.erase(i);
         });
     },
     "scenes/start.json: GameManager: the start scene has no GameManager"},
    {"picture_of_16000_by_16000_in_a_megabyte",
     [](const BrokenCopy& c) { c.Write("ui/bg_game.png", HugePng(16000, 16000, 1 << 20)); },
     "ui/bg_game.png: picture: 16000 x 16000 pixels, more than the 16777216 a picture may have"},
    {"picture_that_does_not_decode",
     [](const BrokenCopy& c) { c.Write("ui/bg_start.png", HugePng(64, 64, 0) + "not deflated"); },
     "ui/bg_start.png: picture: PNG cannot be decoded*"},
    {"fault_text_with_invalid_utf8",
     [](const BrokenCopy& c) {
         std::string s = c.Read(kMemo);
         // The 13 characters are the name and its two quotes. 0xC3 opens a two-byte UTF-8 sequence
         // and 0x28, a plain parenthesis, cannot continue it. The expected fault shows U+FFFD in
         // place of the bad byte, so the message itself is valid UTF-8.
         s.replace(s.find("\"MemoManager\""), 13, "\"Memo\xc3\x28Manager\"");
         c.Write(kMemo, s);
     },
     "scenes/memo.json: malformed JSON at line *ill-formed UTF-8 byte; last read: '\"Memo\xEF\xBF\xBD('",
     false, 3},
    {"memory_record_all_empty",
     [](const BrokenCopy& c) {
         // A board of 8 tiles is 4 pairs, so it takes 4 different pictures; empty entries count as
         // none.
         c.Edit("packs/si/Memo.json", [](json& r) {
             r["ikons"] = json::array({nullptr, nullptr, nullptr, nullptr, nullptr});
         });
     },
     "packs/si/Memo.json: ikons: 0 different pictures, at least 4 needed for a board of 8 tiles"},
    {"memory_record_of_one_picture",
     [](const BrokenCopy& c) {
         // Five entries are filled, yet the count is of different pictures, so the same one
         // repeated counts once.
         c.Edit("packs/si/Memo.json", [](json& r) {
             r["ikons"] =
                 json::array({r["ikons"][0], r["ikons"][0], r["ikons"][0], r["ikons"][0], r["ikons"][0]});
         });
     },
     "packs/si/Memo.json: ikons: 1 different picture, at least 4 needed for a board of 8 tiles"},
    {"component_class_that_does_not_exist",
     [](const BrokenCopy& c) {
         // The innermost braces are a pair, the next ones make an object of it and the outer ones
         // the list around it: [{"type": "Clock"}].
         c.Edit(kMemo, [](json& s) { Named(s, "txtTime")["components"] = {{{"type", "Clock"}}}; });
     },
     "scenes/memo.json: Canvas/txtTime: no component class \"Clock\""},
    {"field_that_does_not_exist",
     [](const BrokenCopy& c) {
         // This case and the next three each spoil one reference in the manager's fields: an
         // unknown key, a known key naming a missing object, a number in place of a name, and a
         // missing template. The first component of the object must be the MemoManager.
         c.Edit(kMemo,
                [](json& s) { Named(s, "MemoManager")["components"][0]["fields"]["txtClock"] = "txtTime"; });
     },
     "scenes/memo.json: MemoManager/MemoManager.txtClock: no such field"},
    {"object_that_does_not_exist",
     [](const BrokenCopy& c) {
         c.Edit(kMemo,
                [](json& s) { Named(s, "MemoManager")["components"][0]["fields"]["txtTime"] = "txtClock"; });
     },
     "scenes/memo.json: MemoManager/MemoManager.txtTime: no object named \"txtClock\""},
    {"field_of_the_wrong_type",
     [](const BrokenCopy& c) {
         c.Edit(kMemo, [](json& s) { Named(s, "MemoManager")["components"][0]["fields"]["txtTime"] = 7; });
     },
     "scenes/memo.json: MemoManager/MemoManager.txtTime: an object name is needed, got 7"},
    {"template_that_does_not_exist",
     [](const BrokenCopy& c) {
         c.Edit(kMemo,
                [](json& s) { Named(s, "MemoManager")["components"][0]["fields"]["btnPrefab"] = "tile"; });
     },
     "scenes/memo.json: MemoManager/MemoManager.btnPrefab: no template named \"tile\""},
    {"operation_that_does_not_exist",
     [](const BrokenCopy& c) {
         // The class named in the click stays valid and only its method is unknown, so the fault
         // has to name both.
         c.Edit(kMemo, [](json& s) { Named(s, "btnTime")["button"]["onClick"][0]["method"] = "TimeOnOff"; });
     },
     "scenes/memo.json: Canvas/btnTime.onClick[0]: \"MemoManager\" has no operation MemoManager.TimeOnOff"},
    // A recording's header: a rate SDL's converter overran its buffers on, read before anything converts.
    {"recording_of_one_hertz", [](const BrokenCopy& c) { c.Write("snd/click.ogg", Wav(1, 86'000, 172'000)); },
     "snd/click.ogg: recording: a rate of 1 Hz; a recording needs 8000 to 192000 Hz"},
    {"recording_cut_in_half",
     [](const BrokenCopy& c) {
         // The first half keeps the start of the stream, so the file is still recognised as Ogg
         // and fails for its missing end.
         const std::string whole = c.Read("snd/click.ogg");
         c.Write("snd/click.ogg", whole.substr(0, whole.size() / 2));
     },
     "snd/click.ogg: recording: the Ogg stream is cut short*"},
    {"wav_whose_data_size_lies",
     [](const BrokenCopy& c) { c.Write("snd/click.ogg", Wav(44100, 4410, 1 << 30)); },
     "snd/click.ogg: recording: the WAV's data chunk says 1073741824 bytes, the file holds 8820"},
    // Only regular files are read, never waited on, and within their kind's cap.
    {"recording_that_is_a_named_pipe", [](const BrokenCopy& c) { NotAFile(c, "snd/click.ogg", "pipe"); },
     "snd/click.ogg: recording: a named pipe, not a file"},
    {"recording_that_is_a_directory", [](const BrokenCopy& c) { NotAFile(c, "snd/click.ogg", "directory"); },
     "snd/click.ogg: recording: a directory, not a file"},
    {"recording_linked_to_dev_zero", [](const BrokenCopy& c) { NotAFile(c, "snd/click.ogg", "/dev/zero"); },
     "snd/click.ogg: recording: a device, not a file"},
    {"recording_of_200_megabytes",
     [](const BrokenCopy& c) {
         // With 0 samples only the header is written, and Write has replaced the link by a real
         // file. That must come before resize_file, which would follow a link and grow the default
         // recording. 200u << 20 is 209715200 bytes, against a cap of 16777216.
         c.Write("snd/click.ogg", Wav(44100, 0, 200u << 20));
         fs::resize_file(fs::path(c.path()) / "snd/click.ogg", 200u << 20);  // sparse: nothing is written
     },
     "snd/click.ogg: recording: 209715200 bytes, more than the 16777216 bytes a recording may have"},
    {"picture_that_is_a_named_pipe", [](const BrokenCopy& c) { NotAFile(c, "ui/bg_game.png", "pipe"); },
     "ui/bg_game.png: picture: a named pipe, not a file"},
    {"scene_that_is_a_named_pipe", [](const BrokenCopy& c) { NotAFile(c, kMemo, "pipe"); },
     "scenes/memo.json: a named pipe, not a file", false, 3},
    {"scene_with_a_key_twice",
     [](const BrokenCopy& c) {
         // The two keys are put in as text because a json object holds a key once; what followed
         // the scene's first brace is kept behind them.
         std::string s = c.Read(kMemo);
         c.Write(kMemo,
                 "{\"background\": [0, 0, 0], \"background\": [9, 9, 9], " + s.substr(s.find('{') + 1));
     },
     "scenes/memo.json: the key \"background\" appears twice in one object", false, 3},
    {"picture_without_iend",
     [](const BrokenCopy& c) {
         // The closing IEND chunk is 12 bytes: length 4, type 4, no data, checksum 4. The picture
         // data before it stays whole, so only the missing end can be at fault.
         const std::string whole = c.Read("ui/bg_start.png");
         c.Write("ui/bg_start.png", whole.substr(0, whole.size() - 12));
     },
     "ui/bg_start.png: picture: PNG cannot be decoded: the file ends without IEND"},
    {"font_with_random_bytes_inside",
     [](const BrokenCopy& c) {
         std::string font = c.Read("fonts/Andika-Regular.ttf");
         // The damage sits in the middle of the file, past the table directory at its front, so
         // the font still opens as one and a table checksum has to catch it. Which table is hit
         // depends on the font, hence the star in the fault.
         for (size_t i = 0; i < 64; ++i) font[font.size() / 2 + i] = static_cast<char>(i * 37 + 11);
         c.Write("fonts/Andika-Regular.ttf", font);
     },
     "fonts/Andika-Regular.ttf: font: the font's * table does not match its checksum: the file is damaged"},
    // A number where the game needs an integer is one, or a fault, in the reader the check shares.
    {"game_button_scene_of_three_and_a_half",
     [](const BrokenCopy& c) {
         // The argument is a scene index. Cut down to a whole number, 3.5 would quietly open scene
         // 3, the memory game; it must be refused, which leaves that scene unreached.
         c.Edit("scenes/gloska_menu.json",
                [](json& s) { Named(s, "btnGameMemo")["button"]["onClick"][0]["args"] = {3.5}; });
     },
     "scenes/gloska_menu.json: *btnGameMemo.onClick[0]: argument 1: a whole number is needed, got 3.5", false,
     3},
    {"game_button_scene_beyond_the_list",
     [](const BrokenCopy& c) {
         // 9 is a proper whole number, so the button itself is accepted and the fault comes from
         // the scene list, although the edited file is the menu.
         c.Edit("scenes/gloska_menu.json",
                [](json& s) { Named(s, "btnGameMemo")["button"]["onClick"][0]["args"] = {9}; });
     },
     "scenes/scenes.json: no scene 9", false, 3},
    {"phoneme_button_of_thirteen",
     [](const BrokenCopy& c) {
         // 13 is the first number past the end, since phonemes run from 0 to 12.
         c.Edit("scenes/main_menu.json",
                [](json& s) { Named(s, "btnGloska1")["components"][0]["fields"]["numberGloski"] = 13; });
     },
     "scenes/main_menu.json: *btnGloska1/BtnGloskaMenu.numberGloski: no phoneme 13; phonemes are numbered 0 "
     "to "
     "12"},
    {"phoneme_button_of_int_min",
     [](const BrokenCopy& c) {
         // The smallest 32-bit int still fits the field's type, so the range test has to refuse
         // it, not the conversion. The LL keeps the literal in a 64-bit type.
         c.Edit("scenes/main_menu.json", [](json& s) {
             Named(s, "btnGloska1")["components"][0]["fields"]["numberGloski"] = -2147483648LL;
         });
     },
     "scenes/main_menu.json: *btnGloska1/BtnGloskaMenu.numberGloski: no phoneme -2147483648; phonemes are "
     "numbered 0 to 12"},
    {"short_clip_list",
     [](const BrokenCopy& c) {
         // The component is looked up by type because this object carries more than one. Erasing
         // index 3 removes the fourth clip and leaves the 3 entries the fault speaks of.
         c.Edit(kStart, [](json& s) {
             for (json& comp : Named(s, "GameManager")["components"])
                 if (comp["type"] == "SoundManager") comp["fields"]["audioClips"].erase(3);
         });
     },
     "scenes/start.json: GameManager/SoundManager.audioClips: 3 entries, at least 4 needed"},
};

// The game played over every screen: the start, the phoneme menu, each game and back.
struct Played {
    std::vector<std::string> faults;
    // Where the world really stood after each visit, not which scene was asked for.
    std::set<int> scenes;
    // The dump command reported no error and its file parses as JSON.
    bool dumped = false;
};

// Plays one content folder from start to end and returns what happened. The set-up comes before
// Boot, because the classes and the start scene's requirements must be known when scenes are
// built. For a fatal case the ContentFault leaves this function as an exception, and no Played is
// returned.
Played Play(const std::string& content) {
    Played p;
    eng::World world(content);
    brumelka::SetUpGameWorld(world);
    world.faultsToStderr = false;
    // A fixed seed makes every run deal the same boards, so a fault that depends on the draw
    // repeats.
    world.Seed(7);
    world.http.endpointOverride = "https://127.0.0.1:1/register.php";  // nothing listens there
    eng::Headless driver(world, 480, 270);
    driver.drawFrames = true;  // every screen drawn, as the window would
    world.Boot();
    // Forty frames give a screen time to load and run before its index is noted. A scene that
    // fails to open is therefore missing from the set.
    auto visit = [&] {
        driver.Frames(40);
        p.scenes.insert(world.sceneIndex());
    };
    visit();
    // A tap that fails is not an error here; the scene it should have led to is then absent from
    // scenes, and the test reports that.
    if (driver.Tap("btnAppStart")) visit();
    if (driver.Tap("btnGloska0")) visit();
    // Each round starts again from scene 2, the menu with the game buttons, so that one game that
    // cannot open does not keep the later ones from being tried. The single frame lets the menu
    // load before the tap.
    for (const brumelka::GameInfo& game : brumelka::kGames) {
        world.LoadScene(2);
        driver.Frames(1);
        if (driver.Tap(std::string(game.menuButton))) visit();
    }
    world.LoadScene(0);
    visit();
    // Written inside the copy, so it is deleted together with it.
    const std::string dump = content + "/dump.json";
    p.dumped = driver.Run("dump " + dump).empty() && json::accept(std::ifstream(dump));
    // Taken last, so faults raised by any screen or by the dump are included.
    p.faults = world.faults();
    return p;
}

class BrokenContent : public ::testing::TestWithParam<Case> {};

TEST_P(BrokenContent, TheGameSurvivesWithOneNamedFaultAndEveryScreenGoesOn) {
    const Case& c = GetParam();
    BrokenCopy copy;
    c.breakIt(copy);
    // A fatal case passes only if Play throws the expected ContentFault; there is no Played to
    // inspect, so the test ends here.
    if (c.fatal) {
        try {
            Play(copy.path());
            ADD_FAILURE() << "the game started";
        } catch (const eng::ContentFault& f) {
            EXPECT_TRUE(Matches(f.what(), c.fault)) << f.what();
        }
        return;
    }
    Played p = Play(copy.path());
    std::string all;
    for (const std::string& f : p.faults) all += "\n  " + f;
    // Exactly one: a fault reported again on each visit, or a second one that follows from the
    // first, fails the case. It is an ASSERT because the next line reads the first entry.
    ASSERT_EQ(p.faults.size(), 1u) << all;
    EXPECT_TRUE(Matches(p.faults[0], c.fault)) << p.faults[0];
    EXPECT_TRUE(p.dumped) << "the dump is valid JSON";
    // The scenes are numbered 0 to 7. The dead one is passed over, and the others must have been
    // reached in spite of the fault.
    for (int scene = 0; scene < 8; ++scene) {
        if (scene == c.deadScene) continue;
        EXPECT_TRUE(p.scenes.count(scene)) << "scene " << scene << " was not reached";
    }
}

INSTANTIATE_TEST_SUITE_P(Copies, BrokenContent, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The check on every broken copy in one run (each picture is decoded once): it reports the game's fault, in
// the game's words, or, for a picture, the same file and reason where the picture is named.
TEST(BrokenContentCheck, ReportsEveryFaultTheGameWouldMeet) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the check is the same code as the game's; the sanitizer build plays the copies";
#endif
    // The cases share one test, so SCOPED_TRACE names the case in a failure, and a plain EXPECT at
    // the end lets the remaining ones run. Each copy is deleted before the next is made.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        BrokenCopy copy;
        c.breakIt(copy);
        const auto faults = brumelka::content::CheckContent(copy.path()).Faults();
        const std::string& game = c.fault;
        // The game's fault names the file it met ("F: picture: why", "F: why"); the check's may name it where
        // a scene or record uses it ("scene: field: F: why").
        std::string file, reason;
        // The bare colon comes last because it occurs in the other three as well. "ui/bg_game.png:
        // picture: 16000 x 16000 pixels" splits into the file and "16000 x 16000 pixels"; with the
        // colon first, the reason would begin with "picture".
        for (const char* kind : {": picture: ", ": recording: ", ": font: ", ": "}) {
            if (const auto at = game.find(kind); at != std::string::npos) {
                file = game.substr(0, at), reason = game.substr(at + std::strlen(kind));
                break;
            }
        }
        bool reported = false;
        std::string all;
        for (const std::string& f : faults) {
            all += "\n  " + f;
            // The 4 is the two characters on either side of the file name, so the comparison
            // starts right at the reason. The reason may still hold a star, which Matches handles.
            const auto at = f.find(": " + file + ": ");
            reported |= Matches(f, game) ||
                        (at != std::string::npos && Matches(f.substr(at + file.size() + 4), reason));
        }
        EXPECT_TRUE(reported) << game << "\nnot in" << all;
    }
}

// SDL on its dummy drivers, with fonts, for every test of this program.
class Sdl : public ::testing::Environment {
  public:
    // GoogleTest calls this once before the first test and TearDown once after the last, so the
    // tests share one SDL.
    void SetUp() override { sdl_ = std::make_unique<eng::HeadlessSdl>(); }
    void TearDown() override { sdl_.reset(); }

  private:
    std::unique_ptr<eng::HeadlessSdl> sdl_;
};
// Runs while the program's globals are initialised, before the tests start. GoogleTest takes
// ownership of the object, so nothing here may delete it; the constant exists only to let the call
// stand at namespace level.
const auto* const kSdl = ::testing::AddGlobalTestEnvironment(new Sdl);

}  // namespace
