// The check reads scenes as the game does: each kind of scene fault the game would meet is reported by the
// check, once, in the game's own words.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include <Assets.h>
#include <Fault.h>

#include "Check.h"
#include "ContentFixture.h"
#include "ContentRecords/Pack.h"
#include "ContentRecords/Slowa.h"
#include "ContentRecords/Zwroty.h"

namespace brumelka {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::EditJson;

// One row of the table below: an edit to good scenes and the message it must cause. The edit is
// handed both scenes, so it may touch either one.
struct SceneBreakage {
    // Also becomes the name of the test, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::function<void(json& games, json& start)> breakIt;
    const char* fault;  // the one fault expected, whole
};

class CheckScenesTest : public ::testing::TestWithParam<SceneBreakage> {};

// Starts from freshly written good content, breaks one thing in memory, writes both scenes back
// and runs the whole check over the folder. A second fault would mean that one mistake is reported
// twice or sets off a false alarm elsewhere.
TEST_P(CheckScenesTest, ReportsTheGamesOneFault) {
    test::TempDir dir;
    test::WriteGoodContent(dir.path());
    json games = test::ReadJson(dir.path(), "scenes/games.json");
    json start = test::ReadJson(dir.path(), "scenes/start.json");
    GetParam().breakIt(games, start);
    test::WriteJson(dir.path(), "scenes/games.json", games);
    test::WriteJson(dir.path(), "scenes/start.json", start);
    const auto faults = content::CheckContent(dir.path()).Faults();
    std::string all;
    for (const auto& f : faults) all += "\n  " + f;
    // Has to be fatal: with an empty list, faults[0] below would read past its end.
    ASSERT_EQ(faults.size(), 1u) << all;
    EXPECT_EQ(faults[0], GetParam().fault);
}

// Returns a reference into the document, so edits made through it reach the scene that is written
// back. Canvas is found by its place and not by its name, so it must stay the first object of the
// good scene.
json& Canvas(json& games) {
    return games["objects"][0];
}
// Works the same way, so Managers must stay the second object.
json& Managers(json& games) {
    return games["objects"][1];
}

// The edits count on the order of the good content: Managers starts with MemoManager, Canvas has
// btnMenu0 as child 0 and panel0 as child 8, and the second object of the start scene holds
// GameManager, then SoundManager. Reordering the fixture makes these rows break something else.
const SceneBreakage kSceneBreakages[] = {
    {"component_class_that_does_not_exist",
     [](json& g, json&) {
         // Added after the good components, which are still read as before, so only the unknown
         // class is at fault.
         Managers(g)["components"].push_back({{"type", "MemoManagr"}});
     },
     "scenes/games.json: Managers: no component class \"MemoManagr\""},
    {"field_that_does_not_exist",
     [](json& g, json&) { Managers(g)["components"][0]["fields"]["panel"] = "Canvas/panel0"; },
     "scenes/games.json: Managers/MemoManager.panel: no such field"},
    {"object_that_does_not_exist",
     [](json& g, json&) { Managers(g)["components"][0]["fields"]["txtTime"] = "Canvas/clock"; },
     "scenes/games.json: Managers/MemoManager.txtTime: no object named \"Canvas/clock\""},
    {"object_without_the_widget_named",
     [](json& g, json&) { Managers(g)["components"][0]["fields"]["txtTime"] = "Canvas/panel0"; },
     "scenes/games.json: Managers/MemoManager.txtTime: object \"Canvas/panel0\" has no Text"},
    {"template_that_does_not_exist",
     [](json& g, json&) { Managers(g)["components"][0]["fields"]["btnPrefab"] = "Tile"; },
     "scenes/games.json: Managers/MemoManager.btnPrefab: no template named \"Tile\""},
    {"operation_that_does_not_exist",
     [](json& g, json&) {
         // A list of one call, hence onClick[0] in the fault. The target and the component both
         // exist, so only the method name can be refused.
         Canvas(g)["children"][0]["button"]["onClick"] = {
             {{"target", "Managers"}, {"component", "MemoManager"}, {"method", "SetPanels"}, {"args", {1}}}};
     },
     "scenes/games.json: Canvas/btnMenu0.onClick[0]: \"Managers\" has no operation MemoManager.SetPanels"},
    {"wrong_field_type", [](json& g, json&) { Managers(g)["components"][0]["fields"]["txtTime"] = 5; },
     "scenes/games.json: Managers/MemoManager.txtTime: an object name is needed, got 5"},
    {"list_field_that_names_no_list",
     [](json& g, json&) { Managers(g)["components"][0]["fields"]["panels"] = "Canvas/panel0"; },
     "scenes/games.json: Managers/MemoManager.panels: a list, or the path of a JSON file that holds one, is "
     "needed; Canvas/panel0: no such file"},
    {"whole_number_out_of_range",
     [](json& g, json&) {
         // No integer type holds 1e300, and converting such a double to one is undefined in C++,
         // so the range has to be tested on the number as read.
         Canvas(g)["children"][8]["layout"] = {{"columns", 1e300}};
     },
     "scenes/games.json: Canvas/panel0.layout.columns: a whole number from 0 to 1000 is needed, got 1e+300"},
    {"negative_size",
     [](json& g, json&) {
         // Only the width is out of range, yet the message shows the whole pair. Sizes stop at 0,
         // while positions may go down to -1e+06.
         Canvas(g)["children"][8]["size"] = {-3640, 1400};
     },
     "scenes/games.json: Canvas/panel0.size: two or three numbers from 0 to 1e+06 are needed, got "
     "[-3640,1400]"},
    {"position_of_texts",
     [](json& g, json&) {
         // Two entries, so the count is right and only their kind is wrong.
         Canvas(g)["children"][8]["pos"] = {"a", "b"};
     },
     "scenes/games.json: Canvas/panel0.pos: two or three numbers from -1e+06 to 1e+06 are needed, got "
     "[\"a\",\"b\"]"},
    {"background_of_texts",
     [](json& g, json&) {
         g["background"] = {"x", "y", "z"};
     },
     "scenes/games.json: background: three whole numbers from 0 to 255 are needed, got [\"x\",\"y\",\"z\"]"},
    {"huge_text",
     [](json& g, json&) {
         // The limit is in bytes: 100000 against 4096. The message gives the length and not the
         // text, which keeps it readable.
         Canvas(g)["children"][8]["text"] = {{"text", std::string(100000, 'x')}};
     },
     "scenes/games.json: Canvas/panel0.text.text: a text of 100000 bytes, more than the 4096 a text may "
     "have"},
    {"missing_game_manager", [](json&, json& s) { s["objects"][1]["components"].erase(0); },
     "scenes/start.json: GameManager: the start scene has no GameManager"},
    {"short_clip_list",
     [](json&, json& s) { s["objects"][1]["components"][1]["fields"]["audioClips"].erase(3); },
     "scenes/start.json: GameManager/SoundManager.audioClips: 3 entries, at least 4 needed"},
    {"short_board_picture_list",
     [](json&, json& s) { s["objects"][1]["components"][0]["fields"]["imgPlanszaNr"].erase(12); },
     "scenes/start.json: GameManager/GameManager.imgPlanszaNr: 12 entries, at least 13 needed"},
    {"template_that_spawns_itself",
     [](json& g, json&) {
         // A copy of the working fields, so the second MemoManager has nothing wrong with it but
         // its prefab.
         json fields = Managers(g)["components"][0]["fields"];
         fields["btnPrefab"] = "Star";
         // The manager now sits on the very template it spawns, so each spawned Star would bring a
         // manager that spawns Star again.
         g["templates"][0]["components"] = {{{"type", "MemoManager"}, {"fields", fields}}};
     },
     "scenes/games.json: templates/Star/MemoManager.btnPrefab: the template \"Star\" would spawn itself"},
};

INSTANTIATE_TEST_SUITE_P(Content, CheckScenesTest, ::testing::ValuesIn(kSceneBreakages),
                         [](const auto& info) { return std::string(info.param.name); });

// A pack field, or the pack list it names, broken one way: the check's one fault is the one the game's
// reading of that field throws, word for word. The game refuses such a pack whole; the words and the place
// they name come from one reading of "a list, or a file holding one".
struct PackBreakage {
    const char* name;
    const char* component;  // the controller whose phoneme-0 field is read
    const char* field;
    // Gets the content folder as well as the fields, because the mistake may lie in the list file
    // and not in the scene.
    std::function<void(const fs::path& root, json& fields)> breakIt;
};

class CheckPacksTest : public ::testing::TestWithParam<PackBreakage> {};

// Reads one broken field twice, with the game's loader and with the check, and compares the
// messages. The table holds no wording, so a message may be reworded as long as both sides still
// agree.
TEST_P(CheckPacksTest, TheCheckSaysWhatTheGameRefuses) {
    const PackBreakage& p = GetParam();
    test::TempDir dir;
    test::WriteGoodContent(dir.path());
    json games = test::ReadJson(dir.path(), "scenes/games.json");
    json* fields = nullptr;
    // Taken by reference, so that fields points into games itself and the edit is part of what
    // gets written. Components must not be added or removed while the pointer is in use, as that
    // could move them.
    for (json& c : Managers(games)["components"])
        if (c["type"] == p.component) fields = &c["fields"];
    // A misspelt component in the table leaves the pointer null, and the next line follows it.
    ASSERT_TRUE(fields) << p.component;
    p.breakIt(dir.path(), *fields);
    test::WriteJson(dir.path(), "scenes/games.json", games);

    // Made after the edit, so the loader meets the files as breakIt left them.
    eng::Assets assets(dir.path().string());
    // Must be spelt as the check spells the place, for example Managers/SlowaManager.slowa_0, or
    // the two messages could not be equal.
    const std::string label = std::string("Managers/") + p.component + "." + p.field;
    std::string game;
    try {
        // The record type is fixed at compile time, so the name picks the call. Any component but
        // SlowaManager is read as Zwroty, so a row for a third controller needs its own branch.
        if (std::string(p.component) == "SlowaManager")
            LoadPack<Slowa>((*fields)[p.field], "scenes/games.json", label, assets);
        else
            LoadPack<Zwroty>((*fields)[p.field], "scenes/games.json", label, assets);
    } catch (const eng::ContentFault& f) {
        game = f.what();
    }
    // Still empty means that nothing was thrown, and then there is no refusal to compare the check
    // with.
    ASSERT_FALSE(game.empty()) << "the game takes the pack";
    const auto faults = content::CheckContent(dir.path()).Faults();
    std::string all;
    for (const auto& f : faults) all += "\n  " + f;
    ASSERT_EQ(faults.size(), 1u) << all;
    EXPECT_EQ(faults[0], game);
}

const PackBreakage kPackBreakages[] = {
    {"neither_list_nor_path", "SlowaManager", "slowa_0", [](const fs::path&, json& f) { f["slowa_0"] = 7; }},
    {"unset", "SlowaManager", "slowa_0", [](const fs::path&, json& f) { f["slowa_0"] = nullptr; }},
    {"path_out_of_the_content", "SlowaManager", "slowa_0",
     [](const fs::path&, json& f) { f["slowa_0"] = "../slowa.json"; }},
    {"list_file_missing", "SlowaManager", "slowa_0",
     [](const fs::path&, json& f) { f["slowa_0"] = "packs/p/none.json"; }},
    {"list_file_holding_no_list", "SlowaManager", "slowa_0",
     [](const fs::path& root, json&) {
         // Valid JSON, but an object where a list belongs. The scene is untouched and still names
         // this file.
         test::WriteJson(root, "packs/p/slowa.json", {{"boards", 2}});
     }},
    {"list_file_entry_not_a_path", "SlowaManager", "slowa_0",
     [](const fs::path& root, json&) {
         // The first entry is a good path, so the fault has to come from the second one.
         test::WriteJson(root, "packs/p/slowa.json", {"packs/p/Slowa_1.json", 4});
     }},
    {"inline_entry_not_a_path", "ZwrotyManager", "zwroty_0",
     [](const fs::path&, json& f) {
         // Here the list stands in the scene itself, with no list file in between.
         f["zwroty_0"] = {"packs/p/Zwroty.json", true};
     }},
    {"inline_entry_out_of_the_content", "ZwrotyManager", "zwroty_0",
     [](const fs::path&, json& f) { f["zwroty_0"] = {"/etc/Zwroty.json"}; }},
};

INSTANTIATE_TEST_SUITE_P(Content, CheckPacksTest, ::testing::ValuesIn(kPackBreakages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brumelka
