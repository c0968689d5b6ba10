#include "Build.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "GenJobs.h"
#include "GenSpeech.h"
#include "GenSpeechRules.h"
#include "GenSvg.h"
#include "GenText.h"
#include "WordLists.h"
#include "WordListsRules.h"

namespace gen {

namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

namespace {

// Part of every output's hash: raising it remakes everything.
constexpr const char* kGeneratorVersion = "brumelka-gen 1";
constexpr const char* kStateFile = ".brumelka-content-state";
constexpr const char* kWorkDir = ".brumelka-content-work";

const char* const kYesNo[2] = {"img/ui/answer_0.png", "img/ui/answer_1.png"};

// The board-menu pictures 00..31: phoneme and board, in the menu's fixed order.
struct MenuBoard {
    int phoneme;
    int board;
};
constexpr MenuBoard kMenuBoards[32] = {
    {8, 1}, {8, 2}, {8, 3}, {9, 1}, {9, 2},  {10, 1}, {10, 2}, {10, 3}, {1, 1},  {1, 2},  {2, 1},
    {2, 2}, {2, 3}, {0, 1}, {0, 2}, {0, 3},  {3, 1},  {3, 2},  {5, 1},  {5, 2},  {6, 1},  {6, 2},
    {6, 3}, {4, 1}, {4, 2}, {4, 3}, {12, 1}, {12, 2}, {12, 3}, {12, 4}, {12, 5}, {12, 6},
};

// The phoneme menu's game pictures (emoji) in kGameKeys order.
constexpr const char* kGameEmoji[5] = {"🃏", "🔤", "🗣️", "💬", "🧩"};

std::string Rel(const fs::path& p) {
    return p.generic_string();
}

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
    std::string Get(const std::string& identity, const std::string& text) {
        if (auto it = byIdentity_.find(identity); it != byIdentity_.end()) return it->second;
        std::string base = Slug(text), slug = base;
        for (int n = 2; used_.count(slug); ++n) slug = base + "_" + std::to_string(n);
        used_.insert(slug);
        byIdentity_[identity] = slug;
        return slug;
    }

  private:
    std::map<std::string, std::string> byIdentity_;
    std::set<std::string> used_;
};

class Planner {
  public:
    Planner(const BuildOptions& opt, std::ostream& log)
        : opt_(opt),
          log_(log),
          fonts_{FontMetrics((opt.fonts / "Andika-Regular.ttf").string()),
                 FontMetrics((opt.fonts / "Andika-Bold.ttf").string())} {
        for (const char* f : {"Andika-Regular.ttf", "Andika-Bold.ttf"}) {
            std::error_code ec;
            fs::path font = opt.fonts / f;
            fontStamp_ += std::string(f) + " " + std::to_string(fs::file_size(font, ec)) + " " +
                          std::to_string(fs::last_write_time(font, ec).time_since_epoch().count()) + "\n";
        }
        twemoji_ = opt.twemoji;
        if (twemoji_.empty()) {
            twemoji_ = opt.src.parent_path() / "node_modules" / "@twemoji" / "svg";
#ifdef BRUMELKA_TWEMOJI_DIR
            if (!fs::is_directory(twemoji_)) twemoji_ = BRUMELKA_TWEMOJI_DIR;
#endif
        }
    }

    std::map<std::string, Output>& outputs() {
        return outputs_;
    }

    void Plan() {
        ScanAuthored();
        PlanFonts();
        PlanUi();
        PlanEffects();
        PlanAnswers();
        for (int p = 0; p < kPhonemeCount; ++p) PlanBadge(p);
        PlanGames();
        std::string missing;
        for (int p = 0; p < kPhonemeCount; ++p) {
            fs::path file = opt_.src / "words" / (std::string(kPhonemeKeys[p]) + ".txt");
            if (!fs::exists(file)) {
                missing += std::string(missing.empty() ? "" : ", ") + kPhonemeKeys[p] + ".txt";
                continue;
            }
            lists_[p] = ParseWordList(ReadFile(file), file.string());
            const WordList& list = *lists_[p];
            if (list.phoneme != p)
                throw WordListError(list.file, list.phonemeLine,
                                    std::string("this list is for ") + kPhonemeLetters[p] + ", not " +
                                        kPhonemeLetters[list.phoneme]);
            PlanList(list);
        }
        if (opt_.rules) CheckRules();
        if (!missing.empty())
            log_ << "warning: no word lists " << missing << " in " << (opt_.src / "words").string()
                 << ": the packs of those phonemes are not made\n";
        PlanBoardMenu();
    }

