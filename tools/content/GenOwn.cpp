/*
 * Takes the photos and voice recordings a user puts in one folder and matches each to a word of
 * the game by its file name. LoadOwnMedia indexes the words of the lists by folded name, then goes
 * through the files in sorted order: size, type by content, name lookup and, for photos, scaling
 * with a cache. Files it cannot use become findings instead of stopping the run. Photos are
 * finished pictures on return, while a recording keeps its raw bytes until the task from
 * OwnRecordingTask is run.
 */
#include "GenOwn.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "GenPhoto.h"
#include "GenText.h"

namespace gen {

namespace fs = std::filesystem;

namespace {

// Raising it scales every cached photo again.
constexpr const char* kPhotoVersion = "photo 1";
constexpr const char* kFolderShown = "words/moje/";

bool Starts(std::string_view s, std::string_view with) {
    return s.size() >= with.size() && s.substr(0, with.size()) == with;
}

// The precomposed Polish letter of base + combining mark, or 0.
char32_t Compose(char32_t base, char32_t mark) {
    struct Pair {
        char32_t base, mark, letter;
    };
    static constexpr Pair kPairs[] = {
        {U'a', 0x328, U'ą'}, {U'A', 0x328, U'Ą'}, {U'e', 0x328, U'ę'}, {U'E', 0x328, U'Ę'},
        {U'c', 0x301, U'ć'}, {U'C', 0x301, U'Ć'}, {U'n', 0x301, U'ń'}, {U'N', 0x301, U'Ń'},
        {U'o', 0x301, U'ó'}, {U'O', 0x301, U'Ó'}, {U's', 0x301, U'ś'}, {U'S', 0x301, U'Ś'},
        {U'z', 0x301, U'ź'}, {U'Z', 0x301, U'Ź'}, {U'z', 0x307, U'ż'}, {U'Z', 0x307, U'Ż'},
    };
    for (const Pair& p : kPairs)
        if (p.base == base && p.mark == mark) return p.letter;
    return 0;
}

std::string Quote(const std::string& word) {
    return "„" + word + "”";
}

// The name's stem: without its last ending ("szalik.jpg" -> "szalik"), a leading dot kept.
std::string Stem(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Candidate words by their folded form, with the word as the lists write it.
struct Known {
    std::string word;
    std::set<std::string> pictures;
};

// Finds the known word with the smallest edit distance, as a hint for a fault message. Folded
// forms are compared, but the lists' spelling is returned; on a tie the first key in map order
// stays. Names of up to 8 letters allow 2 changes, one of 12 letters allows 4, and beyond that the
// answer is empty.
std::string Closest(const std::string& folded, const std::map<std::string, Known>& known) {
    const std::u32string name = DecodeUtf8(folded);
    size_t best = std::string::npos;
    std::string word;
    for (const auto& [key, k] : known) {
        const size_t d = EditDistance(name, DecodeUtf8(key));
        if (d < best) best = d, word = k.word;
    }
    // More than a third of the letters changed is another word, not a slip.
    if (word.empty() || best > std::max<size_t>(2, name.size() / 3)) return {};
    return word;
}

std::string Unknown(const std::string& stem, const std::string& closest) {
    return "nie znam słowa " + Quote(stem) +
           (closest.empty() ? " (nie ma go w listach słów words/*.txt)"
                            : "; czy chodziło o " + Quote(closest) + "?");
}

// A HEIC photo as a PNG, through libheif's converter (it turns the photo upright as the file says).
bool HeicToPng(std::string_view bytes, std::string& png, std::string& why) {
    std::string dir = (fs::temp_directory_path() / "brumelka-heic-XXXXXX").string();
    // mkdtemp creates the folder and replaces the X's in place, so dir holds the real name
    // afterwards.
    if (!mkdtemp(dir.data())) {
        why = "nie można utworzyć katalogu tymczasowego";
        return false;
    }
    Task t;
    t.out = "photo.png";
    t.what = "HEIC";
    t.files = {{"in.heic", std::string(bytes)}};
    t.commands = {{"heif-convert", "-q", "100", "@/in.heic", "@/out.png"}};
    t.result = "out.png";
    // The output and work folders both lie under dir, so RunTasks can rename the result. Media is
    // on because the converted picture itself is needed.
    const auto failures = RunTasks({&t}, dir, fs::path(dir) / "work", 1, true, [](const Task&) {});
    bool ok = failures.empty();
    if (ok) {
        try {
            png = ReadFile(fs::path(dir) / t.out);
        } catch (const std::exception&) {
            ok = false;
        }
    }
    if (!ok)
        why = "heif-convert nie odczytał zdjęcia HEIC" +
              (failures.empty() ? "" : " (" + failures[0].message + ")");
    // png already holds the bytes, so the folder goes after success and failure alike; the error
    // code keeps a failed removal from throwing.
    std::error_code ec;
    fs::remove_all(dir, ec);
    return ok;
}

}  // namespace

// Tells the type from the first bytes alone, so a wrong file ending does not matter. kUnknown with
// a format name means a picture type that is recognised but not accepted; with an empty name
// nothing matched. Both helpers check the length, so short or empty input simply matches nothing.
MediaType SniffMedia(std::string_view h) {
    auto at = [&](size_t i, std::string_view s) {
        return h.size() >= i + s.size() && h.substr(i, s.size()) == s;
    };
    auto byte = [&](size_t i) { return i < h.size() ? static_cast<unsigned char>(h[i]) : 0u; };
    if (at(0, "\x89PNG\r\n\x1a\n")) return {MediaKind::kPicture, "PNG"};
    if (byte(0) == 0xFF && byte(1) == 0xD8 && byte(2) == 0xFF) return {MediaKind::kPicture, "JPEG"};
    // ISO media files have "ftyp" at byte 4 and their brand in bytes 8 to 11. A brand outside the
    // picture lists, such as "M4A ", is taken as sound.
    if (at(4, "ftyp") && h.size() >= 12) {
        const std::string brand(h.substr(8, 4));
        for (const char* b : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"})
            if (brand == b) return {MediaKind::kPicture, "HEIC"};
        if (brand == "avif" || brand == "avis") return {MediaKind::kPicture, "AVIF"};
        return {MediaKind::kRecording, "M4A/AAC"};
    }
    if (at(0, "RIFF") && at(8, "WAVE")) return {MediaKind::kRecording, "WAV"};
    if (at(0, "RIFF") && at(8, "WEBP")) return {MediaKind::kUnknown, "WebP"};
    if (at(0, "OggS")) return {MediaKind::kRecording, "Ogg"};
    if (at(0, "fLaC")) return {MediaKind::kRecording, "FLAC"};
    if (at(0, "#!AMR")) return {MediaKind::kRecording, "AMR"};
    if (at(0, "ID3")) return {MediaKind::kRecording, "MP3"};
    // An MPEG audio frame; layer bits 00 are AAC's ADTS.
    if (byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0)
        return {MediaKind::kRecording, (byte(1) & 0x06) == 0 ? "AAC" : "MP3"};
    if (at(0, "GIF8")) return {MediaKind::kUnknown, "GIF"};
    if (at(0, "BM")) return {MediaKind::kUnknown, "BMP"};
    return {};
}

// Makes the key under which file names and listed words meet: "Czerwony__Szalik" becomes "czerwony
// szalik", and a z followed by a combining dot becomes "ż". Both sides of a lookup have to go
// through it, or equal words would miss each other.
std::string FoldName(std::string_view name) {
    std::u32string in = DecodeUtf8(name), out;
    for (char32_t c : in) {
        // A mark joins the letter before it only when Compose knows the pair; otherwise it stays
        // as a character of its own.
        if (!out.empty() && (c == 0x301 || c == 0x307 || c == 0x328))
            if (char32_t letter = Compose(out.back(), c)) {
                out.back() = letter;
                continue;
            }
        if (c == U'_') c = U' ';
        if (c == U' ' && (out.empty() || out.back() == U' ')) continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == U' ') out.pop_back();
    return ToLower(EncodeUtf8(out));
}

// Levenshtein distance kept in a single row: after round i, row[j] is the cost of turning the
// first i letters of a into the first j of b. "kot" to "koty" costs 1, "kot" to "lis" 3.
size_t EditDistance(std::u32string_view a, std::u32string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous round's value at j - 1, which row no longer has once it is
        // overwritten; that is why up saves row[j] before it changes.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

int OwnMedia::Faults() const {
    return static_cast<int>(
        std::count_if(findings.begin(), findings.end(), [](const OwnFinding& f) { return !f.warning; }));
}

const OwnRecording* OwnMedia::RecordingOf(std::string_view word) const {
    // Recordings are keyed by folded word, so another spelling of the same word finds them. Photos
    // are keyed by the picture string as it stands.
    auto it = recordings.find(FoldName(word));
    return it == recordings.end() ? nullptr : &it->second;
}

const OwnPhoto* OwnMedia::PhotoOf(std::string_view picture) const {
    auto it = photos.find(std::string(picture));
    return it == photos.end() ? nullptr : &it->second;
}

// Makes an upright PNG that fits a square of kPhotoBox pixels. When it returns false, art has not
// been touched.
bool PreparePhoto(std::string_view bytes, const MediaType& type, Art& art, std::string& why, bool tools) {
    std::string converted;
    if (type.format == "HEIC" || type.format == "AVIF") {
        if (!tools) {
            // No converter runs without tools. The art is then a text with the input's hash, so
            // different photos still give different art, and its size is stated as the full box.
            art = Art{{}, "stand-in " + type.format + " " + HashHex(bytes), kPhotoBox, kPhotoBox, true};
            return true;
        }
        if (!HeicToPng(bytes, converted, why)) return false;
        // bytes now views converted, which is declared outside this block so that it outlives the
        // decoding below.
        bytes = converted;
    }
    photo::Pixels pixels;
    if (!photo::Decode(bytes, pixels, why)) return false;
    // A converted HEIC is upright already and must not be turned a second time, so only a JPEG's
    // own tag is read.
    const int orientation = type.format == "JPEG" ? photo::ExifOrientation(bytes) : 1;
    // Orientations 5 to 8 include a quarter turn, which swaps the sides: 4000×3000 as stored is
    // seen as 3000×4000.
    const bool turned = orientation >= 5;
    const int seenW = turned ? pixels.height : pixels.width, seenH = turned ? pixels.width : pixels.height;
    // Fit inside the box, never enlarged: the whole of what she photographed stays on the card.
    const double scale = std::min(1.0, static_cast<double>(kPhotoBox) / std::max(seenW, seenH));
    // Adding 0.5 rounds to the nearest pixel, and the lower limit of 1 keeps a very long, thin
    // picture from losing a side.
    const int w = std::max(1, static_cast<int>(seenW * scale + 0.5)),
              h = std::max(1, static_cast<int>(seenH * scale + 0.5));
    // The picture is still in its stored layout here, so the target sides are swapped back for a
    // turned one; Orient then has fewer pixels to move.
    if (w != seenW || h != seenH) pixels = photo::Resize(pixels, turned ? h : w, turned ? w : h);
    pixels = photo::Orient(pixels, orientation);
    art = Art{{}, photo::EncodePng(pixels), pixels.width, pixels.height, true};
    return true;
}

// Leaves out and what empty, so the caller has to set them before the task is run.
Task OwnRecordingTask(const OwnRecording& recording) {
    Task t;
    t.files = {{"in", recording.bytes}};
    t.commands = {
        // Whatever the phone wrote, by what it holds; its first sound track, at most 30 s.
        {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-i", "@/in", "-map", "0:a:0", "-t",
         "30", "-ac", "1", "-ar", "44100", "-c:a", "pcm_s16le", "@/raw.wav"},
        // The built recordings' peak, then the silence before and after the word cut off (the reversed trim
        // is
        // the trailing one), with a threshold above a phone's room noise.
        {"sox", "@/raw.wav", "-b", "16", "@/trim.wav", "norm", "-1", "silence", "1", "0.02", "-42d",
         "reverse", "silence", "1", "0.02", "-42d", "reverse"},
        // A soft start and end (the end's fade through reverse: a fade to the end needs a length, which a
        // recording trimmed to nothing has not), and 50 ms before the voice as the built ones have.
        {"sox", "@/trim.wav", "@/clean.wav", "fade", "t", "0.005", "reverse", "fade", "t", "0.015", "reverse",
         "pad", "0.05", "0"},
        {"oggenc", "-Q", "-q", "4", "-o", "@/out.ogg", "@/clean.wav"},
    };
    t.result = "out.ogg";
    return t;
}

OwnMedia LoadOwnMedia(const fs::path& folder, const WordLists& lists, const fs::path& cache, bool tools) {
    OwnMedia own;
    std::error_code ec;
    // No folder means no own media: the result is empty and the cache is left as it is.
    if (!fs::is_directory(folder, ec)) return own;

    // Every word with a picture, by its text and by the word it stands for; the words boards' words, which
    // alone have recordings.
    std::map<std::string, Known> pictured, spoken;
    auto picture = [&](const Word& w) {
        if (w.emoji.empty()) return;
        // Both forms lead to the same pictures, so a photo may be named after either. The first
        // spelling met becomes the one shown in messages.
        for (const std::string* text : {&w.text, &w.base}) {
            if (text->empty()) continue;
            Known& k = pictured[FoldName(*text)];
            if (k.word.empty()) k.word = *text;
            k.pictures.insert(w.emoji);
        }
    };
    for (const auto& list : lists.byPhoneme) {
        if (!list) continue;
        for (const Word& w : list->memo) picture(w);
        for (const WordBoard& b : list->slowa)
            for (const Word& w : b.words) {
                picture(w);
                // Only text is entered, not base, so a recording has to be named after the form
                // that stands on the board.
                Known& k = spoken[FoldName(w.text)];
                if (k.word.empty()) k.word = w.text;
            }
        for (const SentenceBoard& b : list->zdania)
            for (const Word& w : b.tiles) picture(w);
        for (const PhraseBoard& b : list->zwroty) {
            for (const Word& w : b.answers) picture(w);
            for (const Word& w : b.decoys) picture(w);
        }
    }

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec)) files.push_back(entry.path());
    // The directory gives its entries in no fixed order. Sorting makes the outcome repeatable: of
    // "kot.jpg" and "kot.png" the first is used and the second reported.
    std::sort(files.begin(), files.end());
    std::set<std::string> cacheUsed;
    std::map<std::string, std::string> photoFileOf, recordingFileOf;  // by word, folded
    for (const fs::path& path : files) {
        const std::string name = path.filename().string();
        const std::string shown = kFolderShown + name;
        auto fault = [&](const std::string& text) { own.findings.push_back({false, shown, text}); };
        if (Starts(name, ".") || Starts(ToLower(name), "readme")) continue;
        if (fs::is_directory(path, ec)) {
            own.findings.push_back(
                {true, shown, "katalog w words/moje/ jest pomijany; pliki kładzie się wprost w words/moje/"});
            continue;
        }
        if (!fs::is_regular_file(path, ec)) {
            fault("to nie jest zwykły plik");
            continue;
        }
        // Checked before reading, so that a huge file is never loaded into memory; the shift by 20
        // turns bytes into megabytes for the message.
        if (fs::file_size(path, ec) > kMaxOwnFile) {
            fault("plik jest za duży (ponad " + std::to_string(kMaxOwnFile >> 20) + " MB)");
            continue;
        }
        std::string bytes;
        try {
            bytes = ReadFile(path);
        } catch (const std::exception&) {
            fault("nie można odczytać pliku");
            continue;
        }
        const MediaType type = SniffMedia(bytes);
        if (type.kind == MediaKind::kUnknown) {
            fault(type.format.empty()
                      ? "nie rozpoznaję tego pliku: to nie jest zdjęcie (JPEG, PNG, HEIC) ani nagranie (WAV, "
                        "M4A, OGG, MP3)"
                      : "obrazek " + type.format + " nie jest obsługiwany; zapisz go jako JPEG albo PNG");
            continue;
        }
        const std::string stem = Stem(name), folded = FoldName(stem);
        if (type.kind == MediaKind::kPicture) {
            auto it = pictured.find(folded);
            if (it == pictured.end()) {
                fault(Unknown(stem, Closest(folded, pictured)));
                continue;
            }
            const Known& k = it->second;
            // photoFileOf is filled only once a photo has been prepared, so an unreadable first
            // file does not block a second one for the same word.
            if (auto twice = photoFileOf.find(folded); twice != photoFileOf.end()) {
                fault("słowo " + Quote(k.word) + " ma już zdjęcie " + twice->second + "; zostaw jedno");
                continue;
            }
            Art art;
            std::string why;
            // The key covers the content and the version but not the name, so a renamed photo is
            // still found and an edited one is scaled anew.
            const std::string cached = HashHex(std::string(kPhotoVersion) + "\n" + bytes) + ".png";
            bool fromCache = false;
            if (!cache.empty() && fs::is_regular_file(cache / cached, ec)) {
                try {
                    art.png = ReadFile(cache / cached);
                    // PngSize both checks the cached file and fills in its size. If it rejects the
                    // file, fromCache stays false and the photo is prepared again.
                    fromCache = PngSize(art.png, art.pngWidth, art.pngHeight);
                    art.photo = true;
                } catch (const std::exception&) {
                }
            }
            if (!fromCache && !PreparePhoto(bytes, type, art, why, tools)) {
                fault(type.format + ": " + why);
                continue;
            }
            // Only art that PngSize accepts is stored. A failed write is ignored, since the cache
            // merely saves time.
            if (!cache.empty() && !fromCache && PngSize(art.png, art.pngWidth, art.pngHeight)) {
                try {
                    WriteFileAtomic(cache / cached, art.png);
                } catch (const std::exception&) {
                }
            }
            // Noted for cached and new photos alike. The clean-up at the end removes every other
            // file, so the cache folder must not be used for anything else.
            cacheUsed.insert(cached);
            if (std::max(art.pngWidth, art.pngHeight) < kPhotoSmall)
                own.findings.push_back(
                    {true, shown,
                     "zdjęcie ma tylko " + std::to_string(art.pngWidth) + "×" +
                         std::to_string(art.pngHeight) +
                         " pikseli; na karcie będzie rozmyte (dobrze, gdy ma co najmniej " +
                         std::to_string(kPhotoBox) + " pikseli)"});
            photoFileOf[folded] = shown;
            // A word may be shown with several emoji in the lists, and the photo is entered under
            // each of them.
            for (const std::string& p : k.pictures) own.photos[p] = OwnPhoto{shown, k.word, type.format, art};
        } else {
            auto it = spoken.find(folded);
            if (it == spoken.end()) {
                // Separates a word that the game has but does not speak from one it does not know,
                // as only the second calls for a spelling hint.
                if (auto p = pictured.find(folded); p != pictured.end())
                    fault("słowo " + Quote(p->second.word) +
                          " nie ma w grze nagrania: nagrania mają tylko słowa plansz Słowa ([slowa N] w "
                          "words/*.txt)");
                else
                    fault(Unknown(stem, Closest(folded, spoken)));
                continue;
            }
            if (auto twice = recordingFileOf.find(folded); twice != recordingFileOf.end()) {
                fault("słowo " + Quote(it->second.word) + " ma już nagranie " + twice->second +
                      "; zostaw jedno");
                continue;
            }
            recordingFileOf[folded] = shown;
            // This is the last use of bytes, so they are moved, not copied. The sound is not
            // decoded here; a damaged recording shows up only when its task runs.
            own.recordings[folded] = OwnRecording{shown, it->second.word, type.format, std::move(bytes)};
        }
    }
    // Photos no longer in the folder leave the cache.
    if (!cache.empty())
        for (const auto& entry : fs::directory_iterator(cache, ec))
            if (!cacheUsed.count(entry.path().filename().string())) fs::remove(entry.path(), ec);
    return own;
}

}  // namespace gen
