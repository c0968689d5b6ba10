// The check of a source content folder: its word lists, before anything is built from them; her own photos
// and recordings (words/moje/); and the files that stand in place of generated ones, read as the game will
// read them and named as the game asks for them.
#include <Codecs.h>
#include <ContentFile.h>
#include <Fault.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "Check.h"
#include "GenJobs.h"
#include "GenOwn.h"
#include "GenText.h"
#include "WordListsRules.h"

namespace brumelka::content {

namespace fs = std::filesystem;

namespace {

// Ends several of the faults below, each time after "; ", so it starts in lower case and has no
// full stop.
constexpr const char* kUseOwn =
    "zdjęcie lub nagranie słowa włóż do words/moje/ pod nazwą słowa (np. words/moje/szalik.jpg), a "
    "brumelka-content build samo je przygotuje";

// The file names the game asks for in one folder of generated word files, with their words.
using Names = std::map<std::string, std::string>;  // slug -> word

// Three maps because the sets differ: a memo word is looked for under memo pictures only, and a
// word of a sentence or phrase board needs a picture but no recording here.
struct Expected {
    std::map<std::string, Names> words, memo, sounds;  // by phoneme key
};

// A phoneme whose list did not load adds no key to any map, so files in its folders are later told
// that there is no such phoneme.
Expected ExpectedNames(const gen::WordLists& lists) {
    Expected e;
    for (int p = 0; p < gen::kPhonemeCount; ++p) {
        if (!lists.byPhoneme[p]) continue;
        const gen::WordList& l = *lists.byPhoneme[p];
        const std::string key = gen::kPhonemeKeys[p];
        // emplace keeps the first word that gives a slug. A later word with the same slug adds
        // nothing here; its numbered file name is accepted by Named instead.
        auto add = [](Names& names, const gen::Word& w) { names.emplace(gen::Slug(w.text), w.text); };
        for (const gen::Word& w : l.memo) add(e.memo[key], w);
        // Words of these boards are the only ones entered under sounds as well as words.
        for (const gen::WordBoard& b : l.slowa)
            for (const gen::Word& w : b.words) add(e.words[key], w), add(e.sounds[key], w);
        for (const gen::SentenceBoard& b : l.zdania)
            for (const gen::Word& w : b.tiles) add(e.words[key], w);
        for (const gen::PhraseBoard& b : l.zwroty) {
            for (const gen::Word& w : b.answers) add(e.words[key], w);
            for (const gen::Word& w : b.decoys) add(e.words[key], w);
        }
    }
    return e;
}

// "szalik", "szalik_2": a slug the build gives (a second word of the same letters is numbered).
bool Named(const Names& names, const std::string& stem) {
    if (names.count(stem)) return true;
    // For "szalik_2" the cut is at 6: the tail "2" is all digits and the head "szalik" is looked
    // up. "szalik_" has no tail and is refused. The number itself is not compared with how many
    // words share the slug.
    const size_t cut = stem.rfind('_');
    if (cut == std::string::npos || cut + 1 >= stem.size()) return false;
    for (size_t i = cut + 1; i < stem.size(); ++i)
        if (stem[i] < '0' || stem[i] > '9') return false;
    return names.count(stem.substr(0, cut)) > 0;
}

// Returns the slug nearest to a file's stem, for a "did you mean" message, or an empty string when
// nothing is near enough or the folder expects no names.
std::string Closest(const Names& names, const std::string& stem) {
    // Compared as code points, so that a letter stored in two bytes counts as one edit, not two.
    const std::u32string name = gen::DecodeUtf8(gen::FoldName(stem));
    size_t best = std::string::npos;
    std::string slug;
    for (const auto& [s, word] : names) {
        // The stem may be a try at the slug or at the word as written, so the smaller of the two
        // distances counts.
        const size_t d = std::min(gen::EditDistance(name, gen::DecodeUtf8(s)),
                                  gen::EditDistance(name, gen::DecodeUtf8(gen::FoldName(word))));
        // Strictly less, so on a tie the slug that sorts first wins and the suggestion is the same
        // on each run.
        if (d < best) best = d, slug = s;
    }
    // Two edits are allowed for short names and a third of the length for longer ones: "szalk" may
    // be 2 away and finds "szalik" at 1, while a name of 12 letters may be 4 away.
    if (slug.empty() || best > std::max<size_t>(2, name.size() / 3)) return {};
    return slug;
}

// Changes ASCII letters only, which is enough to compare extensions and leaves the bytes of other
// UTF-8 letters as they are.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Takes each file under img and snd through reading, extension, real format, decoding and name, in
// that order. A failed step ends that file, so it gets one fault at most; a warning about a
// picture's size does not end it and may come before a fault about its name.
void CheckAuthored(const fs::path& root, const gen::WordLists& lists, CheckReport& report) {
    const Expected expected = ExpectedNames(lists);
    auto fault = [&](const std::string& rel, const std::string& why) {
        report.messages.push_back({false, eng::FaultText(rel, "", why)});
    };
    auto warn = [&](const std::string& rel, const std::string& why) {
        report.messages.push_back({true, eng::FaultText(rel, "", why)});
    };
    std::vector<fs::path> files;
    for (const char* top : {"img", "snd"}) {
        std::error_code ec;
        // Either folder may be missing; then there is nothing in it to check.
        if (!fs::is_directory(root / top, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(root / top, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            // Hidden files are passed over. A hidden folder must also be kept from being entered,
            // or the walk would go on to the files inside it.
            if (it->path().filename().string().rfind('.', 0) == 0) {
                if (it->is_directory()) it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file()) files.push_back(it->path());
        }
    }
    // A directory walk comes in no fixed order; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        // Relative to the root and with forward slashes, which the prefix tests below rely on.
        const std::string rel = fs::relative(file, root).generic_string();
        if (gen::ToLower(file.filename().string()).rfind("readme", 0) == 0) continue;
        const std::string ext = file.extension().string();
        const bool picture = rel.rfind("img/", 0) == 0;
        const std::string want = picture ? ".png" : ".ogg";
        std::vector<unsigned char> bytes;
        std::string why;
        if (!eng::ReadContentFile(file.string(),
                                  picture ? eng::ContentKind::Picture : eng::ContentKind::Recording, bytes,
                                  why)) {
            fault(rel, why);
            continue;
        }
        // The first 64 bytes are enough to tell the format; the minimum keeps the view inside a
        // shorter file.
        const gen::MediaType type = gen::SniffMedia(std::string_view(
            reinterpret_cast<const char*>(bytes.data()), std::min<size_t>(bytes.size(), 64)));
        const std::string lowerExt = Lower(ext);
        const std::string wantFormat = lowerExt == ".wav" ? "WAV" : picture ? "PNG" : "Ogg";
        // A .wav under snd goes on to be decoded, although want is .ogg. If it lies in a word
        // folder, the name check below still refuses it, since that compares the extension
        // exactly.
        if (lowerExt != want && !(lowerExt == ".wav" && !picture)) {
            fault(rel, "gra czyta " + std::string(picture ? "obrazki .png" : "nagrania .ogg") +
                           ", więc tego pliku nic nie użyje; " + kUseOwn);
            continue;
        }
        // The format comes from the bytes, not the name, so a picture of another kind renamed to
        // .png is told here.
        if (type.format != wantFormat) {
            fault(rel, (type.format.empty()
                            ? std::string("to nie jest ") + wantFormat
                            : "to " + type.format + " zapisany jako " + ext + ", gra go nie odczyta") +
                           "; " + kUseOwn);
            continue;
        }
        // As the game decodes it.
        if (picture) {
            SDL_Surface* surface = eng::DecodePng(bytes, why);
            if (!surface) {
                fault(rel, why);
                continue;
            }
            // The size is copied out first, because the surface is freed on the next line.
            const int w = surface->w, h = surface->h;
            SDL_FreeSurface(surface);
            const bool card = rel.rfind("img/words/", 0) == 0 || rel.rfind("img/memo/", 0) == 0;
            // Widened before multiplying, so that a huge picture cannot overflow int.
            const long long pixels = static_cast<long long>(w) * h;
            std::string how;
            if (card && w != h) how = "gra rozciągnie go do kwadratu karty";
            // Four bytes a pixel, rounded up to whole MiB: 4000×3000 is 48,000,000 bytes, told as
            // 46 MiB. Exactly 1024×1024 is still accepted without a warning.
            if (pixels > 1024 * 1024)
                how += (how.empty() ? "" : ", ") + std::string("w pamięci gry zajmie ") +
                       std::to_string((pixels * 4 + (1 << 20) - 1) >> 20) + " MiB (karta 512×512: 1 MiB)";
            if (!how.empty())
                warn(rel, std::to_string(w) + "×" + std::to_string(h) + " pikseli: " + how +
                              "; zdjęcie słowa włóż raczej do words/moje/ (np. words/moje/szalik.jpg), a "
                              "brumelka-content build dopasuje je do karty");
        } else if (eng::DecodeRecording(bytes, why).empty()) {
            fault(rel, why);
            continue;
        }
        // Named as the game asks for it: img/words/<key>/<slug>.png and the like.
        const fs::path parts = fs::path(rel);
        std::vector<std::string> p;
        for (const auto& part : parts) p.push_back(part.string());
        // Only paths of four parts, such as img/words/<key>/<slug>.png, have a name to check;
        // files at other depths are done once they decode.
        if (p.size() != 4) continue;
        const std::map<std::string, Names>* folder = p[0] == "img" && p[1] == "words"   ? &expected.words
                                                     : p[0] == "img" && p[1] == "memo"  ? &expected.memo
                                                     : p[0] == "snd" && p[1] == "words" ? &expected.sounds
                                                                                        : nullptr;
        if (!folder) continue;
        const std::string stem = fs::path(p[3]).stem().string();
        auto names = folder->find(p[2]);
        // The extension is compared as written, so szalik.PNG decodes above but is faulted below
        // with the path the game asks for.
        if (names != folder->end() && ext == want && Named(names->second, stem)) continue;
        const std::string slug = names == folder->end() ? std::string() : Closest(names->second, stem);
        if (slug.empty()) {
            fault(rel, "nic nie używa tego pliku: nie znam słowa „" + stem + "”" +
                           (names == folder->end() ? " (nie ma głoski " + p[2] + ")" : ""));
            continue;
        }
        // names is valid here and at() finds its word: slug is non-empty only when Closest took it
        // from this same map.
        const std::string word = names->second.at(slug),
                          path = p[0] + "/" + p[1] + "/" + p[2] + "/" + slug + want;
        // Folded alike, it is the right word under a wrong file name, so the message gives the
        // right path. Otherwise it is probably a misspelling, and the message asks whether the
        // nearest word was meant.
        if (gen::FoldName(stem) == gen::FoldName(word) || gen::FoldName(stem) == slug)
            fault(rel, "nic nie używa tego pliku: gra szuka słowa „" + word + "” pod nazwą " + path + "; " +
                           kUseOwn);
        else
            fault(rel, "nic nie używa tego pliku: nie znam słowa „" + stem + "”; czy chodziło o „" + word +
                           "” (" + path + ")?");
    }
}

// Each of her recordings made as the build makes it, then read as the game reads it: a file ffmpeg cannot
// decode, or one with nothing above the room's noise, is told here rather than in the build or the game.
void CheckOwnRecordings(const gen::OwnMedia& own, CheckReport& report) {
    if (own.recordings.empty()) return;
    std::string dir = (fs::temp_directory_path() / "brumelka-check-XXXXXX").string();
    // mkdtemp writes the real folder name over the X's in dir, which the lines below then use.
    if (!mkdtemp(dir.data())) return;
    std::vector<gen::Task> tasks;
    for (const auto& [word, recording] : own.recordings) {
        gen::Task t = gen::OwnRecordingTask(recording);
        // Numbered by position, so each output is unique and a failure can be matched to its task;
        // what keeps the source file's name for the report.
        t.out = std::to_string(tasks.size()) + ".ogg";
        t.what = recording.file;
        tasks.push_back(std::move(t));
    }
    // Filled only after tasks is complete, since a push_back could move the tasks and leave these
    // pointers dangling.
    std::vector<const gen::Task*> queue;
    for (const gen::Task& t : tasks) queue.push_back(&t);
    std::map<std::string, std::string> failed;
    for (const auto& f : gen::RunTasks(queue, dir, fs::path(dir) / "work", 0, true, [](const gen::Task&) {}))
        failed[f.out] = f.message;
    for (const gen::Task& t : tasks) {
        std::string why;
        if (auto it = failed.find(t.out); it != failed.end()) {
            // Drops the message up to its first ": " and shows the rest in brackets; with no ": "
            // no detail is given.
            const size_t cut = it->second.find(": ");
            why = "nagrania nie da się odczytać" +
                  (cut == std::string::npos ? "" : " (" + it->second.substr(cut + 2) + ")");
        } else {
            std::vector<unsigned char> bytes;
            if (eng::ReadContentFile((fs::path(dir) / t.out).string(), eng::ContentKind::Recording, bytes,
                                     why)) {
                const std::vector<Sint16> samples = eng::DecodeRecording(bytes, why);
                // Held as int because the lowest 16-bit sample, -32768, has a magnitude that does
                // not fit in 16 bits.
                int peak = 0;
                for (Sint16 v : samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
                // Brought to -1 dBFS, a word peaks near 29000; what stays under -50 dBFS is silence.
                if (why.empty() && (samples.size() < static_cast<size_t>(eng::kAudioRate / 10) || peak < 100))
                    why = "w nagraniu nie słychać słowa (sama cisza)";
            }
        }
        if (!why.empty()) report.messages.push_back({false, t.what + ": " + why});
    }
    // With an error code, a folder that cannot be removed does not throw and lose the report.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

// Messages come in a fixed order: faults of loading the lists, then of their rules, then her own
// media, then the authored files. The lists are loaded once and every later step works from them,
// even when some phonemes are missing.
CheckReport CheckWordListFolder(const fs::path& root) {
    CheckReport report;
    std::vector<gen::RuleFinding> findings;
    gen::WordLists lists = gen::LoadWordLists(root / "words", "words", findings);
    for (const gen::RuleFinding& f : gen::CheckWordLists(lists)) findings.push_back(f);
    for (const gen::RuleFinding& f : findings) report.messages.push_back({f.warning, f.Message()});
    const gen::OwnMedia own = gen::LoadOwnMedia(root / "words" / gen::kOwnFolder, lists);
    for (const gen::OwnFinding& f : own.findings) report.messages.push_back({f.warning, f.Message()});
    CheckOwnRecordings(own, report);
    CheckAuthored(root, lists, report);
    for (int p = 0; p < gen::kPhonemeCount; ++p) {
        std::string line = std::string(gen::kPhonemeLetters[p]) + " (" + gen::kPhonemeKeys[p] + "): ";
        // A phoneme without a list still gets its line, with "?", so counts has one line for each
        // phoneme, in order.
        if (!lists.byPhoneme[p]) {
            report.counts.push_back(line + "?");
            continue;
        }
        const gen::WordList& l = *lists.byPhoneme[p];
        int pictures = 0;
        // Only memo words with an emoji are counted as pictures.
        for (const gen::Word& w : l.memo) pictures += w.emoji.empty() ? 0 : 1;
        // The sizes of the word boards in order: boards of 8 and 6 words give "words 2 boards (8,
        // 6 words)".
        std::string words;
        for (const gen::WordBoard& b : l.slowa)
            words += (words.empty() ? "" : ", ") + std::to_string(b.words.size());
        report.counts.push_back(line + "memo " + std::to_string(pictures) + " pictures; words " +
                                std::to_string(l.slowa.size()) + " boards (" + words + " words); syllables " +
                                std::to_string(l.sylaby.size()) + " boards; sentences " +
                                std::to_string(l.zdania.size()) + "; phrases " +
                                std::to_string(l.zwroty.size()));
    }
    return report;
}

}  // namespace brumelka::content