  private:
    // The lists must be fit for a child before anything is made of them.
    void CheckRules() {
        WordLists all;
        all.pictures = opt_.src / "words" / "pictures";
        for (int p = 0; p < kPhonemeCount; ++p) all.byPhoneme[p] = lists_[p];
        std::string faults;
        int count = 0;
        for (const RuleFinding& f : CheckWordLists(all)) {
            if (f.warning) {
                log_ << "warning: " << f.Message() << "\n";
            } else {
                faults += "\n  " + f.Message();
                ++count;
            }
        }
        if (count)
            throw BuildError(std::to_string(count) + " fault(s) in the word lists (brumelka-content check " +
                             opt_.src.string() + " lists them too):" + faults);
    }

    // ---- bookkeeping ----

    void Add(const std::string& out, Output o) {
        if (authored_.count(out)) return;  // the authored file is copied instead
        if (auto it = outputs_.find(out); it != outputs_.end()) {
            if (it->second.hash != o.hash)
                throw BuildError(out + " would be made twice in different ways (" + o.task.what + ")");
            return;
        }
        outputs_.emplace(out, std::move(o));
    }

    void AddCopy(const std::string& out, const fs::path& from) {
        std::error_code ec;
        auto size = fs::file_size(from, ec);
        auto time = fs::last_write_time(from, ec).time_since_epoch().count();
        if (ec) throw BuildError("cannot read " + from.string() + ": " + ec.message());
        Output o{Output::Kind::kCopy,
                 HashHex("copy " + from.string() + " " + std::to_string(size) + " " + std::to_string(time)),
                 from,
                 {},
                 {}};
        outputs_[out] = std::move(o);
    }

    void AddJson(const std::string& out, const ojson& j) {
        std::string data = j.dump(2) + "\n";
        Add(out, Output{Output::Kind::kWrite, HashHex(std::string("write\n") + data), {}, data, {}});
    }

    void AddTask(Task t) {
        std::string out = t.out;
        std::string hash = HashHex(std::string(kGeneratorVersion) + "\n" + t.Recipe());
        Add(out, Output{Output::Kind::kMake, hash, {}, {}, std::move(t)});
    }

    void AddPicture(const std::string& out, const std::string& what, const std::string& svg) {
        Task t;
        t.out = out;
        t.what = what;
        // The fonts' stamp goes along so that pictures are remade when the fonts change.
        t.files = {{"in.svg", svg}, {"fonts.txt", fontStamp_}};
        t.commands = {{"rsvg-convert", "-f", "png", "-o", "@/out.png", "@/in.svg"}};
        t.result = "out.png";
        AddTask(std::move(t));
    }

    void AddSpeech(const std::string& out, const std::string& what, const std::string& text,
                   SpeechStyle style) {
        // With media off no tool runs, so eSpeak is not asked for phonemes either.
        Phonemizer phonemes;
        if (opt_.media)
            phonemes = [this](const std::string& word) {
                auto it = phonemeCache_.find(word);
                if (it == phonemeCache_.end()) it = phonemeCache_.emplace(word, EspeakPhonemes(word)).first;
                return it->second;
            };
        Task t = SpeechTask(SpeechInput(text, phonemes), style);
        t.out = out;
        t.what = what;
        AddTask(std::move(t));
    }

    // ---- inputs ----

    void ScanAuthored() {
        if (!fs::is_directory(opt_.src)) throw BuildError("no source folder " + opt_.src.string());
        for (auto it = fs::recursive_directory_iterator(opt_.src); it != fs::recursive_directory_iterator();
             ++it) {
            fs::path rel = fs::relative(it->path(), opt_.src);
            std::string name = it->path().filename().string();
            std::string first = rel.begin()->string();
            if (name.rfind('.', 0) == 0 || (it->is_directory() && rel == "words")) {
                if (it->is_directory()) it.disable_recursion_pending();
                continue;
            }
            if (!it->is_regular_file()) continue;
            if (ToLower(name).rfind("readme", 0) == 0) continue;
            if (first == "ui" && rel.parent_path() == "ui" && it->path().extension() == ".svg") {
                uiSources_.push_back(it->path());
                continue;
            }
            authored_.insert(Rel(rel));
            AddCopy(Rel(rel), it->path());
        }
        std::sort(uiSources_.begin(), uiSources_.end());
    }

