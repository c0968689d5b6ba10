/*
 * Works out everything a content build has to produce and keys each output path to a hash of what
 * it is made from. Plan() first notes the authored files, parses the word lists and loads the own
 * photos and recordings; the planning steps then turn these into pictures, speech and JSON
 * records. Those all pass through Add, which lets authored files win and refuses two different
 * recipes for one path, while copies enter the same map directly. That makes the order binding:
 * the authored set and the own media must be complete before the first picture is planned. Faults
 * are thrown out of Plan(), and warnings go to the log.
 */
#include "BuildPlanner.h"

#include <algorithm>

#include "GenSpeechRules.h"
#include "GenText.h"
#include "WordListsRules.h"

namespace gen::plan {

namespace {

// Part of every output's hash: raising it remakes everything.
constexpr const char* kGeneratorVersion = "brumelka-gen 1";

// Expects a path that is already relative. Forward slashes on every platform make it comparable
// with the "img/..." and "snd/..." strings the planning steps build.
std::string Rel(const fs::path& p) {
    return p.generic_string();
}

}  // namespace

// Which of two clashing texts gets the plain slug depends on who asks first: with the base "kot"
// the first identity gets "kot", the next "kot_2", then "kot_3". Changing the order of the calls
// renames files.
std::string SlugSpace::Get(const std::string& identity, const std::string& text) {
    if (auto it = byIdentity_.find(identity); it != byIdentity_.end()) return it->second;
    std::string base = Slug(text), slug = base;
    // Testing against all used slugs, not just counting clashes, also steps over a number that
    // another text's own slug has taken.
    for (int n = 2; used_.count(slug); ++n) slug = base + "_" + std::to_string(n);
    used_.insert(slug);
    byIdentity_[identity] = slug;
    return slug;
}

// The options and the log are kept by reference, so both must outlive the planner.
Planner::Planner(const BuildOptions& opt, std::ostream& log)
    : opt_(opt),
      log_(log),
      fonts_{FontMetrics((opt.fonts / "Andika-Regular.ttf").string()),
             FontMetrics((opt.fonts / "Andika-Bold.ttf").string())} {
    for (const char* f : {"Andika-Regular.ttf", "Andika-Bold.ttf"}) {
        // The stamp holds name, size and modification time, not content, so touching a font is
        // enough to remake the pictures. The error code keeps an unreadable font from throwing
        // here; PlanFonts reports a missing one.
        std::error_code ec;
        fs::path font = opt.fonts / f;
        fontStamp_ += std::string(f) + " " + std::to_string(fs::file_size(font, ec)) + " " +
                      std::to_string(fs::last_write_time(font, ec).time_since_epoch().count()) + "\n";
    }
    // A folder given in the options is taken as it is. Otherwise node_modules beside the source
    // folder is tried, then the directory compiled in, if there is one. Having none is no error
    // until Emoji needs a picture from it.
    twemoji_ = opt.twemoji;
    if (twemoji_.empty()) {
        twemoji_ = opt.src.parent_path() / "node_modules" / "@twemoji" / "svg";
#ifdef BRUMELKA_TWEMOJI_DIR
        if (!fs::is_directory(twemoji_)) twemoji_ = BRUMELKA_TWEMOJI_DIR;
#endif
    }
}

void Planner::Plan() {
    ScanAuthored();
    std::string missing;
    for (int p = 0; p < kPhonemeCount; ++p) {
        fs::path file = opt_.src / "words" / (std::string(kPhonemeKeys[p]) + ".txt");
        if (!fs::exists(file)) {
            // A missing list is not fatal: its entry in lists_ stays empty, the later steps skip
            // it, and one warning names all the missing files together.
            missing += std::string(missing.empty() ? "" : ", ") + kPhonemeKeys[p] + ".txt";
            continue;
        }
        lists_[p] = ParseWordList(ReadFile(file), file.string());
        const WordList& list = *lists_[p];
        // lists_ is indexed by the file's phoneme, but PlanList names folders by the list's own.
        // If the two differed, the outputs would land under another phoneme's key.
        if (list.phoneme != p)
            throw WordListError(list.file, list.phonemeLine,
                                std::string("this list is for ") + kPhonemeLetters[p] + ", not " +
                                    kPhonemeLetters[list.phoneme]);
    }
    // Her photos stand in for emoji everywhere, so they are known before any picture is planned.
    LoadOwn();
    PlanFonts();
    PlanUi();
    PlanEffects();
    PlanAnswers();
    for (int p = 0; p < kPhonemeCount; ++p) PlanBadge(p);
    PlanGames();
    for (int p = 0; p < kPhonemeCount; ++p)
        if (lists_[p]) PlanList(*lists_[p]);
    if (opt_.rules) CheckRules();
    if (!missing.empty())
        log_ << "warning: no word lists " << missing << " in " << (opt_.src / "words").string()
             << ": the packs of those phonemes are not made\n";
    // Comes after the PlanList calls because it asks for word slugs too. Run earlier, it would
    // hand them out in menu order and change which of two clashing words gets the number.
    PlanBoardMenu();
}

// The lists must be fit for a child before anything is made of them.
void Planner::CheckRules() {
    WordLists all;
    all.pictures = opt_.src / "words" / "pictures";
    for (int p = 0; p < kPhonemeCount; ++p) all.byPhoneme[p] = lists_[p];
    std::string faults;
    int count = 0;
    for (const RuleFinding& f : CheckWordLists(all)) {
        if (f.warning) {
            log_ << "warning: " << f.Message() << "\n";
        } else {
            // Faults are gathered so that one error shows them all; warnings are only logged and
            // do not stop the build.
            faults += "\n  " + f.Message();
            ++count;
        }
    }
    if (count)
        throw BuildError(std::to_string(count) + " fault(s) in the word lists (brumelka-content check " +
                         opt_.src.string() + " lists them too):" + faults);
}

// ---- bookkeeping ----

void Planner::Add(const std::string& out, Output o) {
    if (authored_.count(out)) return;  // the authored file is copied instead
    // Meeting a path again is normal, since a word may be on several boards. An equal hash means
    // the same output, and the first plan is kept; a different hash would let one silently replace
    // the other, so it throws.
    if (auto it = outputs_.find(out); it != outputs_.end()) {
        if (it->second.hash != o.hash)
            throw BuildError(out + " would be made twice in different ways (" + o.task.what + ")");
        return;
    }
    outputs_.emplace(out, std::move(o));
}

void Planner::AddCopy(const std::string& out, const fs::path& from) {
    std::error_code ec;
    auto size = fs::file_size(from, ec);
    auto time = fs::last_write_time(from, ec).time_since_epoch().count();
    if (ec) throw BuildError("cannot read " + from.string() + ": " + ec.message());
    // The hash is made of path, size and modification time, which spares reading the whole file.
    Output o{Output::Kind::kCopy,
             HashHex("copy " + from.string() + " " + std::to_string(size) + " " + std::to_string(time)),
             from,
             {},
             {}};
    // Stored directly, not through Add: authored files are already in authored_ by now, and Add
    // would drop them.
    outputs_[out] = std::move(o);
}

void Planner::AddJson(const std::string& out, const ojson& j) {
    std::string data = j.dump(2) + "\n";
    // The hash covers the very text to be written, so a record counts as changed exactly when its
    // bytes do.
    Add(out, Output{Output::Kind::kWrite, HashHex(std::string("write\n") + data), {}, data, {}});
}

void Planner::AddTask(Task t) {
    // Path and hash are taken before the task is moved into the output. The generator version is
    // mixed in here, so raising it remakes pictures and sounds; the hashes of copies and JSON do
    // not contain it.
    std::string out = t.out;
    std::string hash = HashHex(std::string(kGeneratorVersion) + "\n" + t.Recipe());
    Add(out, Output{Output::Kind::kMake, hash, {}, {}, std::move(t)});
}

void Planner::AddPicture(const std::string& out, const std::string& what, const std::string& svg) {
    Task t;
    t.out = out;
    t.what = what;
    // The fonts' stamp goes along so that pictures are remade when the fonts change.
    t.files = {{"in.svg", svg}, {"fonts.txt", fontStamp_}};
    t.commands = {{"rsvg-convert", "-f", "png", "-o", "@/out.png", "@/in.svg"}};
    t.result = "out.png";
    AddTask(std::move(t));
}

void Planner::AddSpeech(const std::string& out, const std::string& what, const std::string& text,
                        SpeechStyle style) {
    // With media off no tool runs, so eSpeak is not asked for phonemes either.
    Phonemizer phonemes;
    if (opt_.media)
        phonemes = [this](const std::string& word) {
            // The cache lasts as long as the planner, so eSpeak is asked once for a word however
            // many recordings contain it.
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

void Planner::ScanAuthored() {
    if (!fs::is_directory(opt_.src)) throw BuildError("no source folder " + opt_.src.string());
    for (auto it = fs::recursive_directory_iterator(opt_.src); it != fs::recursive_directory_iterator();
         ++it) {
        fs::path rel = fs::relative(it->path(), opt_.src);
        std::string name = it->path().filename().string();
        std::string first = rel.begin()->string();
        // Only the top "words" folder is left out, as it holds the lists and not content. A deeper
        // one such as img/words must be scanned, because authored word pictures live there.
        // Turning off recursion keeps the walk out of skipped folders; skipping the entry alone
        // would still descend.
        if (name.rfind('.', 0) == 0 || (it->is_directory() && rel == "words")) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) continue;
        if (ToLower(name).rfind("readme", 0) == 0) continue;
        // Only SVGs directly in ui/ are drawn to PNG by PlanUi. One in a subfolder of ui/ is
        // copied like any other authored file.
        if (first == "ui" && rel.parent_path() == "ui" && it->path().extension() == ".svg") {
            uiSources_.push_back(it->path());
            continue;
        }
        authored_.insert(Rel(rel));
        AddCopy(Rel(rel), it->path());
    }
    // Directory order is unspecified; sorting makes the plan go the same way each time.
    std::sort(uiSources_.begin(), uiSources_.end());
}

// Needs the parsed lists, since the own files are matched against them. Warnings are logged, and
// all faults are thrown together.
void Planner::LoadOwn() {
    WordLists all;
    for (int p = 0; p < kPhonemeCount; ++p) all.byPhoneme[p] = lists_[p];
    own_ = LoadOwnMedia(opt_.src / "words" / kOwnFolder, all, opt_.out / ".brumelka-content-own", opt_.media);
    std::string faults;
    for (const OwnFinding& f : own_.findings) {
        if (f.warning)
            log_ << "uwaga: " << f.Message() << "\n";
        else
            faults += "\n  " + f.Message();
    }
    if (!faults.empty())
        throw BuildError(std::to_string(own_.Faults()) + " błąd(y) w words/moje/ (brumelka-content check " +
                         opt_.src.string() + " pokazuje je także):" + faults);
    for (const auto& [picture, photo] : own_.photos)
        log_ << photo.file << " (" << photo.format << "): zdjęcie słowa „" << photo.word << "” zamiast "
             << picture << "\n";
    for (const auto& [word, recording] : own_.recordings)
        log_ << recording.file << " (" << recording.format << "): nagranie słowa „" << recording.word
             << "”\n";
}

// Sources are tried in order: an own photo, a picture file from words/pictures, then Twemoji. An
// empty emoji gives an empty Art, not an error, and the drawing functions get the word's text as
// well.
Art Planner::Emoji(const std::string& emoji, const std::string& what) {
    if (emoji.empty()) return {};
    if (const OwnPhoto* photo = own_.PhotoOf(emoji)) return photo->art;
    if (IsPictureFile(emoji)) {
        fs::path file = opt_.src / "words" / "pictures" / emoji;
        if (!fs::exists(file)) throw BuildError(what + ": no picture " + file.string());
        return Art{ReadFile(file), {}, 0, 0};
    }
    std::vector<std::string> names = TwemojiNames(emoji);
    // An emoji can have several candidate file names; the first one found wins. File contents are
    // cached by name.
    for (const auto& n : names) {
        if (auto it = twemojiCache_.find(n); it != twemojiCache_.end()) return Art{it->second, {}, 0, 0};
        fs::path file = twemoji_ / (n + ".svg");
        if (fs::exists(file)) return Art{twemojiCache_[n] = ReadFile(file), {}, 0, 0};
    }
    // Looked at only after the search fails, so that a missing folder gets its own message instead
    // of blaming the emoji. Builds that need no Twemoji picture never get here.
    if (!fs::is_directory(twemoji_))
        throw BuildError("no Twemoji pictures in " + twemoji_.string() + " (run scripts/npm-deps.sh)");
    std::string tried;
    for (const auto& n : names) tried += (tried.empty() ? "" : ", ") + n + ".svg";
    throw BuildError(what + ": no Twemoji picture for \"" + emoji + "\" (tried " + tried + ")");
}

// The picture of a word as other pictures show it: the authored PNG when there is one.
Art Planner::WordArt(const std::string& picturePath, const Word& w, const std::string& what) {
    // An authored picture's path is the same under the source folder as in the output, so it can
    // be read from there before anything is copied. Its pixel size is read along with it.
    if (authored_.count(picturePath)) {
        Art a;
        a.png = ReadFile(opt_.src / picturePath);
        PngSize(a.png, a.pngWidth, a.pngHeight);
        return a;
    }
    return Emoji(w.emoji, what);
}

std::string Planner::What(const WordList& list, int line, const std::string& thing) {
    return thing + " (" + list.file + ":" + std::to_string(line) + ")";
}

// A board's text as a written banner (with the pictures of its scene, when given) and as speech; answers
// the two paths.
std::pair<std::string, std::string> Planner::SpokenBanner(const WordList& list, const std::string& game,
                                                          int board, int line, const std::string& text,
                                                          const std::string& say, int width, int height,
                                                          const std::vector<Art>& scene) {
    std::string what = What(list, line, game + " \"" + text + "\"");
    // Picture and sound share a stem such as "zdania/<key>/3". It holds only the board number, so
    // two boards of one game with the same number but different texts are caught by Add.
    std::string stem = game + "/" + kPhonemeKeys[list.phoneme] + "/" + std::to_string(board);
    AddPicture("img/" + stem + ".png", what, SentenceCard(text, scene, width, height, fonts_));
    AddSpeech("snd/" + stem + ".ogg", what, Spoken(text, say), SpeechStyle::kSentence);
    return {"img/" + stem + ".png", "snd/" + stem + ".ogg"};
}

// WordSlug and the speech calls both go through here, so a word's identity is built from the same
// text that is spoken.
std::string Planner::Spoken(const std::string& text, const std::string& say) {
    return SpeechText(text, say);
}

}  // namespace gen::plan
