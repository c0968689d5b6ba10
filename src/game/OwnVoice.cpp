/*
 * Keeps one recording per clip as a file under folder_, with two records in step: own_, the set of
 * clips that have one, and the paths given to the assets. Load rebuilds both from disk; Save,
 * Remove and Import change the file first and the records only once that has worked. Export and
 * Import carry the set in a single file. The free functions at the end list a phoneme's clips and
 * find words to show for them.
 */
#include "OwnVoice.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Codecs.h"
#include "ContentFile.h"
#include "ContentPath.h"
#include "ContentRecords/Games.h"
#include "ContentRecords/Gloski.h"
#include "Platform.h"
#include "VoiceRecording.h"

namespace brumelka {

namespace fs = std::filesystem;

namespace {

constexpr const char* kExportHeader = "BRUMELKA-GLOS 1\n";
constexpr size_t kMaxExportClips = 20000;

// Needs something before a lower-case .ogg or .wav. Load, Save and Import all ask this before a
// clip enters own_.
bool IsClipPath(const std::string& s) {
    auto ends = [&](const char* e) {
        const std::string x = e;
        return s.size() > x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
    };
    return (ends(".ogg") || ends(".wav")) && !eng::ContentPathProblem(s);
}

// Walks a pack's JSON to any depth and keeps the strings that are clip paths. Only the values of
// an object are looked at, in the order of its sorted keys.
void CollectClips(const nlohmann::json& j, std::vector<std::string>& out) {
    if (j.is_string()) {
        if (IsClipPath(j.get_ref<const std::string&>())) out.push_back(j.get<std::string>());
    } else if (j.is_array() || j.is_object()) {
        for (const auto& v : j) CollectClips(v, out);
    }
}

// Her recording's file for a clip path: the path itself under the folder, as Ogg Vorbis.
std::string OwnName(const std::string& clip) {
    // "a.wav" is kept as "a.wav.ogg" and "a.ogg" under its own name, so those two clips do not
    // share a file.
    return clip.size() > 4 && clip.compare(clip.size() - 4, 4, ".ogg") == 0 ? clip : clip + ".ogg";
}
std::string ClipOfOwnName(const std::string& rel) {
    if (rel.size() > 8 && rel.compare(rel.size() - 8, 8, ".wav.ogg") == 0)
        return rel.substr(0, rel.size() - 4);
    return rel;
}

// "1 nagranie", "3 nagrania", "5 nagrań", "22 nagrania": Polish counts take three forms.
std::string Recordings(size_t n) {
    // The teens are the exception: 3 and 22 take "nagrania", but 12 and 112 (112 % 100 = 12) take
    // "nagrań", as does 0.
    const size_t tens = n % 100, ones = n % 10;
    const char* form = n == 1                                               ? "nagranie"
                       : ones >= 2 && ones <= 4 && (tens < 12 || tens > 14) ? "nagrania"
                                                                            : "nagrań";
    return std::to_string(n) + " " + form;
}

}  // namespace

OwnVoice::OwnVoice(eng::Assets& assets, fs::path folder) : assets_(assets), folder_(std::move(folder)) {}

fs::path OwnVoice::DefaultFolder() {
    const auto dir = eng::platform::UserFolder(eng::platform::UserFiles::Data);
    return dir.empty() ? dir : dir / "voice";
}

fs::path OwnVoice::FileOf(const std::string& clip) const {
    return folder_ / OwnName(clip);
}

void OwnVoice::Load() {
    // Must come before own_ is cleared, as own_ is the list of clips the assets hold paths for; a
    // second Load could otherwise leave paths to files that are gone.
    for (const std::string& c : own_) assets_.SetOwnClip(c, "");
    own_.clear();
    std::error_code ec;
    if (folder_.empty() || !fs::is_directory(folder_, ec)) return;
    // Half-written files are gathered first and removed after the walk, because it is unspecified
    // whether a directory iterator notices files deleted under it.
    std::vector<fs::path> stale;
    for (auto it =
             fs::recursive_directory_iterator(folder_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path p = it->path();
        if (p.extension() == ".part") {
            stale.push_back(p);  // a take that never finished writing
            continue;
        }
        if (p.extension() != ".ogg") continue;
        const std::string clip = ClipOfOwnName(fs::relative(p, folder_, ec).generic_string());
        if (ec || !IsClipPath(clip)) continue;
        own_.insert(clip);
        assets_.SetOwnClip(clip, p.string());
    }
    for (const fs::path& p : stale) fs::remove(p, ec);
}

std::vector<Sint16> OwnVoice::Prepare(const std::vector<Sint16>& take) {
    std::vector<Sint16> s = eng::voice::TrimSilence(take);
    if (!s.empty()) eng::voice::NormaliseLoudness(s);
    return s;
}

// Each step that can fail comes before own_ and the assets are touched, so a refused take leaves
// the earlier recording in use.
bool OwnVoice::Save(const std::string& clip, const std::vector<Sint16>& take, std::string& message) {
    if (folder_.empty()) {
        message = "Nie ma gdzie zapisać nagrania (brak folderu użytkownika).";
        return false;
    }
    if (!IsClipPath(clip)) {
        message = "Tego dźwięku nie można nagrać.";
        return false;
    }
    const std::vector<Sint16> voice = Prepare(take);
    if (voice.empty()) {
        message = "Nic nie słychać w nagraniu. Spróbuj jeszcze raz, bliżej mikrofonu.";
        return false;
    }
    std::string why;
    const std::vector<unsigned char> bytes = eng::voice::EncodeOggVorbis(voice, why);
    if (bytes.empty()) {
        message = "Nie udało się zakodować nagrania: " + why;
        return false;
    }
    const fs::path file = FileOf(clip);
    if (!eng::voice::WriteFileWhole(file.string(), bytes, why)) {
        message = "Nie udało się zapisać nagrania (" + why + "). Poprzednie zostało bez zmian.";
        return false;
    }
    eng::platform::UserFilesChanged();
    own_.insert(clip);
    assets_.SetOwnClip(clip, file.string());
    message = "Zapisano własne nagranie: " + ClipLabel(clip) + ".";
    return true;
}

// A clip that has no file is no error to fs::remove, so it ends in the same message as a real
// removal.
bool OwnVoice::Remove(const std::string& clip, std::string& message) {
    std::error_code ec;
    fs::remove(FileOf(clip), ec);
    if (ec) {
        message = "Nie udało się usunąć nagrania: " + ec.message();
        return false;
    }
    eng::platform::UserFilesChanged();
    own_.erase(clip);
    assets_.SetOwnClip(clip, "");
    message = "Usunięto własne nagranie: " + ClipLabel(clip) + ". Gra mówi znowu swoim głosem.";
    return true;
}

// After the header line each clip has a line with its path, a line with its length, then the raw
// bytes with no break after them: "a.ogg", "5", five bytes. A recording that cannot be read is
// left out and not counted.
bool OwnVoice::Export(const fs::path& file, std::string& message) const {
    std::string out = kExportHeader;
    size_t n = 0;
    for (const std::string& clip : own_) {
        std::vector<unsigned char> bytes;
        std::string why;
        if (!eng::ReadContentFile(FileOf(clip).string(), eng::ContentKind::Recording, bytes, why)) continue;
        out += clip + "\n" + std::to_string(bytes.size()) + "\n";
        out.append(bytes.begin(), bytes.end());
        ++n;
    }
    std::string why;
    if (!eng::voice::WriteFileWhole(file.string(), {out.begin(), out.end()}, why)) {
        message = "Nie udało się zapisać pliku " + file.string() + " (" + why + ").";
        return false;
    }
    message = "Zapisano " + Recordings(n) + " w pliku " + file.string() + ".";
    return true;
}

// Reads what Export wrote. A recording in the file replaces the one she has for that clip, and
// those stored before a stop are kept.
bool OwnVoice::Import(const fs::path& file, std::string& message) {
    std::ifstream in(file, std::ios::binary);
    std::string header;
    if (!in || !std::getline(in, header) || header + "\n" != kExportHeader) {
        message = "Plik " + file.string() + " nie jest plikiem nagrań Brumelki.";
        return false;
    }
    if (folder_.empty()) {
        message = "Nie ma gdzie zapisać nagrań (brak folderu użytkownika).";
        return false;
    }
    size_t n = 0, refused = 0;
    std::string clip, size;
    // Only the length tells where the next record begins, so a length that cannot be used, or
    // bytes that run short, end the loop, while a bad recording of known length is counted as
    // refused and passed over.
    while (n + refused < kMaxExportClips && std::getline(in, clip) && std::getline(in, size)) {
        size_t bytesLen = 0;
        try {
            bytesLen = std::stoul(size);
        } catch (const std::exception&) {
            break;
        }
        if (bytesLen > eng::kMaxRecordingFileBytes) break;
        std::vector<unsigned char> bytes(bytesLen);
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytesLen))) break;
        std::string why;
        // The path comes from the file, so it is checked before FileOf joins it to the folder. The
        // bytes must also decode to something before they may replace a recording.
        if (!IsClipPath(clip) || !eng::RecordingProblem(bytes).empty() ||
            eng::DecodeRecording(bytes, why).empty()) {
            ++refused;
            continue;
        }
        const fs::path target = FileOf(clip);
        if (!eng::voice::WriteFileWhole(target.string(), bytes, why)) {
            message = "Nie udało się zapisać nagrań (" + why + "). Zapisano " + Recordings(n) + ".";
            eng::platform::UserFilesChanged();
            return false;
        }
        own_.insert(clip);
        assets_.SetOwnClip(clip, target.string());
        ++n;
    }
    eng::platform::UserFilesChanged();
    message = "Wczytano " + Recordings(n) +
              (refused ? ", pominięto uszkodzone: " + std::to_string(refused) : "") + ".";
    return true;
}