    Art Emoji(const std::string& emoji, const std::string& what) {
        if (emoji.empty()) return {};
        if (IsPictureFile(emoji)) {
            fs::path file = opt_.src / "words" / "pictures" / emoji;
            if (!fs::exists(file)) throw BuildError(what + ": no picture " + file.string());
            return Art{ReadFile(file), {}, 0, 0};
        }
        std::vector<std::string> names = TwemojiNames(emoji);
        for (const auto& n : names) {
            if (auto it = twemojiCache_.find(n); it != twemojiCache_.end()) return Art{it->second, {}, 0, 0};
            fs::path file = twemoji_ / (n + ".svg");
            if (fs::exists(file)) return Art{twemojiCache_[n] = ReadFile(file), {}, 0, 0};
        }
        if (!fs::is_directory(twemoji_))
            throw BuildError("no Twemoji pictures in " + twemoji_.string() + " (run scripts/npm-deps.sh)");
        std::string tried;
        for (const auto& n : names) tried += (tried.empty() ? "" : ", ") + n + ".svg";
        throw BuildError(what + ": no Twemoji picture for \"" + emoji + "\" (tried " + tried + ")");
    }

    // The picture of a word as other pictures show it: the authored PNG when there is one.
    Art WordArt(const std::string& picturePath, const Word& w, const std::string& what) {
        if (authored_.count(picturePath)) {
            Art a;
            a.png = ReadFile(opt_.src / picturePath);
            PngSize(a.png, a.pngWidth, a.pngHeight);
            return a;
        }
        return Emoji(w.emoji, what);
    }

    static std::string What(const WordList& list, int line, const std::string& thing) {
        return thing + " (" + list.file + ":" + std::to_string(line) + ")";
    }

    // A board's text as a written banner and as speech; answers the two paths.
    std::pair<std::string, std::string> SpokenBanner(const WordList& list, const std::string& game, int board,
                                                     int line, const std::string& text,
                                                     const std::string& say, int width, int height) {
        std::string what = What(list, line, game + " \"" + text + "\"");
        std::string stem = game + "/" + kPhonemeKeys[list.phoneme] + "/" + std::to_string(board);
        AddPicture("img/" + stem + ".png", what, TextBanner(text, width, height, fonts_));
        AddSpeech("snd/" + stem + ".ogg", what, Spoken(text, say), SpeechStyle::kSentence);
        return {"img/" + stem + ".png", "snd/" + stem + ".ogg"};
    }

    static std::string Spoken(const std::string& text, const std::string& say) {
        return SpeechText(text, say);
    }

    // ---- fixed pictures and sounds ----

    void PlanFonts() {
        for (const char* f : {"Andika-Regular.ttf", "Andika-Bold.ttf"}) {
            std::string out = std::string("fonts/") + f;
            if (authored_.count(out)) continue;
            fs::path from = opt_.fonts / f;
            if (!fs::exists(from))
                throw BuildError("font " + from.string() + " is missing (fonts-sil-andika)");
            AddCopy(out, from);
        }
    }

    void PlanUi() {
        for (const auto& svg : uiSources_) {
            std::string out = "ui/" + svg.stem().string() + ".png";
            // The rasteriser reads the file itself, so the source is referenced by path; its content is in
            // the hash.
            AddPicture(out, "picture " + svg.string(), ReadFile(svg));
        }
    }

    void PlanEffects() {
        for (const auto& [name, task] : EffectTasks()) {
            Task t = task;
            t.out = "snd/" + name + ".ogg";
            t.what = "sound effect " + name;
            AddTask(std::move(t));
        }
    }

    void PlanAnswers() {
        AddPicture(kYesNo[0], "answer picture (done)", AnswerDone(Emoji("⭐", "answer picture")));
        AddPicture(kYesNo[1], "answer picture (not yet)", AnswerNotYet());
    }

    void PlanBadge(int p) {
        AddPicture("img/plansza/" + std::string(kPhonemeKeys[p]) + ".png",
                   std::string("board badge ") + kPhonemeLetters[p], PhonemeBadge(p, fonts_));
    }

    void PlanGames() {
        for (size_t g = 0; g < kGameKeys.size(); ++g) {
            std::string key = kGameKeys[g];
            AddPicture("img/games/" + key + ".png", "game picture " + key,
                       GamePicture(Emoji(kGameEmoji[g], "game picture " + key), static_cast<int>(g)));
        }
        fs::path file = opt_.src / "words" / "games.txt";
        if (!fs::exists(file)) {
            log_ << "warning: no " << file.string() << ": the games' names and descriptions are not spoken\n";
            return;
        }
        GameTexts games = ParseGameTexts(ReadFile(file), file.string());
        for (const auto& [key, text] : games) {
            std::string at = " (" + file.string() + ":" + std::to_string(text.line) + ")";
            AddSpeech("snd/games/" + key + "_nazwa.ogg", "name of " + key + at, ToLower(text.nazwa),
                      SpeechStyle::kSentence);
            AddSpeech("snd/games/" + key + "_opis.ogg", "task of " + key + at, ToLower(text.opis),
                      SpeechStyle::kSentence);
        }
    }

