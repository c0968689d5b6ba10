/*
 * Tests the creation of empty content records, both through the function and through the command
 * line entry. The first test creates a record for each game in kGames, checks the raw JSON, then
 * loads it with the game's own record class to show that it reads back as empty. The second checks
 * that an existing file survives and that bad arguments are turned down with status 1.
 */
#include <gtest/gtest.h>

#include <Assets.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "Commands.h"
#include "ContentFixture.h"
#include "ContentRecords/Memo.h"
#include "ContentRecords/Slowa.h"
#include "ContentRecords/Sylaby.h"
#include "ContentRecords/Zdania.h"
#include "ContentRecords/Zwroty.h"
#include "Create.h"

namespace brumelka {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CreateTest, WritesAnEmptyRecordOfEachKindThatReadsBack) {
    test::TempDir dir;
    eng::Assets assets(dir.path().string());
    // What each empty record holds, read through the record kind.
    using nlohmann::json;
    // Keyed by kind name, each entry loads the record and returns 0 if it is empty. A kind added
    // to kGames needs an entry here, or the at() below throws.
    const std::map<std::string, std::function<int(const json&, const std::string&)>> readBack = {
        {"Memo",
         [&](const json& j, const std::string& f) { return Memo::FromJson(j, f, assets)->GetIkonsCount(); }},
        {"Slowa",
         [&](const json& j, const std::string& f) { return Slowa::FromJson(j, f, assets)->GetSlowaCount(); }},
        {"Sylaby", [&](const json& j,
                       const std::string& f) { return Sylaby::FromJson(j, f, assets)->GetSylabyCount(); }},
        {"Zdania",
         [&](const json& j, const std::string& f) {
             // A single picture is looked at here instead of a count, so its presence is turned
             // into 1 or 0.
             return Zdania::FromJson(j, f, assets)->GetTxtImage() ? 1 : 0;
         }},
        {"Zwroty",
         [&](const json& j, const std::string& f) {
             return Zwroty::FromJson(j, f, assets)->GetDragSpriteCount();
         }},
    };
    for (const GameInfo& game : kGames) {
        const RecordKind& kind = game.record;
        const auto result = content::CreateRecord(kind.name, dir.path());
        ASSERT_EQ(result.status, 0) << result.message;
        const std::string file(kind.defaultFile);
        ASSERT_TRUE(fs::is_regular_file(dir.path() / file));
        const auto j = test::ReadJson(dir.path(), file);
        EXPECT_EQ(j.at("kind"), kind.name);
        // The extra one is the "kind" entry, which is not among the kind's fields.
        EXPECT_EQ(j.size(), kind.fields.size() + 1) << file << ": every field written";
        EXPECT_EQ(readBack.at(std::string(kind.name))(j, file), 0) << file;
    }
}

TEST(CreateTest, RefusesToOverwriteAndRejectsBadArguments) {
    test::TempDir dir;
    test::WriteText(dir.path(), "Slowa.json", "authored by hand");
    // Not const, because argv needs a writable char* and data() gives one only on a non-const
    // string.
    std::string folder = dir.path().string();
    char create[] = "create", kind[] = "Slowa";
    char* argv[] = {create, kind, folder.data()};
    EXPECT_EQ(RunCreate(3, argv), 1);
    EXPECT_EQ(Slurp(dir.path() / "Slowa.json"), "authored by hand");

    EXPECT_EQ(content::CreateRecord("slowa", dir.path()).status, 1) << "kind names are exact";
    EXPECT_EQ(content::CreateRecord("Memo", dir.path() / "missing").status, 1);
    // The refusal must also leave no trace: a mistyped folder is not to be created.
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

}  // namespace
}  // namespace brumelka
