#pragma once
// The plan of a content build: every output file with the hash of what it is made from, before anything is
// made. The Planner's steps live in Build*.cpp by what they plan; Build.cpp carries the plan out.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Build.h"
#include "GenJobs.h"
#include "GenOwn.h"
#include "GenSpeech.h"
#include "GenSvg.h"
#include "WordLists.h"

namespace gen::plan {

namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

inline const char* const kYesNo[2] = {"img/ui/answer_0.png", "img/ui/answer_1.png"};

struct Output {
    enum class Kind { kCopy, kWrite, kMake } kind;
    std::string hash;
    fs::path from;     // kCopy
    std::string data;  // kWrite
    Task task;         // kMake
};

// Slugs unique within one folder: the same thing always gets the same slug, a different thing with the same
// transliteration gets a numbered one.
class SlugSpace {
  public:
    std::string Get(const std::string& identity, const std::string& text);

  private:
    std::map<std::string, std::string> byIdentity_;
    std::set<std::string> used_;
};

class Planner {
  public:
    Planner(const BuildOptions& opt, std::ostream& log);

    std::map<std::string, Output>& outputs() { return outputs_; }

    void Plan();

  private:
    // BuildPlanner.cpp: the word lists' rules, the bookkeeping of outputs and the inputs they are made from.
    void CheckRules();
    void Add(const std::string& out, Output o);
    void AddCopy(const std::string& out, const fs::path& from);
    void AddJson(const std::string& out, const ojson& j);
    void AddTask(Task t);
    void AddPicture(const std::string& out, const std::string& what, const std::string& svg);
    void AddSpeech(const std::string& out, const std::string& what, const std::string& text,
                   SpeechStyle style);
    void ScanAuthored();
    void LoadOwn();
    Art Emoji(const std::string& emoji, const std::string& what);
    Art WordArt(const std::string& picturePath, const Word& w, const std::string& what);
    static std::string What(const WordList& list, int line, const std::string& thing);
    std::pair<std::string, std::string> SpokenBanner(const WordList& list, const std::string& game, int board,
                                                     int line, const std::string& text,
                                                     const std::string& say, int width, int height,
                                                     const std::vector<Art>& scene = {});
    static std::string Spoken(const std::string& text, const std::string& say);

    // BuildFixed.cpp: the pictures and sounds every content folder has.
    void PlanFonts();
    void PlanUi();
    void PlanEffects();
    void PlanAnswers();
    void PlanBadge(int p);
    void PlanGames();
    void PlanBoardMenu();

    // BuildPhonemes.cpp: one phoneme's word list made into pictures, recordings and records.
    std::string WordSlug(int p, const Word& w);
    std::string WordPicturePath(const WordList& list, const Word& w);
    std::string WordSoundPath(const WordList& list, const Word& w);
    void PlanList(const WordList& list);

    const BuildOptions& opt_;
    std::ostream& log_;
    Fonts fonts_;
    fs::path twemoji_;
    std::string fontStamp_;
    std::set<std::string> authored_;
    std::vector<fs::path> uiSources_;
    std::map<std::string, Output> outputs_;
    std::map<std::string, std::string> twemojiCache_;
    std::map<std::string, std::string> phonemeCache_;
    std::optional<WordList> lists_[kPhonemeCount];
    OwnMedia own_;  // words/moje/
    SlugSpace wordSlugs_[kPhonemeCount];
};

}  // namespace gen::plan