    void PlanBoardMenu() {
        for (int i = 0; i < 32; ++i) {
            const MenuBoard& m = kMenuBoards[i];
            std::string letters = kPhonemeLetters[m.phoneme];
            std::string label = m.board == 1   ? letters + "…"
                                : m.board == 2 ? "…" + letters + "…"
                                               : "…" + letters;
            char name[32];
            std::snprintf(name, sizeof name, "img/menu/%02d.png", i);
            Art art;
            std::string fallback = letters, what = std::string("board menu picture ") + name;
            const WordBoard* board = nullptr;
            if (lists_[m.phoneme])
                for (const auto& b : lists_[m.phoneme]->slowa)
                    if (b.board == m.board) board = &b;
            if (board && !board->words.empty()) {
                const Word& w = board->words.front();
                std::string key = kPhonemeKeys[m.phoneme];
                what = What(*lists_[m.phoneme], w.line, "word \"" + w.text + "\"");
                art = WordArt("img/words/" + key + "/" + WordSlug(m.phoneme, w) + ".png", w, what);
                fallback = w.text;
            } else if (lists_[m.phoneme]) {
                log_ << "warning: " << name << ": no [slowa " << m.board << "] of " << letters
                     << ", the picture shows the letters only\n";
            }
            AddPicture(name, what, BoardMenuPicture(art, fallback, label, m.phoneme, fonts_));
        }
    }

    // ---- per phoneme ----

    std::string WordSlug(int p, const Word& w) {
        // A "say:" that only repeats the word is the same word.
        return wordSlugs_[p].Get(w.text + '\x1f' + w.emoji + '\x1f' + Spoken(w.text, w.say), w.text);
    }

    std::string WordPicturePath(const WordList& list, const Word& w) {
        std::string key = kPhonemeKeys[list.phoneme];
        std::string out = "img/words/" + key + "/" + WordSlug(list.phoneme, w) + ".png";
        std::string what = What(list, w.line, "word \"" + w.text + "\"");
        AddPicture(out, what, WordPicture(Emoji(w.emoji, what), w.text, fonts_));
        return out;
    }

    std::string WordSoundPath(const WordList& list, const Word& w) {
        std::string key = kPhonemeKeys[list.phoneme];
        std::string out = "snd/words/" + key + "/" + WordSlug(list.phoneme, w) + ".ogg";
        AddSpeech(out, What(list, w.line, "word \"" + w.text + "\""), Spoken(w.text, w.say),
                  SpeechStyle::kWord);
        return out;
    }

