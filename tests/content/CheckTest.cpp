/*
 * Runs the content check over small content folders and compares what it reports with what is
 * expected. Each test writes a known good folder into a temporary directory, edits its files on
 * disk, and then calls CheckContent for the messages or RunCheck for the exit code. The first test
 * shows that the good folder gives no messages, which the others rely on: whatever they see comes
 * from their own edit. The table of breakages expects one fault for each row, and the last test
 * covers warnings, which are reported but do not make the command fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "Check.h"
#include "Commands.h"
#include "ContentFixture.h"

namespace brumelka {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::EditJson;

// Puts each message on its own indented line, so that a failed assertion shows the whole list.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

TEST(CheckTest, GoodMinimalContentPasses) {
    test::TempDir dir;
    test::WriteGoodContent(dir.path());
    const auto report = content::CheckContent(dir.path());
    // Looks at all messages, warnings too. An unexpected fault in the fixture would add itself to
    // every row of the breakage table, so look at this test first when they all fail together.
    EXPECT_TRUE(report.messages.empty()) << Joined(report.Faults()) << Joined(report.Warnings());
    ASSERT_EQ(report.counts.size(), 13u);
    // Index 8 is SZ, the same index the word-list parser gives "sz". The numbers in brackets are
    // the words on each board: two on the first, one on the second.
    EXPECT_EQ(report.counts[8],
              "SZ (sz): memo 15 pictures; words 2 boards (2, 1 words); syllables 1 board; sentences 1 board; "
              "phrases 1 board");

    // Must outlive the call, since argv points into its buffer.
    std::string folder = dir.path().string();
    // An array and not a literal, because argv needs pointers to writable characters.
    char check[] = "check";
    char* argv[] = {check, folder.data()};
    EXPECT_EQ(RunCheck(2, argv), 0);
}

// One row of the table below. The edit works on the files themselves, so it can also delete a file
// or write text that is not JSON.
struct Breakage {
    const char* name;
    std::function<void(const fs::path&)> breakIt;
    const char* fault;  // the start of the one fault expected
};

class CheckBreakageTest : public ::testing::TestWithParam<Breakage> {};

TEST_P(CheckBreakageTest, ReportsExactlyOneFault) {
    test::TempDir dir;
    test::WriteGoodContent(dir.path());
    GetParam().breakIt(dir.path());
    const auto faults = content::CheckContent(dir.path()).Faults();
    // Exactly one, so a single mistake must not bring further faults after it. Fatal, because the
    // next line reads the first entry.
    ASSERT_EQ(faults.size(), 1u) << Joined(faults);
    // True only if the fault begins with the expected text, so a row may leave out a tail such as
    // the column of a JSON error.
    EXPECT_EQ(faults[0].rfind(GetParam().fault, 0), 0u) << faults[0];
}

// Gives the sentences screen two 600-unit tiles in a row at x 50 and the record's first tile the position x1
// (its second stays at -0.5).
void WithSentenceTiles(const fs::path& d, float x1) {
    EditJson(d, "scenes/games.json", [](json& j) {
        // The parent's x of 50 is added to each tile's own position: with x1 at 0.5 the centres
        // are 50.5 and 49.5.
        j["objects"][0]["children"].push_back(
            {{"name", "tiles"},
             {"pos", {50, -400}},
             {"children",
              {{{"name", "tile1"}, {"size", {600, 600}}, {"button", json::object()}},
               {{"name", "tile2"}, {"size", {600, 600}}, {"button", json::object()}}}}});
        // One tile is named by its bare name and the other by its full path; both ways find the
        // object.
        j["objects"][1]["components"][3]["fields"]["btnImg1"] = "tile1";
        j["objects"][1]["components"][3]["fields"]["btnImg2"] = "Canvas/tiles/tile2";
    });
    // Only the first offset is changed here, so the caller moves tile 1 while tile 2 stays where
    // it was.
    EditJson(d, "packs/p/Zdania.json", [x1](json& j) { j["xPozChange1"] = x1; });
}

// Rows that edit a controller pick it by position: 0 Memo, 1 Slowa, 2 Sylaby, 3 Zdania, 4 Zwroty.
// Changing that order in the fixture would send the edits to the wrong controller.
const Breakage kBreakages[] = {
    // A pack for fewer boards than four is fine (the game offers only the boards it fills); too small for
    // the smallest, it is not.
    {"memo_with_3_pictures",
     [](const fs::path& d) {
         // Keeps the first 3 of 15 pictures. A memo board shows each picture on two tiles, so 8
         // tiles need 4.
         EditJson(d, "packs/p/Memo.json",
                  [](json& j) { j["ikons"].erase(j["ikons"].begin() + 3, j["ikons"].end()); });
     },
     "packs/p/Memo.json: ikons: 3 different pictures, at least 4 needed for a board of 8 tiles"},
    {"zwroty_with_three_pieces",
     [](const fs::path& d) { EditJson(d, "packs/p/Zwroty.json", [](json& j) { j["DragImage"].erase(3); }); },
     "packs/p/Zwroty.json: DragImage: 3 pictures, at least 4 needed"},
    {"zwroty_with_one_grey_piece",
     [](const fs::path& d) {
         EditJson(d, "packs/p/Zwroty.json", [](json& j) { j["DragImageGrey"].erase(1); });
     },
     "packs/p/Zwroty.json: DragImageGrey: 1 picture, at least 2 needed"},
    {"zwroty_with_two_pieces",
     [](const fs::path& d) {
         // The first two pictures are the answers, so this leaves the board without any decoy.
         EditJson(d, "packs/p/Zwroty.json", [](json& j) { j["DragImage"] = {"img/d0.png", "img/d1.png"}; });
     },
     "packs/p/Zwroty.json: DragImage: 2 pictures, at least 4 needed (the two answers and two different "
     "decoys)"},
    {"zwroty_decoy_that_looks_like_an_answer",
     [](const fs::path& d) {
         // The list still has four entries, so counting them is not enough: the last decoy now
         // shows the picture of the second answer.
         EditJson(d, "packs/p/Zwroty.json", [](json& j) { j["DragImage"][3] = "img/d1.png"; });
     },
     "packs/p/Zwroty.json: DragImage[3]: same picture as DragImage[1] (img/d1.png), an answer"},
    {"zwroty_with_no_records",
     [](const fs::path& d) {
         // An empty list is set but has no records, which is a different fault from a field that
         // is absent.
         EditJson(d, "scenes/games.json",
                  [](json& j) { j["objects"][1]["components"][4]["fields"]["zwroty_4"] = json::array(); });
     },
     "scenes/games.json: Managers/ZwrotyManager.zwroty_4: no records, at least one needed"},
    {"zwroty_scene_with_three_pieces",
     [](const fs::path& d) {
         EditJson(d, "scenes/games.json", [](json& j) {
             // The pack still has its four pictures; here it is the scene that has too few pieces
             // to show them on.
             j["objects"][1]["components"][4]["fields"]["Drag"] = {"Canvas/p0", "Canvas/p1", "Canvas/p2"};
         });
     },
     "scenes/games.json: Managers/ZwrotyManager.Drag: 3 pieces, at least 4 needed"},
    {"zwroty_scene_without_its_second_spot",
     [](const fs::path& d) {
         EditJson(d, "scenes/games.json",
                  [](json& j) { j["objects"][1]["components"][4]["fields"].erase("spot2"); });
     },
     "scenes/games.json: Managers/ZwrotyManager.spot2: not set; a drop spot object"},
    {"sylaby_with_one_answer_picture",
     [](const fs::path& d) {
         EditJson(d, "packs/p/Sylaby.json", [](json& j) { j["sylabyImageYesNo"].erase(1); });
     },
     "packs/p/Sylaby.json: sylabyImageYesNo: 1 picture, at least 2 needed"},
    {"missing_png", [](const fs::path& d) { fs::remove(d / "img/memo/m7.png"); },
     "packs/p/Memo.json: ikons[7]: img/memo/m7.png: no such file"},
    {"png_that_is_not_one", [](const fs::path& d) { test::WriteText(d, "img/d3.png", "GIF89a not really"); },
     "packs/p/Zwroty.json: DragImage[3]: img/d3.png: not a PNG picture"},
    {"corrupt_ogg",
     [](const fs::path& d) {
         // Opens with neither an Ogg nor a WAV mark, so the kind of file is not recognised at all.
         // The file is new and named by this record alone, which keeps it to one fault.
         test::WriteText(d, "snd/bad.ogg", std::string(300, '\x5a'));
         EditJson(d, "packs/p/Slowa_1.json", [](json& j) { j["audioClipsSlowa"][0] = "snd/bad.ogg"; });
     },
     "packs/p/Slowa_1.json: audioClipsSlowa[0]: snd/bad.ogg: not an Ogg Vorbis or WAV recording"},
    {"ogg_header_then_garbage",
     [](const fs::path& d) {
         // The right opening mark gets the file taken for Ogg, so the fault must come from reading
         // the stream behind it.
         test::WriteText(d, "snd/bad.ogg", "OggS" + std::string(300, '\x01'));
         EditJson(d, "packs/p/Zdania.json", [](json& j) { j["txtClip"] = "snd/bad.ogg"; });
     },
     "packs/p/Zdania.json: txtClip: snd/bad.ogg: the Ogg stream is broken"},
    {"words_whose_recordings_are_all_null",
     [](const fs::path& d) {
         // The list has its full length but nothing to play. A board with only some recordings
         // missing gets warnings instead, as the last test shows.
         EditJson(d, "packs/p/Slowa_1.json", [](json& j) { j["audioClipsSlowa"] = {nullptr, nullptr}; });
     },
     "packs/p/Slowa_1.json: audioClipsSlowa: no recordings for any of the 2 pictures: the board would be "
     "silent"},
    {"record_with_a_key_twice",
     [](const fs::path& d) {
         // Written as raw text because a json object cannot hold the same key twice.
         test::WriteText(d, "packs/p/Zdania.json",
                         "{\"kind\": \"Zdania\", \"imageTxt\": null, \"imageTxt\": \"img/z.png\"}");
     },
     "packs/p/Zdania.json: the key \"imageTxt\" appears twice in one object"},
    {"malformed_json",
     [](const fs::path& d) {
         test::WriteText(d, "packs/p/Zdania.json", "{\"kind\": \"Zdania\",\n \"imageTxt\": }");
     },
     "packs/p/Zdania.json: malformed JSON at line 2, column"},
    {"sylaby_with_more_pictures_than_syllable_buttons",
     [](const fs::path& d) {
         // Two pictures more make four, against three syllable buttons.
         EditJson(d, "packs/p/Sylaby.json", [](json& j) {
             for (const char* s : {"img/w0.png", "img/w1.png"}) j["sylabyImage"].push_back(s);
             // Adds as many recordings as pictures, so each new picture has its own and only the
             // button count is wrong.
             for (const char* s : {"snd/w0.wav", "snd/w1.wav"}) j["audioClipsSylaby"].push_back(s);
         });
     },
     "packs/p/Sylaby.json: sylabyImage: 4 pictures, more than the scene's 3 syllable buttons"},
    {"sylaby_with_more_pictures_than_answer_buttons",
     [](const fs::path& d) {
         EditJson(d, "scenes/games.json", [](json& j) {
             // Now the scene is the short side: the record keeps its 2 pictures and the buttons
             // shrink to 1. The fault still names the record.
             j["objects"][1]["components"][2]["fields"]["btnImg"] = json::array({"Canvas/ans0"});
         });
     },
     "packs/p/Sylaby.json: sylabyImage: 2 pictures, more than the scene's 1 answer button"},
    {"sylaby_answer_button_not_in_the_scene",
     [](const fs::path& d) {
         // The record has only 2 pictures and this is the third button, so a button has to exist
         // even when no picture needs it.
         EditJson(d, "scenes/games.json",
                  [](json& j) { j["objects"][1]["components"][2]["fields"]["btnImg"][2] = "Canvas/ans9"; });
     },
     "scenes/games.json: Managers/SylabyManager.btnImg[2]: no object named \"Canvas/ans9\" in the scene"},
    {"slowa_with_more_records_than_btnMenu",
     [](const fs::path& d) {
         // The same record again would be no fault in itself; it only brings the count to 3
         // against 2 buttons.
         EditJson(d, "packs/p/slowa.json", [](json& j) { j.push_back("packs/p/Slowa_2.json"); });
     },
     "packs/p/slowa.json: 3 records, more than the scene's 2 board buttons"},
    {"slowa_with_more_records_than_board_panels",
     [](const fs::path& d) {
         EditJson(d, "scenes/games.json", [](json& j) {
             // Two panels make room for one board only, so one of the listed panels is not counted
             // as a board: 2 - 1 = 1, against 2 records.
             j["objects"][1]["components"][1]["fields"]["panels"] =
                 json::array({"Canvas", "Canvas/btnMenu0"});
         });
     },
     "packs/p/slowa.json: 2 records, more than the scene's 1 board panel"},
    {"slowa_board_with_more_pictures_than_a_board_holds",
     [](const fs::path& d) {
         // The first board has 2 words and the second has 1, so a limit of 1 is broken by the
         // first alone.
         EditJson(d, "scenes/games.json",
                  [](json& j) { j["objects"][1]["components"][1]["fields"]["maxButtonsCount"] = 1; });
     },
     "packs/p/Slowa_1.json: slowaImage: 2 pictures, more than the 1 tile a board holds"},
    {"slowa_board_limit_not_a_count",
     [](const fs::path& d) {
         // The digits are right but the type is text, which must be refused and not converted.
         EditJson(d, "scenes/games.json",
                  [](json& j) { j["objects"][1]["components"][1]["fields"]["maxButtonsCount"] = "12"; });
     },
     "scenes/games.json: Managers/SlowaManager.maxButtonsCount: expected a whole number from 0"},
    {"slowa_menu_with_31_pictures",
     [](const fs::path& d) {
         EditJson(d, "scenes/games.json", [](json& j) {
             // One picture that exists, 31 times over, so that only the count is wrong.
             j["objects"][1]["components"][1]["fields"]["imgBtnMenu"] =
                 json(std::vector<std::string>(31, "ui/button.png"));
         });
     },
     "scenes/games.json: Managers/SlowaManager.imgBtnMenu: 31 pictures, at least 32 needed"},
    {"slowa_with_no_records",
     [](const fs::path& d) { test::WriteJson(d, "packs/p/slowa.json", json::array()); },
     "packs/p/slowa.json: no records, at least one needed"},
    {"path_climbing_out",
     [](const fs::path& d) {
         // Resolved step by step: img goes one level down, the two ".." go two up, and the path
         // ends one level above the content folder.
         EditJson(d, "packs/p/Memo.json", [](json& j) { j["ikons"][0] = "img/../../outside.png"; });
     },
     "packs/p/Memo.json: ikons[0]: \"img/../../outside.png\": \"..\" climbs out of the content folder"},
    {"absolute_path",
     [](const fs::path& d) {
         EditJson(d, "scenes/start.json", [](json& j) { j["objects"][0]["image"]["sprite"] = "/tmp/x.png"; });
     },
     "scenes/start.json: Logo.image.sprite: \"/tmp/x.png\": absolute path"},
    {"pack_field_unset",
     [](const fs::path& d) {
         // Removes the field altogether, where the Zwroty row above leaves an empty list.
         EditJson(d, "scenes/games.json",
                  [](json& j) { j["objects"][1]["components"][3]["fields"].erase("zdania_5"); });
     },
     "scenes/games.json: Managers/ZdaniaManager.zdania_5: not set"},
    {"record_of_another_kind",
     [](const fs::path& d) {
         // A sound record that is fine where the phrases use it, so the fault depends on which
         // field names it. The list is built with json::array to stay a list even with one entry.
         EditJson(d, "scenes/games.json", [](json& j) {
             j["objects"][1]["components"][2]["fields"]["sylaby_3"] = json::array({"packs/p/Zwroty.json"});
         });
     },
     "packs/p/Zwroty.json: kind: expected \"Sylaby\", got \"Zwroty\""},
    {"missing_font",
     [](const fs::path& d) {
         EditJson(d, "scenes/games.json", [](json& j) {
             // Canvas is given a text of its own here, as the font is looked up only through the
             // object that names it.
             j["objects"][0]["text"] = {{"text", "A"}, {"font", "fonts/none.ttf"}};
         });
     },
     "scenes/games.json: Canvas.text.font: fonts/none.ttf: no such file"},
    {"missing_recording_in_component_field",
     [](const fs::path& d) {
         // The recording is named by the scene and not by a pack, so the fault must give the
         // component and field as its place.
         EditJson(d, "scenes/games.json",
                  [](json& j) { j["objects"][1]["components"][1]["fields"]["slowaClip"] = "snd/none.wav"; });
     },
     "scenes/games.json: Managers/SlowaManager.slowaClip: snd/none.wav: no such file"},
    {"zdania_tiles_that_overlap", [](const fs::path& d) { WithSentenceTiles(d, 0.5f); },
     "packs/p/Zdania.json: xPozChange2: tile 2 overlaps tile 1 (centres 1 apart, 600 needed)"},
    {"zdania_tile_past_the_screen_edge", [](const fs::path& d) { WithSentenceTiles(d, 1700); },
     "packs/p/Zdania.json: xPozChange1: tile 1 reaches past the edge of the screen (its centre at 1750"},
    {"missing_scene_list", [](const fs::path& d) { fs::remove(d / "scenes/scenes.json"); },
     "scenes/scenes.json: no such file"},
};

INSTANTIATE_TEST_SUITE_P(Content, CheckBreakageTest, ::testing::ValuesIn(kBreakages),
                         [](const auto& info) { return std::string(info.param.name); });

// Three flaws the game can live with, one in each of three packs, must give warnings and no
// faults; the exit code is then tested with the same folder.
TEST(CheckTest, WarnsOfUnvoicedPicturesAndRepeatedMemoPictures) {
    test::TempDir dir;
    test::WriteGoodContent(dir.path());
    // Shortens the list to 1 recording for 2 pictures, so the second picture has no entry at all.
    EditJson(dir.path(), "packs/p/Slowa_1.json", [](json& j) { j["audioClipsSlowa"].erase(1); });
    // Here the entry is present but null. The warning words this differently from a list that is
    // too short.
    EditJson(dir.path(), "packs/p/Sylaby.json", [](json& j) { j["audioClipsSylaby"][0] = nullptr; });
    // Names the file of entry 2 by another spelling, so paths must be compared after "./" is
    // resolved. The message still shows the path as written.
    EditJson(dir.path(), "packs/p/Memo.json", [](json& j) { j["ikons"][14] = "img/memo/./m2.png"; });
    const auto report = content::CheckContent(dir.path());
    EXPECT_TRUE(report.Faults().empty()) << Joined(report.Faults());
    const std::vector<std::string> expected = {
        "packs/p/Memo.json: ikons[14]: same picture as ikons[2] (img/memo/./m2.png)",
        "packs/p/Slowa_1.json: slowaImage[1]: no recording (audioClipsSlowa holds 1 recording)",
        "packs/p/Sylaby.json: sylabyImage[0]: no recording (audioClipsSylaby[0] is null)",
    };
    auto warnings = report.Warnings();
    // Sorted so that the test does not depend on the order in which packs are checked; the
    // expected list is already in sorted order.
    std::sort(warnings.begin(), warnings.end());
    EXPECT_EQ(warnings, expected);

    std::string folder = dir.path().string();
    char check[] = "check";
    char* argv[] = {check, folder.data()};
    EXPECT_EQ(RunCheck(2, argv), 0) << "warnings do not fail";
    // Entry 3 of the same memo pack loses its file. The warnings are still there, so the change
    // from 0 to 1 comes from this one fault.
    fs::remove(dir.path() / "img/memo/m3.png");
    EXPECT_EQ(RunCheck(2, argv), 1);
}

}  // namespace
}  // namespace brumelka