std::vector<std::string> ClipsOfGloska(eng::Assets& assets, int gloska) {
    std::vector<std::string> out;
    if (gloska < 0 || gloska >= kGloskaCount) return out;
    const std::string dir = std::string("packs/") + kGloskaKeys[static_cast<size_t>(gloska)];
    std::error_code ec;
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(assets.FullPath(dir), ec))
        if (e.path().extension() == ".json") files.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting by name makes the list come out the same each time.
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) {
        try {
            CollectClips(assets.ReadJson(dir + "/" + f), out);
        } catch (const std::exception&) {
            // A broken pack is the game's fault to report as it loads; its clips are not listed.
        }
    }
    // The first mention of a clip keeps its place, which sorting to drop duplicates would not do.
    std::vector<std::string> unique;
    for (const std::string& c : out)
        if (std::find(unique.begin(), unique.end(), c) == unique.end()) unique.push_back(c);
    return unique;
}

std::map<std::string, std::string> ClipTexts(eng::Assets& assets, int gloska) {
    std::map<std::string, std::string> out;
    if (gloska < 0 || gloska >= kGloskaCount) return out;
    const std::string file =
        std::string("packs/") + kGloskaKeys[static_cast<size_t>(gloska)] + "/labels.json";
    std::error_code ec;
    if (!fs::exists(assets.FullPath(file), ec)) return out;
    try {
        const nlohmann::json j = assets.ReadJson(file);
        if (j.is_object())
            for (const auto& [clip, text] : j.items())
                if (text.is_string()) out[clip] = text.get<std::string>();
    } catch (const std::exception&) {
        // Only the lists lose their words: the file names stand in.
    }
    return out;
}