    void PlanList(const WordList& list) {
        const int p = list.phoneme;
        const std::string key = kPhonemeKeys[p];
        const std::string packs = "packs/" + key + "/";

        if (list.hasMemo) {
            SlugSpace memoSlugs;
            ojson ikons = ojson::array();
            for (const Word& w : list.memo) {
                std::string what = What(list, w.line, "memory word \"" + w.text + "\"");
                std::string out =
                    "img/memo/" + key + "/" + memoSlugs.Get(w.text + '\x1f' + w.emoji, w.text) + ".png";
                AddPicture(out, what, MemoPicture(Emoji(w.emoji, what), w.text, fonts_));
                ikons.push_back(out);
            }
            AddJson(packs + "Memo.json", ojson{{"kind", "Memo"}, {"ikons", ikons}});
        }

        ojson slowaList = ojson::array();
        for (const WordBoard& b : list.slowa) {
            ojson images = ojson::array(), clips = ojson::array();
            for (const Word& w : b.words) {
                images.push_back(WordPicturePath(list, w));
                clips.push_back(WordSoundPath(list, w));
            }
            std::string rec = packs + "Slowa_" + std::to_string(b.board) + ".json";
            AddJson(rec, ojson{{"kind", "Slowa"}, {"slowaImage", images}, {"audioClipsSlowa", clips}});
            slowaList.push_back(rec);
        }
        if (!list.slowa.empty()) AddJson(packs + "slowa.json", slowaList);

        SlugSpace syllableSlugs;
        ojson sylabyList = ojson::array();
        for (const SyllableBoard& b : list.sylaby) {
            ojson images = ojson::array(), clips = ojson::array();
            for (const std::string& s : b.syllables) {
                std::string slug = syllableSlugs.Get(s, s);
                std::string what = What(list, b.line, "syllable \"" + s + "\"");
                std::string img = "img/sylaby/" + key + "/" + slug + ".png";
                std::string snd = "snd/sylaby/" + key + "/" + slug + ".ogg";
                AddPicture(img, what, SyllablePicture(s, p, fonts_));
                AddSpeech(snd, what, Spoken(s, ""), SpeechStyle::kSyllable);
                images.push_back(img);
                clips.push_back(snd);
            }
            std::string rec = packs + "Sylaby_" + std::to_string(b.board) + ".json";
            AddJson(rec, ojson{{"kind", "Sylaby"},
                               {"sylabyImage", images},
                               {"sylabyImageYesNo", ojson::array({kYesNo[0], kYesNo[1]})},
                               {"audioClipsSylaby", clips}});
            sylabyList.push_back(rec);
        }
        if (!list.sylaby.empty()) AddJson(packs + "sylaby.json", sylabyList);

        ojson zdaniaList = ojson::array();
        for (const SentenceBoard& b : list.zdania) {
            std::string n = std::to_string(b.board);
            auto [img, snd] = SpokenBanner(list, "zdania", b.board, b.line, b.sentence, b.say, 2400, 600);
            ojson rec{{"kind", "Zdania"}};
            const size_t count = b.tiles.size();
            for (size_t i = 0; i < 4; ++i)
                rec["image" + std::to_string(i + 1)] =
                    i < count ? ojson(WordPicturePath(list, b.tiles[i])) : ojson(nullptr);
            rec["imageTxt"] = img;
            rec["txtClip"] = snd;
            // Tile centres 700 units apart, spread evenly around 0.
            for (size_t i = 0; i < 4; ++i)
                rec["xPozChange" + std::to_string(i + 1)] =
                    i < count ? 700.0 * (static_cast<double>(i) - (static_cast<double>(count) - 1) / 2) : 0.0;
            std::string recPath = packs + "Zdania_" + n + ".json";
            AddJson(recPath, rec);
            zdaniaList.push_back(recPath);
        }
        if (!list.zdania.empty()) AddJson(packs + "zdania.json", zdaniaList);

        ojson zwrotyList = ojson::array();
        for (const PhraseBoard& b : list.zwroty) {
            std::string n = std::to_string(b.board);
            auto [img, snd] = SpokenBanner(list, "zwroty", b.board, b.line, b.phrase, b.say, 2000, 500);
            ojson drag = ojson::array(), grey = ojson::array();
            for (const Word& w : b.answers) {
                std::string pic = WordPicturePath(list, w);
                drag.push_back(pic);
                std::string greyOut = "img/zwroty/" + key + "/" + WordSlug(p, w) + "_grey.png";
                std::string wWhat = What(list, w.line, "answer \"" + w.text + "\"");
                AddPicture(greyOut, wWhat, GreyPicture(WordArt(pic, w, wWhat), w.text, fonts_));
                grey.push_back(greyOut);
            }
            for (const Word& w : b.decoys) drag.push_back(WordPicturePath(list, w));
            std::string recPath = packs + "Zwroty_" + n + ".json";
            AddJson(recPath, ojson{{"kind", "Zwroty"},
                                   {"DragImage", drag},
                                   {"DragImageGrey", grey},
                                   {"txtClip", snd},
                                   {"imageTxt", img}});
            zwrotyList.push_back(recPath);
        }
        if (!list.zwroty.empty()) AddJson(packs + "zwroty.json", zwrotyList);
    }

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
    SlugSpace wordSlugs_[kPhonemeCount];
};

}  // namespace

