// The content build's bookkeeping: layout, records, authored files winning, incremental rebuilds, and the
// tool runner. Media tools are not run here (stand-in outputs hold their recipes) except plain cp/false.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "Build.h"
#include "GenJobs.h"
#include "GenText.h"
#include "WordLists.h"

namespace gen {
namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of its statement, so the text is written out before a
// build reads it. An existing file is overwritten, which is how the tests edit a source between
// two runs.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

const char* const kList =
    "phoneme: SZ\n"
    "[memo]\n"
    "szafa | 🗄️\n"
    "kasza | -\n"
    "[slowa 1]\n"
    "szafa | 🗄️\n"
    "kasza | -\n"
    "[slowa 2]\n"
    "mysz | 🐭\n"
    "[sylaby 1]\n"
    "SZA SZO\n"
    "[zdania 1]\n"
    "sentence: Szafa & mysz.\n"
    "tile: szafa | 🗄️\n"
    "tile: mysz | 🐭\n"
    "[zwroty 1]\n"
    "phrase: mysz i szafa\n"
    "answer: mysz | 🐭\n"
    "answer: szafa | 🗄️\n"
    "decoy: kasza | -\n"
    "decoy: kapelusz | 👒\n";

// Each test gets its own sources, pictures, fonts and output under one temporary root. A test
// edits files under opt_.src and calls Run() again; as opt_.out stays, that run is incremental,
// and its BuildStats tell what it touched.
class BuildTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("brumelka-build-" + std::to_string(rd()));
        fs::create_directories(root_);
        opt_.src = root_ / "src";
        opt_.out = root_ / "out";
        opt_.twemoji = root_ / "twemoji";
        opt_.fonts = root_ / "fonts";
        // With media off an output holds its recipe as text, so tests can search a .png for the
        // words or the picture that went into it, and the fonts below need not be real ones.
        opt_.media = false;
        opt_.rules = false;  // a list too small for a child; WordListsRules have their own tests
        opt_.jobs = 4;
        Write(opt_.src / "words/sz.txt", kList);
        Write(opt_.src / "words/games.txt", "[memo]\nnazwa: Memo\nopis: Szukaj par.\n");
        Write(opt_.src / "scenes/scenes.json", "[\"scenes/start.json\"]\n");
        Write(opt_.src / "scenes/start.json", "{}\n");
        Write(opt_.src / "ui/button.svg", "<svg/>");
        Write(opt_.src / "README.md", "about the sources\n");
        // Each picture carries its code point in an XML comment, so a recipe shows which emoji it
        // was made from. The name is the bare code point: 🗄️ in the list ends with a variation
        // selector, yet its file is 1f5c4.svg.
        for (const char* e : {"1f5c4", "1f42d", "1f452", "2b50", "1f0cf", "1f524", "1f5e3", "1f4ac", "1f9e9"})
            Write(opt_.twemoji / (std::string(e) + ".svg"),
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 36 36\"><!--" + std::string(e) +
                      "--></svg>");
        Write(opt_.fonts / "Andika-Regular.ttf", "regular");
        Write(opt_.fonts / "Andika-Bold.ttf", "bold");
    }
    void TearDown() override { fs::remove_all(root_); }

    BuildStats Run() {
        std::ostringstream log;
        return Build(opt_, log);
    }
    std::string Out(const std::string& path) const { return ReadFile(opt_.out / path); }
    nlohmann::json OutJson(const std::string& path) const { return nlohmann::json::parse(Out(path)); }
    bool Has(const std::string& path) const { return fs::exists(opt_.out / path); }

    fs::path root_;
    BuildOptions opt_;
};

