/*
 * Checks how content records are built from JSON, what their accessors return, and which place a
 * fault names when the JSON is wrong. The RecordsTest cases pass in-memory JSON to FromJson along
 * with a file name, then compare counts, asset paths and nulls. Bad indices and bad shapes go
 * through FaultField, which turns the thrown ContentFault into its field for comparison. The
 * LoadPack test works on real files in a temporary folder, because a pack can be named by a list
 * file and its records are read by path.
 */
#include <gtest/gtest.h>

#include <Assets.h>
#include <Fault.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "ContentFixture.h"
#include "ContentRecords/Memo.h"
#include "ContentRecords/Pack.h"
#include "ContentRecords/Slowa.h"
#include "ContentRecords/Sylaby.h"
#include "ContentRecords/Zdania.h"
#include "ContentRecords/Zwroty.h"

namespace brumelka {
namespace {

using nlohmann::json;

// Runs f and returns the ContentFault's field, failing the test if nothing is thrown.
std::string FaultField(const std::function<void()>& f) {
    try {
        f();
    } catch (const eng::ContentFault& fault) {
        // Only ContentFault is caught; an exception of another type leaves the helper and fails
        // the test through gtest.
        return fault.field();
    }
    // ADD_FAILURE is non-fatal and may be used in a function that returns a value, which FAIL may
    // not. The caller's comparison still runs afterwards.
    ADD_FAILURE() << "no ContentFault thrown";
    return "";
}

// gtest makes a new fixture for each test, so no test sees assets held by another.
class RecordsTest : public ::testing::Test {
  protected:
    eng::Assets assets{"content"};  // handles are lazy: nothing is read from it
};

TEST_F(RecordsTest, SlowaWithFewerRecordingsThanPictures) {
    auto slowa = Slowa::FromJson({{"kind", "Slowa"},
                                  {"slowaImage", {"p0.png", "p1.png", "p2.png", "p3.png", "p4.png"}},
                                  {"audioClipsSlowa", {"c0.ogg", "c1.ogg", "c2.ogg", "c3.ogg"}}},
                                 "packs/sz/Slowa_1.json", assets);
    // The count follows the picture list (5), not the shorter recording list (4).
    EXPECT_EQ(slowa->GetSlowaCount(), 5);
    EXPECT_EQ(slowa->GetSlowaSprite(4)->path(), "p4.png");
    // Fatal on purpose: the next line dereferences the clip.
    ASSERT_TRUE(slowa->GetClip(3));
    EXPECT_EQ(slowa->GetClip(3)->path(), "c3.ogg");
    // Index 4 has a picture but no recording, so it gives null. Only the negative index is a fault
    // for clips, while pictures fault at both ends.
    EXPECT_EQ(slowa->GetClip(4), nullptr);
    EXPECT_EQ(FaultField([&] { slowa->GetClip(-1); }), "audioClipsSlowa[-1]");
    EXPECT_EQ(FaultField([&] { slowa->GetSlowaSprite(5); }), "slowaImage[5]");
    EXPECT_EQ(FaultField([&] { slowa->GetSlowaSprite(-1); }), "slowaImage[-1]");
    // FaultField keeps only the field, so the message is caught here to check its whole form:
    // file, field, then the reason with the count.
    try {
        slowa->GetSlowaSprite(5);
    } catch (const eng::ContentFault& fault) {
        EXPECT_STREQ(fault.what(), "packs/sz/Slowa_1.json: slowaImage[5]: index out of range (count 5)");
    }
}

TEST_F(RecordsTest, SylabyClipIsNoneForNullEntryAndPastTheEnd) {
    auto sylaby = Sylaby::FromJson({{"kind", "Sylaby"},
                                    {"sylabyImage", {"a.png", "b.png", "c.png"}},
                                    {"sylabyImageYesNo", {"yes.png", "no.png"}},
                                    {"audioClipsSylaby", {"a.ogg", nullptr}}},
                                   "Sylaby.json", assets);
    EXPECT_EQ(sylaby->GetSylabyCount(), 3);
    EXPECT_EQ(sylaby->GetClip(0)->path(), "a.ogg");
    // A null entry keeps its slot in the list and reads as no clip, the same result as index 2,
    // which lies past the two entries.
    EXPECT_EQ(sylaby->GetClip(1), nullptr);
    EXPECT_EQ(sylaby->GetClip(2), nullptr);
    EXPECT_EQ(sylaby->GetYesNoSprite(1)->path(), "no.png");
    EXPECT_EQ(FaultField([&] { sylaby->GetClip(-1); }), "audioClipsSylaby[-1]");
    // The yes/no pictures are bounded by their own count of 2; index 2 would still be valid in
    // sylabyImage, which has 3.
    EXPECT_EQ(FaultField([&] { sylaby->GetYesNoSprite(2); }), "sylabyImageYesNo[2]");
    EXPECT_EQ(FaultField([&] { sylaby->GetSylabaSprite(3); }), "sylabyImage[3]");
}

TEST_F(RecordsTest, ZdaniaImagesMayBeNone) {
    auto zdania = Zdania::FromJson({{"kind", "Zdania"},
                                    {"image1", "1.png"},
                                    {"image2", "2.png"},
                                    {"image3", nullptr},
                                    {"imageTxt", "t.png"},
                                    {"xPozChange2", -1.5}},
                                   "Zdania.json", assets);
    EXPECT_EQ(zdania->GetImage1()->path(), "1.png");
    // An explicit null is accepted and reads the same as a missing key.
    EXPECT_EQ(zdania->GetImage3(), nullptr);
    EXPECT_EQ(zdania->GetImage4(), nullptr);  // missing
    EXPECT_EQ(zdania->GetTxtImage()->path(), "t.png");
    EXPECT_EQ(zdania->GetTxtClip(), nullptr);
    EXPECT_FLOAT_EQ(zdania->xPozChange2, -1.5f);
    // A shift left out of the JSON reads as 0.
    EXPECT_FLOAT_EQ(zdania->xPozChange1, 0.0f);
}

TEST_F(RecordsTest, ZwrotyAndMemoAccessors) {
    auto zwroty = Zwroty::FromJson({{"kind", "Zwroty"},
                                    {"DragImage", {"d0.png", "d1.png", "d2.png", "d3.png"}},
                                    {"DragImageGrey", {"g0.png", "g1.png"}},
                                    {"txtClip", "t.ogg"},
                                    {"imageTxt", "t.png"}},
                                   "Zwroty.json", assets);
    EXPECT_EQ(zwroty->GetDragSpriteCount(), 4);
    EXPECT_EQ(zwroty->GetDragSprite(3)->path(), "d3.png");
    EXPECT_EQ(zwroty->GetDragSpriteGrey(1)->path(), "g1.png");
    EXPECT_EQ(zwroty->GetClip()->path(), "t.ogg");
    EXPECT_EQ(zwroty->GetTxtImage()->path(), "t.png");
    EXPECT_EQ(FaultField([&] { zwroty->GetDragSprite(4); }), "DragImage[4]");
    // The grey list is shorter than the pieces: its own count bounds it.
    EXPECT_EQ(FaultField([&] { zwroty->GetDragSpriteGrey(2); }), "DragImageGrey[2]");

    // The kind alone makes a valid Memo: the missing list counts as empty, so even index 0 is out
    // of range.
    auto empty = Memo::FromJson({{"kind", "Memo"}}, "Memo.json", assets);
    EXPECT_EQ(empty->GetIkonsCount(), 0);
    EXPECT_EQ(FaultField([&] { empty->GetIkon(0); }), "ikons[0]");
}

TEST_F(RecordsTest, FromJsonRejectsWrongShapes) {
    using Build = std::function<void(const json&)>;
    // Each builder discards the record, since only the fault matters, and gives all kinds one
    // signature for the table.
    const Build memo = [&](const json& j) { Memo::FromJson(j, "r.json", assets); };
    const Build slowa = [&](const json& j) { Slowa::FromJson(j, "r.json", assets); };
    const Build sylaby = [&](const json& j) { Sylaby::FromJson(j, "r.json", assets); };
    const Build zdania = [&](const json& j) { Zdania::FromJson(j, "r.json", assets); };
    const Build zwroty = [&](const json& j) { Zwroty::FromJson(j, "r.json", assets); };
    const struct {
        const char* name;
        Build build;
        json j;
        // The field the fault must name: the key for a wrong value, or key and index for a wrong
        // entry. In {"a.png", 7} entry 0 is good, so the fault is slowaImage[1]. 1e300 fits a
        // double but exceeds the largest float, about 3.4e38, so it is refused.
        const char* field;
    } cases[] = {
        {"array instead of object", memo, json::array({"a.png"}), "kind"},
        {"no kind", memo, {{"ikons", json::array()}}, "kind"},
        {"other kind", memo, {{"kind", "Slowa"}}, "kind"},
        {"kind not a string", zwroty, {{"kind", 3}}, "kind"},
        {"list is a string", memo, {{"kind", "Memo"}, {"ikons", "a.png"}}, "ikons"},
        {"list entry is a number", slowa, {{"kind", "Slowa"}, {"slowaImage", {"a.png", 7}}}, "slowaImage[1]"},
        {"recording list entry is an object",
         sylaby,
         {{"kind", "Sylaby"}, {"audioClipsSylaby", json::array({json::object()})}},
         "audioClipsSylaby[0]"},
        {"picture is a number", zdania, {{"kind", "Zdania"}, {"image1", 5}}, "image1"},
        {"shift is a string", zdania, {{"kind", "Zdania"}, {"xPozChange3", "1"}}, "xPozChange3"},
        {"shift beyond float", zdania, {{"kind", "Zdania"}, {"xPozChange4", 1e300}}, "xPozChange4"},
        {"clip is a list", zwroty, {{"kind", "Zwroty"}, {"txtClip", json::array()}}, "txtClip"},
    };
    // The expectation is non-fatal, so a failing row is reported by name and the later rows still
    // run.
    for (const auto& c : cases) EXPECT_EQ(FaultField([&] { c.build(c.j); }), c.field) << c.name;
}

TEST(LoadPackTest, ListFileOrInlineArray) {
    test::TempDir dir;
    test::WriteJson(dir.path(), "packs/p/Zdania_1.json", {{"kind", "Zdania"}, {"imageTxt", "a.png"}});
    test::WriteJson(dir.path(), "packs/p/Zdania_2.json", {{"kind", "Zdania"}, {"imageTxt", "b.png"}});
    test::WriteJson(dir.path(), "packs/p/zdania.json", {"packs/p/Zdania_1.json", "packs/p/Zdania_2.json"});
    test::WriteJson(dir.path(), "packs/p/bad.json", {"packs/p/Zdania_1.json", 4});
    test::WriteJson(dir.path(), "packs/p/Memo.json", {{"kind", "Memo"}});
    // Rooted at the temporary folder, so the pack paths below resolve to the files just written.
    eng::Assets assets(dir.path().string());

    auto fromList = LoadPack<Zdania>("packs/p/zdania.json", "scenes/s.json", "zdania_0", assets);
    ASSERT_EQ(fromList.size(), 2u);
    EXPECT_EQ(fromList[1]->GetTxtImage()->path(), "b.png");
    // A plain string stands for a list file, so a single inline path has to be an explicit array.
    auto inlined =
        LoadPack<Zdania>(json::array({"packs/p/Zdania_2.json"}), "scenes/s.json", "zdania_0", assets);
    ASSERT_EQ(inlined.size(), 1u);
    EXPECT_EQ(inlined[0], fromList[1]) << "records are shared by path";
    // An empty array is a valid pack with no records, unlike null, which is a fault below.
    EXPECT_TRUE(LoadPack<Zdania>(json::array(), "scenes/s.json", "zdania_0", assets).empty());

    const struct {
        json value;
        const char* file;
        // The fault points at whatever holds the mistake. A bad value or inline entry names the
        // scene file and its field, as in zdania_0[1]; a bad entry in a list file names that file
        // and a bare [1]; a record of the wrong kind names its own file. Paths that climb out with
        // .. or are absolute are refused where they are written.
        const char* field;
    } faults[] = {
        {nullptr, "scenes/s.json", "zdania_0"},
        {7, "scenes/s.json", "zdania_0"},
        {json::array({"packs/p/Zdania_1.json", true}), "scenes/s.json", "zdania_0[1]"},
        {"packs/p/bad.json", "packs/p/bad.json", "[1]"},
        {"../zdania.json", "scenes/s.json", "zdania_0"},
        {json::array({"/etc/Zdania.json"}), "scenes/s.json", "zdania_0[0]"},
        {json::array({"packs/p/Memo.json"}), "packs/p/Memo.json", "kind"},
    };
    // FaultField would drop the file, so the faults are caught here to compare file and field
    // together.
    for (const auto& c : faults) {
        try {
            LoadPack<Zdania>(c.value, "scenes/s.json", "zdania_0", assets);
            ADD_FAILURE() << c.value.dump() << ": no fault";
        } catch (const eng::ContentFault& fault) {
            EXPECT_EQ(fault.file(), c.file) << c.value.dump();
            EXPECT_EQ(fault.field(), c.field) << c.value.dump();
        }
    }
}

}  // namespace
}  // namespace brumelka