BuildStats Build(const BuildOptions& options, std::ostream& log) {
    if (options.src.empty() || options.out.empty()) throw BuildError("SRC and OUT are needed");
    BuildOptions opt = options;
    opt.src = fs::absolute(opt.src).lexically_normal();
    opt.out = fs::absolute(opt.out).lexically_normal();
    if (opt.src.filename().empty()) opt.src = opt.src.parent_path();
    if (opt.out == opt.src) throw BuildError("OUT must differ from SRC");

    Planner planner(opt, log);
    planner.Plan();
    std::map<std::string, Output>& outputs = planner.outputs();

    fs::create_directories(opt.out);
    const fs::path stateFile = opt.out / kStateFile;
    BuildState state;
    state.Load(stateFile);
    // With media off the outputs are stand-ins: never take them for real ones, nor the other way round.
    const std::string mode = opt.media ? "" : "stand-in ";

    BuildStats stats;
    std::vector<const Task*> queue;
    for (auto& [out, o] : outputs) {
        std::string hash = o.kind == Output::Kind::kMake ? mode + o.hash : o.hash;
        const std::string* old = state.Find(out);
        if (old && *old == hash && fs::exists(opt.out / out)) {
            ++stats.upToDate;
            continue;
        }
        switch (o.kind) {
            case Output::Kind::kCopy:
                fs::create_directories((opt.out / out).parent_path());
                fs::copy_file(o.from, opt.out / out, fs::copy_options::overwrite_existing);
                state.Set(out, hash);
                ++stats.copied;
                break;
            case Output::Kind::kWrite:
                WriteFileAtomic(opt.out / out, o.data);
                state.Set(out, hash);
                ++stats.written;
                break;
            case Output::Kind::kMake:
                // Until it is made again, a changed output is not up to date, even when this run fails.
                state.Erase(out);
                queue.push_back(&o.task);
                break;
        }
    }

    // Outputs of an earlier run that nothing makes any more.
    std::vector<std::string> stale;
    for (const auto& [out, hash] : state.entries())
        if (!outputs.count(out)) stale.push_back(out);
    for (const auto& out : stale) {
        std::error_code ec;
        if (fs::remove(opt.out / out, ec)) ++stats.removed;
        state.Erase(out);
    }

    std::vector<TaskFailure> failures;
    if (!queue.empty()) {
        // Outputs about to change are forgotten first, so that an interrupted run never leaves one taken for
        // up to date with the wrong inputs.
        state.Save(stateFile);
        log << "content: making " << queue.size() << " file(s)\n" << std::flush;
        const fs::path work = opt.out / kWorkDir;
        failures = RunTasks(queue, opt.out, work, opt.jobs, opt.media, [&](const Task& t) {
            state.Set(t.out, mode + outputs.at(t.out).hash);
            ++stats.made;
        });
        std::error_code ec;
        fs::remove_all(work, ec);
    }
    state.Save(stateFile);

    if (!failures.empty()) {
        std::sort(failures.begin(), failures.end(),
                  [](const TaskFailure& a, const TaskFailure& b) { return a.out < b.out; });
        std::string message = std::to_string(failures.size()) + " file(s) could not be made:";
        size_t shown = 0;
        for (const auto& f : failures) {
            if (++shown > 20) {
                message += "\n  ...";
                break;
            }
            message += "\n  " + f.message;
        }
        throw BuildError(message);
    }
    return stats;
}

}  // namespace gen

int RunBuild(int argc, char** argv) {
    gen::BuildOptions opt;
    std::vector<std::string> positional;
    auto usage = [] {
        std::cerr << "usage: brumelka-content build [--no-media] [--jobs N] [--twemoji DIR] [--fonts DIR] "
                     "SRC OUT\n";
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (a == "--no-media") {
            opt.media = false;
        } else if (a == "--jobs" || a == "--twemoji" || a == "--fonts") {
            auto v = value();
            if (!v) return usage();
            if (a == "--jobs") {
                try {
                    opt.jobs = std::stoi(*v);
                } catch (const std::exception&) {
                    return usage();
                }
            } else if (a == "--twemoji") {
                opt.twemoji = *v;
            } else {
                opt.fonts = *v;
            }
        } else if (a == "-h" || a == "--help") {
            usage();
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "brumelka-content build: unknown option " << a << "\n";
            return usage();
        } else {
            positional.push_back(a);
        }
    }
    // Called either with the subcommand as argv[0] or with the program name followed by "build".
    if (positional.size() == 3 && positional[0] == "build") positional.erase(positional.begin());
    if (positional.size() != 2) return usage();
    opt.src = positional[0];
    opt.out = positional[1];
    auto start = std::chrono::steady_clock::now();
    try {
        gen::BuildStats s = gen::Build(opt, std::cerr);
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        char took[32];
        std::snprintf(took, sizeof took, "%.2f", secs);
        std::cout << "content: " << s.made << " made, " << s.written << " written, " << s.copied
                  << " copied, " << s.removed << " removed, " << s.upToDate << " up to date (" << took
                  << " s)\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "brumelka-content build: error: " << e.what() << "\n";
        return 1;
    }
}
