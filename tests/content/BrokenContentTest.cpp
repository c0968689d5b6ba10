// Broken copies of the default content: for each, the game (this build, with or without the sanitizers) plays
// every screen and survives with the one fault that names the file, object and field, the screens go on, and
// the content check reports the same fault before the game ever meets it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "Check.h"
#include "Driver.h"
#include "Registration.h"
#include "World.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The default content seen through links, so that a case changes only the files it breaks.
class BrokenCopy {
  public:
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
    ~BrokenCopy() { fs::remove_all(dir_); }
    std::string path() const { return dir_.string(); }

    std::string Read(const std::string& rel) const {
        std::ifstream in(dir_ / rel, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(const std::string& rel, const std::string& bytes) const {
        fs::remove(dir_ / rel);  // the link, not what it points at
        std::ofstream(dir_ / rel, std::ios::binary) << bytes;
    }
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
    std::function<json*(json&)> find = [&](json& list) -> json* {
        for (json& o : list) {
            if (!o.is_object()) continue;
            if (o.value("name", "") == name) return &o;
            if (o.contains("children"))
                if (json* f = find(o["children"])) return f;
        }
        return nullptr;
    };
    json* found = find(scene["objects"]);
    if (!found) throw std::runtime_error("no object " + name + " in the default content");
    return *found;
}

// A PNG signature and header claiming the size, then filler: a file that would decode to gigabytes.
std::string HugePng(uint32_t w, uint32_t h, size_t filler) {
    std::string s = "\x89PNG\r\n\x1a\n";
    s += std::string("\0\0\0\x0dIHDR", 8);
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
    s += std::string("\x08\x02\0\0\0", 5) + std::string(4, '\0') + std::string(filler, '\0');
    return s;
}

struct Case {
    const char* name;
    std::function<void(const BrokenCopy&)> breakIt;
    // The one fault: whole, or "START*END" for a fault whose middle (a line and column) the case does not
    // fix.
    std::string fault;
    bool fatal = false;  // the game cannot start: the fault ends the program (exit status 1)
    int deadScene = -1;  // the scene that cannot be opened, if any
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

bool Matches(const std::string& fault, const std::string& pattern) {
    auto star = pattern.find('*');
    if (star == std::string::npos) return fault == pattern;
    const std::string start = pattern.substr(0, star), end = pattern.substr(star + 1);
    return fault.size() >= start.size() + end.size() && fault.rfind(start, 0) == 0 &&
           fault.compare(fault.size() - end.size(), end.size(), end) == 0;
}

const char* kMemo = "scenes/memo.json";
const char* kStart = "scenes/start.json";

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
                                   Named(s, "panel8")["pos"] = {"a", "b"};
                               }); },
     "scenes/memo.json: Canvas/panel8.pos: two or three numbers from -1e+06 to 1e+06 are needed, got "
     "[\"a\",\"b\"]"},
    {"number_beyond_a_double",
     [](const BrokenCopy& c) {
         std::string s = c.Read(kMemo);
         s.replace(s.find("\"pos\": ["), 8, "\"pos\": [1e400, ");
         c.Write(kMemo, s);
     },
     "scenes/memo.json: malformed JSON at line *: number overflow parsing '1e400'", false, 3},
    {"negative_panel_size",
     [](const BrokenCopy& c) { c.Edit(kMemo, [](json& s) {
                                   Named(s, "panel8")["size"] = {-3640, -1340};
                               }); },
     "scenes/memo.json: Canvas/panel8.size: two or three numbers from 0 to 1e+06 are needed, got "
     "[-3640,-1340]"},
    {"label_of_ten_megabytes",
     [](const BrokenCopy& c) {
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
         std::string s = "{\"objects\": [";
         for (int i = 0; i < 30000; ++i) s += "{\"children\": [";
         for (int i = 0; i < 30000; ++i) s += "]}";
         c.Write(kMemo, s + "]}");
     },
     "scenes/memo.json: nested more than 64 deep (at line 1, column *)", false, 3},
    {"start_scene_without_its_game_manager",
     [](const BrokenCopy& c) {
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
         s.replace(s.find("\"MemoManager\""), 13, "\"Memo\xc3\x28Manager\"");
         c.Write(kMemo, s);
     },
     "scenes/memo.json: malformed JSON at line *ill-formed UTF-8 byte; last read: '\"Memo\xEF\xBF\xBD('",
     false, 3},
    {"memory_record_all_empty",
     [](const BrokenCopy& c) {
         c.Edit("packs/si/Memo.json", [](json& r) {
             r["ikons"] = json::array({nullptr, nullptr, nullptr, nullptr, nullptr});
         });
     },
     "packs/si/Memo.json: ikons: 0 different pictures, at least 4 needed for a board of 8 tiles"},
    {"memory_record_of_one_picture",
     [](const BrokenCopy& c) {
         c.Edit("packs/si/Memo.json", [](json& r) {
             r["ikons"] =
                 json::array({r["ikons"][0], r["ikons"][0], r["ikons"][0], r["ikons"][0], r["ikons"][0]});
         });
     },
     "packs/si/Memo.json: ikons: 1 different picture, at least 4 needed for a board of 8 tiles"},
    {"component_class_that_does_not_exist",
     [](const BrokenCopy& c) {
         c.Edit(kMemo, [](json& s) { Named(s, "txtTime")["components"] = {{{"type", "Clock"}}}; });
     },
     "scenes/memo.json: Canvas/txtTime: no component class \"Clock\""},
    {"field_that_does_not_exist",
     [](const BrokenCopy& c) {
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
         c.Edit(kMemo, [](json& s) { Named(s, "btnTime")["button"]["onClick"][0]["method"] = "TimeOnOff"; });
     },
     "scenes/memo.json: Canvas/btnTime.onClick[0]: \"MemoManager\" has no operation MemoManager.TimeOnOff"},
    {"short_clip_list",
     [](const BrokenCopy& c) {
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
    std::set<int> scenes;
    bool dumped = false;
};

Played Play(const std::string& content) {
    Played p;
    eng::World world(content);
    brumelka::SetUpGameWorld(world);
    world.faultsToStderr = false;
    world.Seed(7);
    world.http.endpointOverride = "https://127.0.0.1:1/register.php";  // nothing listens there
    eng::Headless driver(world, 480, 270);
    driver.drawFrames = true;  // every screen drawn, as the window would
    world.Boot();
    auto visit = [&] {
        driver.Frames(40);
        p.scenes.insert(world.sceneIndex());
    };
    visit();
    if (driver.Tap("btnAppStart")) visit();
    if (driver.Tap("btnGloska0")) visit();
    for (const char* game :
         {"btnGameMemo", "btnGameSlowa", "btnGameSylaby", "btnGameZdania", "btnGameZwroty"}) {
        world.LoadScene(2);
        driver.Frames(1);
        if (driver.Tap(game)) visit();
    }
    world.LoadScene(0);
    visit();
    const std::string dump = content + "/dump.json";
    p.dumped = driver.Run("dump " + dump).empty() && json::accept(std::ifstream(dump));
    p.faults = world.faults();
    return p;
}

class BrokenContent : public ::testing::TestWithParam<Case> {};

TEST_P(BrokenContent, TheGameSurvivesWithOneNamedFaultAndEveryScreenGoesOn) {
    const Case& c = GetParam();
    BrokenCopy copy;
    c.breakIt(copy);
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
    ASSERT_EQ(p.faults.size(), 1u) << all;
    EXPECT_TRUE(Matches(p.faults[0], c.fault)) << p.faults[0];
    EXPECT_TRUE(p.dumped) << "the dump is valid JSON";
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
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        BrokenCopy copy;
        c.breakIt(copy);
        const auto faults = brumelka::content::CheckContent(copy.path()).Faults();
        const std::string& game = c.fault;
        // A picture's fault names the picture; the check's names it where a scene or record shows it.
        const auto picture = game.find(": picture: ");
        const std::string file = game.substr(0, picture), reason = game.substr(picture + 11);
        bool reported = false;
        std::string all;
        for (const std::string& f : faults) {
            all += "\n  " + f;
            const auto at = f.find(": " + file + ": ");
            reported |= Matches(f, game) || (picture != std::string::npos && at != std::string::npos &&
                                             Matches(f.substr(at + file.size() + 4), reason));
        }
        EXPECT_TRUE(reported) << game << "\nnot in" << all;
    }
}

// SDL on its dummy drivers, with fonts, for every test of this program.
class Sdl : public ::testing::Environment {
  public:
    void SetUp() override { sdl_ = std::make_unique<eng::HeadlessSdl>(); }
    void TearDown() override { sdl_.reset(); }

  private:
    std::unique_ptr<eng::HeadlessSdl> sdl_;
};
const auto* const kSdl = ::testing::AddGlobalTestEnvironment(new Sdl);

}  // namespace