std::string ClipLabel(const std::string& clip, const std::map<std::string, std::string>& texts) {
    if (auto it = texts.find(clip); it != texts.end()) return it->second;
    const fs::path p(clip);
    std::string name = p.stem().string();
    // Sentences and phrases are numbered: the folder says which they are.
    const std::string kind = p.parent_path().parent_path().filename().string();
    // The kind is the folder two above the file: for "x/KEY/y/3.ogg" it is "KEY", and if that
    // game's numbered word is "zdanie" the label is "zdanie 3".
    if (const GameInfo* game = FindGameByKey(kind); game && !game->numbered.empty())
        return std::string(game->numbered) + " " + name;
    if (p.parent_path().filename() == "games") {
        // Split at the last underscore, so a key may hold others: "co_to_opis" gives "co_to" and
        // "opis". With no underscore the whole name is the game, and the label begins "nazwa: ".
        const size_t cut = name.rfind('_');
        const std::string game = name.substr(0, cut),
                          what = cut == std::string::npos ? "" : name.substr(cut + 1);
        const GameInfo* known = FindGameByKey(game);
        // An unknown game shows its key with a capital: "abc" gives "Abc". An empty key is passed
        // through, since substr(1) on it would throw.
        const std::string shown =
            known ? std::string(known->title)
            : game.empty()
                ? game
                : static_cast<char>(std::toupper(static_cast<unsigned char>(game[0]))) + game.substr(1);
        return (what == "opis" ? "zadanie: " : "nazwa: ") + shown;
    }
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

}  // namespace brumelka