TEST_F(BuildTest, MakesTheLayoutAndRecords) {
    BuildStats s = Run();
    EXPECT_GT(s.made, 0);
    for (const char* p :
         {"scenes/scenes.json", "scenes/start.json", "fonts/Andika-Regular.ttf", "fonts/Andika-Bold.ttf",
          "ui/button.png", "img/memo/sz/kasza.png", "img/words/sz/szafa.png", "snd/words/sz/szafa.ogg",
          "img/sylaby/sz/sza.png", "snd/sylaby/sz/szo.ogg", "img/zdania/sz/1.png", "snd/zdania/sz/1.ogg",
          "img/zwroty/sz/mysz_grey.png", "img/plansza/r.png", "img/menu/31.png", "img/games/zwroty.png",
          "img/ui/answer_1.png", "snd/win.ogg", "snd/games/memo_opis.ogg"})
        EXPECT_TRUE(Has(p)) << p;
    // Plain sources stay out of the output, the .svg is there only as button.png, and the words
    // game has no spoken name because games.txt has an entry for memo alone.
    for (const char* p : {"README.md", "words/sz.txt", "ui/button.svg", "snd/games/slowa_nazwa.ogg"})
        EXPECT_FALSE(Has(p)) << p;

    EXPECT_EQ(OutJson("packs/sz/slowa.json"), nlohmann::json::parse(R"(["packs/sz/Slowa_1.json",
                                                                          "packs/sz/Slowa_2.json"])"));
    auto slowa = OutJson("packs/sz/Slowa_1.json");
    EXPECT_EQ(slowa["kind"], "Slowa");
    EXPECT_EQ(slowa["slowaImage"],
              nlohmann::json::parse(R"(["img/words/sz/szafa.png","img/words/sz/kasza.png"])"));
    EXPECT_EQ(slowa["audioClipsSlowa"][1], "snd/words/sz/kasza.ogg");
    EXPECT_EQ(OutJson("packs/sz/Memo.json")["ikons"].size(), 2u);
    EXPECT_EQ(OutJson("packs/sz/Sylaby_1.json")["sylabyImageYesNo"],
              nlohmann::json::parse(R"(["img/ui/answer_0.png","img/ui/answer_1.png"])"));
    // The sentence has two tiles, so the third picture is null, and the two in use stand
    // symmetrically at -350 and 350 while an unused place keeps 0.
    auto zdania = OutJson("packs/sz/Zdania_1.json");
    EXPECT_EQ(zdania["image2"], "img/words/sz/mysz.png");
    EXPECT_TRUE(zdania["image3"].is_null());
    EXPECT_EQ(zdania["xPozChange1"], -350.0);
    EXPECT_EQ(zdania["xPozChange2"], 350.0);
    EXPECT_EQ(zdania["xPozChange4"], 0.0);
    auto zwroty = OutJson("packs/sz/Zwroty_1.json");
    EXPECT_EQ(zwroty["DragImage"].size(), 4u);
    EXPECT_EQ(zwroty["DragImage"][3], "img/words/sz/kapelusz.png");
    EXPECT_EQ(zwroty["DragImageGrey"][1], "img/zwroty/sz/szafa_grey.png");
    // The sentence goes into its picture escaped.
    EXPECT_NE(Out("img/zdania/sz/1.png").find("Szafa &amp; mysz."), std::string::npos);

    // Nothing changed between the runs, so what the first one made, wrote or copied must now add
    // up to the count of files up to date.
    BuildStats again = Run();
    EXPECT_EQ(again.made + again.written + again.copied + again.removed, 0);
    EXPECT_EQ(again.upToDate, s.made + s.written + s.copied);
}

TEST_F(BuildTest, AuthoredFileWins) {
    Run();
    Write(opt_.src / "img/words/sz/szafa.png", "AUTHORED PICTURE");
    Write(opt_.src / "snd/words/sz/mysz.ogg", "AUTHORED RECORDING");
    BuildStats s = Run();
    EXPECT_EQ(s.copied, 2);
    EXPECT_EQ(Out("img/words/sz/szafa.png"), "AUTHORED PICTURE");
    EXPECT_EQ(Out("snd/words/sz/mysz.ogg"), "AUTHORED RECORDING");
    // Pictures made from the word's picture use the authored one.
    EXPECT_NE(Out("img/zwroty/sz/szafa_grey.png").find(Base64("AUTHORED PICTURE")), std::string::npos);
    EXPECT_NE(Out("img/menu/00.png").find(Base64("AUTHORED PICTURE")), std::string::npos);

    // Without the authored file the generated one comes back.
    fs::remove(opt_.src / "img/words/sz/szafa.png");
    Run();
    EXPECT_NE(Out("img/words/sz/szafa.png"), "AUTHORED PICTURE");
    EXPECT_EQ(Out("img/zwroty/sz/szafa_grey.png").find(Base64("AUTHORED PICTURE")), std::string::npos);
}

TEST_F(BuildTest, RemakesOnlyWhatChanged) {
    Run();
    const fs::path untouched = opt_.out / "img/words/sz/kasza.png";
    const auto before = fs::last_write_time(untouched);

    // A new emoji for "mysz": its pictures, the records that name them, nothing else.
    std::string list = kList;
    // "mysz | 🐭" is 11 bytes, as the emoji takes four in UTF-8. The loop changes three entries, in
    // [slowa 2], the tile and the answer, and ends because the new text no longer matches.
    for (size_t at; (at = list.find("mysz | 🐭")) != std::string::npos;) list.replace(at, 11, "mysz | 👒");
    Write(opt_.src / "words/sz.txt", list);
    BuildStats s = Run();
    // Its word picture, its grey piece, the board-menu picture it leads and the card of the sentence it is
    // in.
    EXPECT_EQ(s.made, 4);
    EXPECT_NE(Out("img/zdania/sz/1.png").find("1f452"), std::string::npos);
    // Records name a picture by its word, as img/words/sz/mysz.png, not by its emoji, so none of
    // them changes.
    EXPECT_EQ(s.written, 0);
    EXPECT_NE(Out("img/words/sz/mysz.png").find("1f452"), std::string::npos);
    EXPECT_EQ(fs::last_write_time(untouched), before);

    // A word that goes away takes its files with it.
    Write(opt_.src / "words/sz.txt",
          std::string(kList).replace(std::string(kList).find("kasza | -\n[slowa 2]"), 10, ""));
    // The search text includes the next header, so the cut takes the "kasza" of [slowa 1] and not
    // the one in [memo]; the 10 bytes are that line with its newline. Starting from kList again
    // also brings back the old emoji of "mysz", so the pictures made are not counted here.
    s = Run();
    EXPECT_EQ(s.removed, 1);
    EXPECT_EQ(s.written, 2);  // the board's record and the list of what the recordings say
    EXPECT_FALSE(Has("snd/words/sz/kasza.ogg"));
    EXPECT_TRUE(Has("img/words/sz/kasza.png"));  // still a decoy

    // A lost output is made again.
    fs::remove(opt_.out / "snd/win.ogg");
    EXPECT_EQ(Run().made, 1);
}

TEST_F(BuildTest, FaultsNameTheirSource) {
    Write(opt_.src / "words/sz.txt", std::string(kList) + "[slowa 3]\nszal | 🦄\n");
    try {
        Run();
        ADD_FAILURE() << "no fault";
    } catch (const BuildError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("\"szal\""), std::string::npos) << m;
        EXPECT_NE(m.find("sz.txt:23"), std::string::npos) << m;
        EXPECT_NE(m.find("1f984.svg"), std::string::npos) << m;
    }
    // The file named sz.txt now declares another phoneme. The "-" is not the fault, as kList has
    // such entries and builds.
    Write(opt_.src / "words/sz.txt", "phoneme: CZ\n[memo]\nczapka | -\n");
    EXPECT_THROW(Run(), WordListError);
}

TEST(RunTasks, ReportsTheFailedToolAndKeepsTheRest) {
    std::random_device rd;
    fs::path root = fs::temp_directory_path() / ("brumelka-tasks-" + std::to_string(rd()));
    // A task lists its output, the source named in messages, the files for its work folder, the
    // commands, and the result to take from there. "@/" in a command stands for that folder:
    // in.txt is copied to out.txt, which ends up as out/a/good.txt.
    Task good{
        "a/good.txt", "word \"dobry\"", {{"in.txt", "hello"}}, {{"cp", "@/in.txt", "@/out.txt"}}, "out.txt"};
    Task bad{"a/bad.txt",
             "word \"zły\" (sz.txt:7)",
             {{"in.txt", "x"}},
             {{"cp", "@/missing.txt", "@/out.txt"}},
             "out.txt"};
    Task absent{"a/none.txt", "word \"brak\"", {}, {{"brumelka-no-such-tool"}}, "out.txt"};
    std::vector<std::string> done;
    auto failures = RunTasks({&good, &bad, &absent}, root / "out", root / "work", 2, true,
                             [&](const Task& t) { done.push_back(t.out); });
    EXPECT_EQ(done, std::vector<std::string>{"a/good.txt"});
    EXPECT_EQ(ReadFile(root / "out/a/good.txt"), "hello");
    EXPECT_FALSE(fs::exists(root / "out/a/bad.txt"));
    ASSERT_EQ(failures.size(), 2u);
    // Two tasks may run at once, so the order of the failures is not relied on.
    for (const auto& f : failures) {
        if (f.out == "a/bad.txt") {
            EXPECT_NE(f.message.find("word \"zły\" (sz.txt:7) -> a/bad.txt: cp failed"), std::string::npos)
                << f.message;
            EXPECT_NE(f.message.find("missing.txt"), std::string::npos) << f.message;  // the tool's own words
        } else {
            EXPECT_NE(f.message.find("brumelka-no-such-tool"), std::string::npos) << f.message;
        }
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace gen

namespace gen {
namespace {

// A list that is not fit for a child stops the build, each fault named by file and line.
TEST_F(BuildTest, WordListFaultsStopTheBuild) {
    opt_.rules = true;
    try {
        Run();
        ADD_FAILURE() << "the build went on";
    } catch (const BuildError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("fault(s) in the word lists"), std::string::npos) << what;
        EXPECT_NE(what.find("sz.txt:4: memory card \"kasza\" has no picture"), std::string::npos) << what;
    }
    // A refused list must leave no record behind.
    EXPECT_FALSE(Has("packs/sz/Memo.json"));
}

}  // namespace
}  // namespace gen
