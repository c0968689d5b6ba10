#include "Check.h"

#include <Assets.h>
#include <Camera.h>
#include <Codecs.h>
#include <ContentJson.h>
#include <Fault.h>
#include <SDL.h>
#include <SDL_ttf.h>
#include <SceneFile.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <tuple>

#include <ContentPath.h>
#include "CheckScenes.h"
#include "Commands.h"
#include "ContentRecords/Gloski.h"
#include "ContentRecords/Memo.h"
#include "ContentRecords/RecordKinds.h"
#include "ContentRecords/Slowa.h"
#include "ContentRecords/Sylaby.h"
#include "ContentRecords/Zdania.h"
#include "ContentRecords/Zwroty.h"
#include "Managers/MemoManager.h"

namespace brumelka::content {

std::vector<std::string> CheckReport::Faults() const {
    std::vector<std::string> out;
    for (const CheckMessage& m : messages)
        if (!m.warning) out.push_back(m.text);
    return out;
}

std::vector<std::string> CheckReport::Warnings() const {
    std::vector<std::string> out;
    for (const CheckMessage& m : messages)
        if (m.warning) out.push_back(m.text);
    return out;
}

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kPhonemes = brumelka::kGloskaCount;
constexpr auto kKeys = brumelka::kGloskaKeys;
constexpr auto kLetters = brumelka::kGloskaNames;
constexpr int kMaxWordBoards = 6;
constexpr int kWordMenuPictures = 32;
constexpr int kYesNoPictures = 2;
constexpr int kDragPictures = 4;
constexpr int kGreyPictures = 2;
constexpr std::size_t kDragPieces = 4;
constexpr int kMaxDepth = 200;  // scene trees deeper than this are refused rather than recursed into
const std::string kScenesFile = "scenes/scenes.json";

enum class Game { Memo, Slowa, Sylaby, Zdania, Zwroty };

struct GameInfo {
    Game game;
    const char* manager;  // the controller component holding the pack fields
    const char* prefix;   // its pack fields are prefix + phoneme index
};

constexpr std::array<GameInfo, 5> kGames = {{{Game::Memo, "MemoManager", "memo_"},
                                             {Game::Slowa, "SlowaManager", "slowa_"},
                                             {Game::Sylaby, "SylabyManager", "sylaby_"},
                                             {Game::Zdania, "ZdaniaManager", "zdania_"},
                                             {Game::Zwroty, "ZwrotyManager", "zwroty_"}}};

const GameInfo* FindManager(std::string_view type) {
    for (const GameInfo& game : kGames)
        if (type == game.manager) return &game;
    return nullptr;
}

bool IsPackField(std::string_view field, std::string_view prefix) {
    if (field.size() <= prefix.size() || field.substr(0, prefix.size()) != prefix) return false;
    return std::all_of(field.begin() + prefix.size(), field.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

enum class AssetKind { Picture, Recording, Font, Json };

// How a component field value that is a path is checked, by its extension.
std::optional<AssetKind> KindByExtension(std::string_view path) {
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot))
        return std::nullopt;
    std::string ext(path.substr(dot + 1));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "png") return AssetKind::Picture;
    if (ext == "ogg" || ext == "wav") return AssetKind::Recording;
    if (ext == "ttf" || ext == "otf") return AssetKind::Font;
    if (ext == "json") return AssetKind::Json;
    return std::nullopt;
}

std::string Plural(std::size_t n, const std::string& word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string Index(const std::string& field, std::size_t i) {
    return field + "[" + std::to_string(i) + "]";
}

std::string Normal(const std::string& path) {
    return fs::path(path).lexically_normal().generic_string();
}

std::string Got(const json& value) {
    return std::string("got ") + value.type_name();
}

// The member, or null when it is missing or JSON null.
const json* Member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// SDL on its dummy drivers, so that pictures and recordings decode with no display or sound device. They
// decode with the game's own decoders: what passes here is what the game can show and play.
class Media {
  public:
    Media() {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        fonts = TTF_Init() == 0;
    }
    ~Media() {
        if (fonts) TTF_Quit();
    }
    Media(const Media&) = delete;
    Media& operator=(const Media&) = delete;

    bool fonts = false;

  private:
    bool sdl_ = false;
};

template <class T>
constexpr std::string_view kKindName = "";
template <>
constexpr std::string_view kKindName<Memo> = "Memo";
template <>
constexpr std::string_view kKindName<Slowa> = "Slowa";
template <>
constexpr std::string_view kKindName<Sylaby> = "Sylaby";
template <>
constexpr std::string_view kKindName<Zdania> = "Zdania";
template <>
constexpr std::string_view kKindName<Zwroty> = "Zwroty";

// A controller component found in a scene.
struct ManagerUse {
    const GameInfo* game;
    std::string scene;  // scene file
    std::string label;  // "objectPath.ComponentType"
    json fields;
};

// A pack field resolved to its record paths.
struct PackList {
    bool ok = false;
    std::string file;   // where the list is written: the pack-list file, or the scene for an inline list
    std::string field;  // the list's field in file ("" for a pack-list file)
    struct Entry {
        std::string path;
        std::string where;  // field naming the record in file
        bool valid;
    };
    std::vector<Entry> entries;
};

struct PhonemeCounts {
    std::string memo = "-", words = "-", syllables = "-", sentences = "-", phrases = "-";
};

class Checker {
  public:
    Checker(fs::path root, const Media& media)
        : root_(std::move(root)), media_(media), assets_(root_.string()) {}

    CheckReport Run() {
        std::error_code ec;
        if (!fs::is_directory(root_, ec)) {
            Add(false, root_.string() + ": no such content folder");
            return report_;
        }
        CheckScenes();
        CheckManagers();
        // What the game itself meets as it reads every scene, in its words.
        if (scenesRead_)
            for (const std::string& fault : SceneFaultsAsGame(root_))
                if (!SameFieldFaulted(fault)) Add(false, fault);
        for (int n = 0; n < kPhonemes; ++n) {
            const PhonemeCounts& c = counts_[n];
            report_.counts.push_back(std::string(kLetters[n]) + " (" + kKeys[n] + "): memo " + c.memo +
                                     "; words " + c.words + "; syllables " + c.syllables + "; sentences " +
                                     c.sentences + "; phrases " + c.phrases);
        }
        return report_;
    }

  private:
    // "file: a/b.Type.field[2]: why" -> "file|Type.field[2]": the file and the last two steps of the field.
    static std::string FieldKey(const std::string& fault) {
        const auto colon = fault.find(": ");
        if (colon == std::string::npos) return fault;
        const auto end = fault.find(": ", colon + 2);
        const std::string field = fault.substr(colon + 2, end == std::string::npos ? 0 : end - colon - 2);
        const auto cut = field.find_last_of("./");
        const auto before = cut == std::string::npos ? std::string::npos : field.find_last_of("./", cut - 1);
        return fault.substr(0, colon) + "|" +
               (before == std::string::npos ? field : field.substr(before + 1));
    }
    // A fault the game would log about a field the check's own rules have already faulted (in words of
    // their own) adds nothing.
    bool SameFieldFaulted(const std::string& fault) const {
        const std::string key = FieldKey(fault);
        for (const CheckMessage& m : report_.messages)
            if (!m.warning && FieldKey(m.text) == key) return true;
        return false;
    }
    void Add(bool warning, const std::string& text) {
        if (seen_.insert((warning ? "W" : "F") + text).second) report_.messages.push_back({warning, text});
    }
    static std::string Line(const std::string& file, const std::string& field, const std::string& why) {
        return file + (field.empty() ? "" : ": " + field) + ": " + why;
    }
    void Fault(const std::string& file, const std::string& field, const std::string& why) {
        Add(false, Line(file, field, why));
    }
    void Warn(const std::string& file, const std::string& field, const std::string& why) {
        Add(true, Line(file, field, why));
    }

    fs::path Full(const std::string& path) const { return root_ / fs::path(path); }

    // A path read at (file, field): faults there and returns false when it may not be used.
    bool Usable(const std::string& path, const std::string& file, const std::string& field) {
        if (auto problem = eng::ContentPathProblem(path)) {
            Fault(file, field, "\"" + path + "\": " + *problem);
            return false;
        }
        return true;
    }

    static std::optional<json> Parse(const fs::path& full, std::string& why) {
        std::ifstream in(full, std::ios::binary);
        if (!in) {
            why = "cannot be read";
            return std::nullopt;
        }
        std::ostringstream text;
        text << in.rdbuf();
        // As the game parses it: depth, size and numbers beyond a double are faults in the same words.
        return eng::TryParseContentJson(text.str(), why);
    }

    // Why the file at path does not serve as kind, or nullopt when it does. A picture, recording or font is
    // decoded once per run of the program whatever folder or link names it (the same file, size and time).
    std::optional<std::string> Problem(const std::string& path, AssetKind kind) {
        std::error_code ec;
        const fs::path full = Full(path);
        if (!fs::exists(full, ec)) return "no such file";
        if (!fs::is_regular_file(full, ec)) return "not a file";
        if (kind == AssetKind::Json) return Decoded(path, kind);
        using Key = std::tuple<std::string, AssetKind, std::uintmax_t, fs::file_time_type::rep>;
        static std::map<Key, std::optional<std::string>> decoded;
        const Key key{fs::canonical(full, ec).string(), kind, fs::file_size(full, ec),
                      fs::last_write_time(full, ec).time_since_epoch().count()};
        if (auto it = decoded.find(key); it != decoded.end()) return it->second;
        return decoded[key] = Decoded(path, kind);
    }

    std::optional<std::string> Decoded(const std::string& path, AssetKind kind) {
        const fs::path full = Full(path);
        if (kind == AssetKind::Json) {
            std::string why;
            if (!Parse(full, why)) return why;
            return std::nullopt;
        }
        SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
        if (!rw) return std::string("cannot be read: ") + SDL_GetError();
        switch (kind) {
            case AssetKind::Picture: {
                eng::DecodedPicture picture = eng::DecodePicture(rw);
                if (!picture.surface) return picture.problem;
                SDL_FreeSurface(picture.surface);
                return std::nullopt;
            }
            case AssetKind::Recording: {
                unsigned char head[12] = {};
                const size_t got = SDL_RWread(rw, head, 1, sizeof head);
                const bool ogg = got >= 4 && std::equal(head, head + 4, "OggS");
                const bool wav = got == 12 && std::equal(head, head + 4, "RIFF") &&
                                 std::equal(head + 8, head + 12, "WAVE");
                if (!ogg && !wav) {
                    SDL_RWclose(rw);
                    return "not an OGG or WAV recording";
                }
                SDL_RWseek(rw, 0, RW_SEEK_SET);
                std::string why;
                const std::vector<Sint16> samples = eng::DecodeRecording(eng::ReadAll(rw), why);
                if (!why.empty()) return "recording cannot be decoded: " + why;
                if (samples.empty()) return "recording holds no sound";
                return std::nullopt;
            }
            case AssetKind::Font: {
                if (!media_.fonts) {
                    SDL_RWclose(rw);
                    return std::nullopt;
                }
                TTF_Font* font = TTF_OpenFontRW(rw, 1, 16);
                if (!font) return std::string("font cannot be read: ") + TTF_GetError();
                TTF_CloseFont(font);
                return std::nullopt;
            }
            case AssetKind::Json:
                break;
        }
        SDL_RWclose(rw);
        return std::nullopt;
    }

    void CheckAsset(const std::string& path, AssetKind kind, const std::string& file,
                    const std::string& field) {
        if (!Usable(path, file, field)) return;
        const auto key = std::make_pair(Normal(path), kind);
        auto it = assetProblems_.find(key);
        if (it == assetProblems_.end()) it = assetProblems_.emplace(key, Problem(path, kind)).first;
        if (it->second) Fault(file, field, path + ": " + *it->second);
    }

    // The JSON file at path, named at (file, field); a missing file is a fault there, a malformed one in
    // itself. An empty file means path is the root of the check.
    std::optional<json> LoadJson(const std::string& path, const std::string& file, const std::string& field) {
        std::error_code ec;
        const fs::path full = Full(path);
        if (!fs::is_regular_file(full, ec)) {
            const std::string why = fs::exists(full, ec) ? "not a file" : "no such file";
            if (file.empty())
                Fault(path, "", why);
            else
                Fault(file, field, path + ": " + why);
            return std::nullopt;
        }
        std::string why;
        auto j = Parse(full, why);
        if (!j) Fault(path, "", why);
        return j;
    }

    // ---- records

    template <class T>
    std::shared_ptr<const T> Record(const std::string& path, const std::string& file,
                                    const std::string& field) {
        if (!Usable(path, file, field)) return nullptr;
        const RecordKind& kind = *FindRecordKind(kKindName<T>);
        const std::string key = std::string(kind.name) + ":" + Normal(path);
        if (auto it = records_.find(key); it != records_.end())
            return std::static_pointer_cast<const T>(it->second);
        std::shared_ptr<const T> record;
        if (auto j = LoadJson(path, file, field)) {
            try {
                record = T::FromJson(*j, path, assets_);
            } catch (const eng::ContentFault& fault) {
                Add(false, fault.what());
            }
            if (record) {
                CheckRecordFiles(*j, path, kind);
                CheckRecord(*record);
            }
        }
        records_[key] = record;
        return record;
    }

    // The pictures and recordings a record names; FromJson has already vouched for the types.
    void CheckRecordFiles(const json& j, const std::string& file, const RecordKind& kind) {
        for (const RecordField& f : kind.fields) {
            const std::string name(f.name);
            const json* value = Member(j, name.c_str());
            if (!value) continue;
            switch (f.type) {
                case FieldType::PictureList:
                    for (std::size_t i = 0; i < value->size(); ++i) {
                        if ((*value)[i].is_null())
                            Fault(file, Index(name, i), "no picture (null)");
                        else
                            CheckAsset((*value)[i].get<std::string>(), AssetKind::Picture, file,
                                       Index(name, i));
                    }
                    break;
                case FieldType::RecordingList:
                    for (std::size_t i = 0; i < value->size(); ++i)
                        if ((*value)[i].is_string())
                            CheckAsset((*value)[i].get<std::string>(), AssetKind::Recording, file,
                                       Index(name, i));
                    break;
                case FieldType::Picture:
                    CheckAsset(value->get<std::string>(), AssetKind::Picture, file, name);
                    break;
                case FieldType::Recording:
                    CheckAsset(value->get<std::string>(), AssetKind::Recording, file, name);
                    break;
                case FieldType::Number:
                    break;
            }
        }
        for (const auto& item : j.items()) {
            const std::string& key = item.key();
            if (key == "kind") continue;
            if (std::none_of(kind.fields.begin(), kind.fields.end(),
                             [&](const RecordField& f) { return f.name == key; }))
                Warn(file, key, "not a field of " + std::string(kind.name) + ", ignored");
        }
    }

    // A warning for each picture without a recording.
    template <class ClipAt>
    void WarnUnvoiced(const std::string& file, const char* pictureField, const char* clipField, int pictures,
                      int clips, ClipAt clipAt) {
        for (int i = 0; i < pictures; ++i) {
            if (clipAt(i)) continue;
            Warn(file, Index(pictureField, i),
                 i >= clips ? "no recording (" + std::string(clipField) + " holds " +
                                  Plural(clips, "recording") + ")"
                            : "no recording (" + Index(clipField, i) + " is null)");
        }
    }

    void CheckRecord(const Memo& memo) {
        const int n = memo.GetIkonsCount();
        // Every board the game deals, in its words: different pictures only, empty entries and repeats left
        // out.
        const int different = static_cast<int>(memo.DistinctIkons().size());
        for (int board = 0; board < 4; ++board) {
            int panel = 0, tiles = 0;
            MemoManager::BoardSize(board, panel, tiles);
            if (different < tiles / 2)
                Fault(memo.file(), "ikons", MemoManager::DifferentPictures(different, tiles));
        }
        std::map<std::string, int> first;
        for (int i = 0; i < n; ++i) {
            const eng::Sprite sprite = memo.GetIkon(i);
            if (!sprite) continue;
            auto [it, fresh] = first.emplace(Normal(sprite->path()), i);
            if (!fresh)
                Warn(memo.file(), Index("ikons", i),
                     "same picture as " + Index("ikons", it->second) + " (" + sprite->path() + ")");
        }
    }

    void CheckRecord(const Slowa& slowa) {
        if (slowa.GetSlowaCount() == 0) Warn(slowa.file(), "slowaImage", "no pictures");
        WarnUnvoiced(slowa.file(), "slowaImage", "audioClipsSlowa", slowa.GetSlowaCount(),
                     slowa.GetClipsCount(), [&](int i) { return slowa.GetClip(i); });
    }

    void CheckRecord(const Sylaby& sylaby) {
        if (sylaby.GetSylabyCount() == 0) Warn(sylaby.file(), "sylabyImage", "no pictures");
        if (sylaby.GetYesNoCount() < kYesNoPictures)
            Fault(sylaby.file(), "sylabyImageYesNo",
                  Plural(sylaby.GetYesNoCount(), "picture") + ", at least " + std::to_string(kYesNoPictures) +
                      " needed");
        WarnUnvoiced(sylaby.file(), "sylabyImage", "audioClipsSylaby", sylaby.GetSylabyCount(),
                     sylaby.GetClipsCount(), [&](int i) { return sylaby.GetClip(i); });
    }

    void CheckRecord(const Zdania& zdania) {
        if (!zdania.GetTxtImage()) Warn(zdania.file(), "imageTxt", "no sentence picture");
    }

    void CheckRecord(const Zwroty& zwroty) {
        const int n = zwroty.GetDragSpriteCount();
        if (n < kDragPictures)
            Fault(zwroty.file(), "DragImage",
                  Plural(n, "picture") + ", at least " + std::to_string(kDragPictures) +
                      " needed (the two answers and two different decoys)");
        if (zwroty.GetDragSpriteGreyCount() < kGreyPictures)
            Fault(zwroty.file(), "DragImageGrey",
                  Plural(zwroty.GetDragSpriteGreyCount(), "picture") + ", at least " +
                      std::to_string(kGreyPictures) + " needed");
        if (!zwroty.GetTxtImage()) Warn(zwroty.file(), "imageTxt", "no phrase picture");
        // A decoy that looks like an answer is sent home although the child chose right; two decoys alike
        // leave one picture fewer to choose from.
        std::map<std::string, int> first;
        for (int i = 0; i < n; ++i) {
            const eng::Sprite sprite = zwroty.GetDragSprite(i);
            if (!sprite) continue;
            auto [it, fresh] = first.emplace(Normal(sprite->path()), i);
            if (fresh) continue;
            const std::string why =
                "same picture as " + Index("DragImage", it->second) + " (" + sprite->path() + ")";
            if (it->second < 2)
                Fault(zwroty.file(), Index("DragImage", i), why + ", an answer");
            else
                Warn(zwroty.file(), Index("DragImage", i), why);
        }
    }

    // ---- scenes

    void CheckScenes() {
        auto list = LoadJson(kScenesFile, "", "");
        if (!list) return;
        scenesRead_ = true;
        if (!list->is_array()) {
            Fault(kScenesFile, "", "a list of scene file paths is needed, " + eng::Got(*list));
            return;
        }
        if (list->empty()) Fault(kScenesFile, "", "no scenes; a list of scene file paths is needed");
        std::set<std::string> done;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const json& item = (*list)[i];
            if (!item.is_string()) {
                Fault(kScenesFile, Index("", i), "a scene file path is needed, " + eng::Got(item));
                continue;
            }
            const std::string path = item.get<std::string>();
            if (!Usable(path, kScenesFile, Index("", i)) || !done.insert(Normal(path)).second) continue;
            if (auto scene = LoadJson(path, kScenesFile, Index("", i))) {
                // Parts of a scene are read as the game reads them.
                try {
                    json whole = eng::ExpandSceneIncludes(*scene, path, [&](const std::string& part) {
                        auto j = LoadJson(part, path, "include");
                        if (!j) throw eng::ContentFault(path, "include", part + ": cannot be used");
                        return *j;
                    });
                    CheckScene(whole, path);
                } catch (const eng::ContentFault& f) {
                    Add(false, f.what());
                }
            }
        }
    }

    void CheckScene(const json& scene, const std::string& file) {
        if (!scene.is_object()) {
            Fault(file, "", "a scene object is needed, " + eng::Got(scene));
            return;
        }
        scenes_[file] = scene;
        // The picture behind the whole scene, as the game decodes it.
        if (const json* bg = Member(scene, "backgroundImage")) {
            if (!bg->is_string())
                Fault(file, "backgroundImage", "a picture path is needed, " + eng::Got(*bg));
            else
                CheckAsset(bg->get<std::string>(), AssetKind::Picture, file, "backgroundImage");
        }
        for (const char* list : {"objects", "templates"}) {
            const json* objects = Member(scene, list);
            if (!objects) continue;
            if (!objects->is_array()) {
                Fault(file, list, "expected an array of objects, " + Got(*objects));
                continue;
            }
            const std::string parent = std::string_view(list) == "templates" ? "templates" : "";
            for (std::size_t i = 0; i < objects->size(); ++i)
                CheckObject((*objects)[i], file, parent, Index(list, i), 0);
        }
    }

    void CheckObject(const json& object, const std::string& file, const std::string& parent,
                     const std::string& unnamed, int depth) {
        const std::string prefix = parent.empty() ? "" : parent + "/";
        if (!object.is_object()) {
            Fault(file, prefix + unnamed, "expected an object, " + Got(object));
            return;
        }
        if (depth > kMaxDepth) {
            Fault(file, prefix + unnamed, "objects nested more than " + std::to_string(kMaxDepth) + " deep");
            return;
        }
        const json* name = Member(object, "name");
        const std::string path =
            prefix + (name && name->is_string() && !name->get_ref<const std::string&>().empty()
                          ? name->get<std::string>()
                          : unnamed);
        // What a controller's object fields may name: a scene object by its name or its path.
        if (path.rfind("templates/", 0) != 0) {
            if (name && name->is_string()) sceneObjects_[file].insert(name->get<std::string>());
            sceneObjects_[file].insert(path);
        }
        CheckNamedFile(object, "image", "sprite", AssetKind::Picture, file, path);
        CheckNamedFile(object, "text", "font", AssetKind::Font, file, path);
        if (const json* components = Member(object, "components")) {
            if (!components->is_array())
                Fault(file, path + ".components", "expected an array, " + Got(*components));
            else
                for (std::size_t i = 0; i < components->size(); ++i)
                    CheckComponent((*components)[i], file, path, Index(path + ".components", i));
        }
        if (const json* children = Member(object, "children")) {
            if (!children->is_array())
                Fault(file, path + ".children", "expected an array of objects, " + Got(*children));
            else
                for (std::size_t i = 0; i < children->size(); ++i)
                    CheckObject((*children)[i], file, path, Index("children", i), depth + 1);
        }
    }

    // object.part.key, a path to a file of kind, e.g. image.sprite.
    void CheckNamedFile(const json& object, const char* part, const char* key, AssetKind kind,
                        const std::string& file, const std::string& path) {
        const json* block = Member(object, part);
        if (!block) return;
        const std::string field = path + "." + part;
        if (!block->is_object()) {
            Fault(file, field, "expected an object, " + Got(*block));
            return;
        }
        const json* value = Member(*block, key);
        if (!value) return;
        if (!value->is_string())
            Fault(file, field + "." + key, "expected a path or null, " + Got(*value));
        else
            CheckAsset(value->get<std::string>(), kind, file, field + "." + key);
    }

    void CheckComponent(const json& component, const std::string& file, const std::string& path,
                        const std::string& where) {
        const json* type = Member(component, "type");
        if (!type || !type->is_string()) {
            Fault(file, where, "expected a component with a \"type\"");
            return;
        }
        const std::string label = path + "." + type->get<std::string>();
        const json* fields = Member(component, "fields");
        if (fields && !fields->is_object()) {
            Fault(file, label + ".fields", "expected an object, " + Got(*fields));
            return;
        }
        const GameInfo* game = FindManager(type->get_ref<const std::string&>());
        if (game) managers_.push_back({game, file, label, fields ? *fields : json::object()});
        if (!fields) return;
        for (const auto& item : fields->items()) {
            if (game && IsPackField(item.key(), game->prefix)) continue;
            CheckFieldFiles(item.value(), file, label + "." + item.key(), 0);
        }
    }

    // Strings in a component field that name a file by their extension.
    void CheckFieldFiles(const json& value, const std::string& file, const std::string& field, int depth) {
        if (depth > kMaxDepth) return;
        if (value.is_string()) {
            const std::string& text = value.get_ref<const std::string&>();
            if (auto kind = KindByExtension(text)) CheckAsset(text, *kind, file, field);
        } else if (value.is_array()) {
            for (std::size_t i = 0; i < value.size(); ++i)
                CheckFieldFiles(value[i], file, Index(field, i), depth + 1);
        } else if (value.is_object()) {
            for (const auto& item : value.items())
                CheckFieldFiles(item.value(), file, field + "." + item.key(), depth + 1);
        }
    }

    // ---- where the sentences tiles stand

    // A scene object as its scene places it at the reference size: its parent's origin and scale along x on
    // the canvas, and its own width there.
    struct Placed {
        float parentX = 0, parentScale = 1, width = 0;
    };

    static float Coordinate(const json& object, const char* key, float fallback) {
        const json* v = Member(object, key);
        return v && v->is_array() && !v->empty() && (*v)[0].is_number() ? (*v)[0].get<float>() : fallback;
    }

    // The first object named `key` (a name or a path), depth first, as the scene's references find it.
    static std::optional<Placed> FindPlaced(const json& objects, const std::string& key,
                                            const std::string& parent, float parentX, float parentScale,
                                            int depth) {
        if (!objects.is_array() || depth > kMaxDepth) return std::nullopt;
        for (const json& o : objects) {
            const json* name = Member(o, "name");
            if (!name || !name->is_string()) continue;
            const std::string path =
                parent.empty() ? name->get<std::string>() : parent + "/" + name->get<std::string>();
            const float scale = parentScale * Coordinate(o, "scale", 1);
            if (*name == key || path == key)
                return Placed{parentX, parentScale, scale * Coordinate(o, "size", 100)};
            if (const json* children = Member(o, "children"))
                if (auto found =
                        FindPlaced(*children, key, path, parentX + parentScale * Coordinate(o, "pos", 0),
                                   scale, depth + 1))
                    return found;
        }
        return std::nullopt;
    }

    static std::string Units(float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
        return text;
    }

    // Each sentences board's tiles, at their record's x positions in the scene's tiles btnImg1 … btnImg4,
    // stay apart and inside the reference area, which every screen shape shows whole.
    void CheckTilePlaces(const ManagerUse& use, const std::vector<std::shared_ptr<const Zdania>>& records) {
        auto scene = scenes_.find(use.scene);
        if (scene == scenes_.end()) return;
        std::array<std::optional<Placed>, 4> tiles;
        for (int i = 0; i < 4; ++i) {
            const json* ref = Member(use.fields, ("btnImg" + std::to_string(i + 1)).c_str());
            if (ref && ref->is_string())
                tiles[i] = FindPlaced(scene->second.value("objects", json::array()), ref->get<std::string>(),
                                      "", 0, 1, 0);
        }
        const float edge = eng::Camera::kWidth / 2;
        for (const auto& record : records) {
            if (!record) continue;
            const float x[] = {record->xPozChange1, record->xPozChange2, record->xPozChange3,
                               record->xPozChange4};
            const bool shown[] = {record->GetImage1() != nullptr, record->GetImage2() != nullptr,
                                  record->GetImage3() != nullptr, record->GetImage4() != nullptr};
            float centre[4] = {};
            for (int i = 0; i < 4; ++i) {
                if (!shown[i] || !tiles[i]) continue;
                centre[i] = tiles[i]->parentX + tiles[i]->parentScale * x[i];
                const float half = tiles[i]->width / 2;
                if (std::abs(centre[i]) + half > edge)
                    Fault(record->file(), "xPozChange" + std::to_string(i + 1),
                          "tile " + std::to_string(i + 1) +
                              " reaches past the edge of the screen (its centre at " + Units(centre[i]) +
                              " on the canvas, " + Units(half) + " either side; the screen shows " +
                              Units(-edge) + " to " + Units(edge) + ") " +
                              Scope(use, ("btnImg" + std::to_string(i + 1)).c_str()));
                for (int j = 0; j < i; ++j) {
                    if (!shown[j] || !tiles[j]) continue;
                    const float needed = (tiles[i]->width + tiles[j]->width) / 2;
                    if (std::abs(centre[i] - centre[j]) < needed)
                        Fault(record->file(), "xPozChange" + std::to_string(i + 1),
                              "tile " + std::to_string(i + 1) + " overlaps tile " + std::to_string(j + 1) +
                                  " (centres " + Units(std::abs(centre[i] - centre[j])) + " apart, " +
                                  Units(needed) + " needed) " +
                                  Scope(use, ("btnImg" + std::to_string(i + 1)).c_str()));
                }
            }
        }
    }

    // ---- packs

    std::optional<int> ButtonCount(const ManagerUse& use, const char* field) {
        const json* value = Member(use.fields, field);
        if (!value || !value->is_array()) {
            Fault(use.scene, use.label + "." + field,
                  value ? "expected a list of button references, " + Got(*value)
                        : "not set; a list of button references");
            return std::nullopt;
        }
        // Only the entries that name an object of the scene are buttons the game can show.
        const std::set<std::string>& objects = sceneObjects_[use.scene];
        int count = 0;
        for (std::size_t i = 0; i < value->size(); ++i) {
            const json& entry = (*value)[i];
            if (!entry.is_string())
                Fault(use.scene, Index(use.label + "." + field, i), "expected an object name, " + Got(entry));
            else if (!objects.count(entry.get<std::string>()))
                Fault(use.scene, Index(use.label + "." + field, i),
                      "no object named \"" + entry.get<std::string>() + "\" in the scene");
            else
                ++count;
        }
        return count;
    }

    // The length of an optional list field, or nullopt when it is not set.
    std::optional<int> OptionalListCount(const ManagerUse& use, const char* field) {
        const json* value = Member(use.fields, field);
        if (!value) return std::nullopt;
        if (!value->is_array()) {
            Fault(use.scene, use.label + "." + field, "expected a list, " + Got(*value));
            return std::nullopt;
        }
        return static_cast<int>(value->size());
    }

    // An optional count field above zero, or nullopt when it is not set (or 0, no limit).
    std::optional<int> OptionalLimit(const ManagerUse& use, const char* field) {
        const json* value = Member(use.fields, field);
        if (!value) return std::nullopt;
        if (!value->is_number_integer() || value->get<long long>() < 0) {
            Fault(use.scene, use.label + "." + field, "expected a whole number from 0, " + Got(*value));
            return std::nullopt;
        }
        const long long n = value->get<long long>();
        if (n == 0) return std::nullopt;
        return static_cast<int>(std::min<long long>(n, 1 << 30));
    }

    // The words screen's board-menu pictures: every phoneme's entries, in the menu's fixed order.
    void CheckWordMenu(const ManagerUse& use) {
        if (auto pictures = OptionalListCount(use, "imgBtnMenu"); pictures && *pictures < kWordMenuPictures)
            Fault(
                use.scene, use.label + ".imgBtnMenu",
                Plural(*pictures, "picture") + ", at least " + std::to_string(kWordMenuPictures) + " needed");
    }

    // The board deals four pieces onto its two drop spots.
    void CheckPieces(const ManagerUse& use) {
        const json* drag = Member(use.fields, "Drag");
        if (!drag || !drag->is_array())
            Fault(use.scene, use.label + ".Drag",
                  drag ? "expected a list of piece objects, " + Got(*drag)
                       : "not set; a list of piece objects");
        else if (drag->size() < kDragPieces)
            Fault(use.scene, use.label + ".Drag",
                  Plural(drag->size(), "piece") + ", at least " + std::to_string(kDragPieces) + " needed");
        for (const char* spot : {"spot1", "spot2"}) {
            const json* value = Member(use.fields, spot);
            if (!value || !value->is_string())
                Fault(use.scene, use.label + "." + spot,
                      value ? "expected a drop spot object, " + Got(*value) : "not set; a drop spot object");
        }
    }

    static void FillEntries(PackList& pack, const json& list, std::vector<std::string>& faults) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = Index(pack.field, i);
            if (list[i].is_string()) {
                pack.entries.push_back({list[i].get<std::string>(), where, true});
            } else {
                faults.push_back(Line(pack.file, where, "expected a record path, " + Got(list[i])));
                pack.entries.push_back({"", where, false});
            }
        }
    }

    PackList ReadPack(const ManagerUse& use, const std::string& field) {
        const std::string label = use.label + "." + field;
        PackList pack;
        const json* value = Member(use.fields, field.c_str());
        std::vector<std::string> faults;
        if (!value) {
            Fault(use.scene, label, "not set");
        } else if (value->is_array()) {
            pack.file = use.scene;
            pack.field = label;
            FillEntries(pack, *value, faults);
            pack.ok = true;
        } else if (value->is_string()) {
            const std::string path = value->get<std::string>();
            if (!Usable(path, use.scene, label)) return pack;
            const std::string key = Normal(path);
            if (auto it = packLists_.find(key); it != packLists_.end()) return it->second;
            pack.file = path;
            if (auto list = LoadJson(path, use.scene, label)) {
                if (!list->is_array()) {
                    Fault(path, "", "expected an array of record paths, " + Got(*list));
                } else {
                    FillEntries(pack, *list, faults);
                    pack.ok = true;
                }
            }
            packLists_[key] = pack;
        } else {
            Fault(use.scene, label, "expected a pack-list path or an array of record paths, " + Got(*value));
        }
        for (const std::string& line : faults) Add(false, line);
        return pack;
    }

    template <class T>
    std::vector<std::shared_ptr<const T>> PackRecords(const PackList& pack) {
        std::vector<std::shared_ptr<const T>> records;
        for (const PackList::Entry& entry : pack.entries)
            records.push_back(entry.valid ? Record<T>(entry.path, pack.file, entry.where) : nullptr);
        if (pack.entries.empty()) Fault(pack.file, pack.field, "no records, at least one needed");
        return records;
    }

    std::string Scope(const ManagerUse& use, const char* field) const {
        return "(" + use.label + "." + field + " in " + use.scene + ")";
    }

    void CheckManagers() {
        for (const GameInfo& game : kGames)
            if (scenesRead_ && std::none_of(managers_.begin(), managers_.end(),
                                            [&](const ManagerUse& u) { return u.game == &game; }))
                Fault(kScenesFile, "", std::string("no scene has a ") + game.manager);
        std::set<Game> summarized;
        for (const ManagerUse& use : managers_) CheckManager(use, summarized.insert(use.game->game).second);
    }

    void CheckManager(const ManagerUse& use, bool summarize) {
        std::optional<int> btnMenu, btnSylaby, btnImg, boardPanels, maxTiles;
        if (use.game->game == Game::Slowa) {
            btnMenu = ButtonCount(use, "btnMenu");
            // panels: the board menu, then one panel a board.
            if (auto panels = OptionalListCount(use, "panels")) boardPanels = std::max(0, *panels - 1);
            maxTiles = OptionalLimit(use, "maxButtonsCount");
            CheckWordMenu(use);
        }
        if (use.game->game == Game::Sylaby) {
            btnSylaby = ButtonCount(use, "btnSylaby");
            btnImg = ButtonCount(use, "btnImg");
        }
        if (use.game->game == Game::Zwroty) CheckPieces(use);
        for (int n = 0; n < kPhonemes; ++n) {
            const std::string field = use.game->prefix + std::to_string(n);
            PhonemeCounts scratch;
            PhonemeCounts& counts = summarize ? counts_[n] : scratch;
            if (use.game->game == Game::Memo) {
                const json* value = Member(use.fields, field.c_str());
                if (!value || !value->is_string()) {
                    Fault(use.scene, use.label + "." + field,
                          value ? "expected a Memo record path, " + Got(*value) : "not set");
                    counts.memo = "?";
                    continue;
                }
                auto memo = Record<Memo>(value->get<std::string>(), use.scene, use.label + "." + field);
                counts.memo = memo ? Plural(memo->GetIkonsCount(), "picture") : "?";
                continue;
            }
            const PackList pack = ReadPack(use, field);
            const std::string boards = pack.ok ? Plural(pack.entries.size(), "board") : "?";
            switch (use.game->game) {
                case Game::Memo:
                    break;
                case Game::Slowa: {
                    if (!pack.ok) {
                        counts.words = "?";
                        break;
                    }
                    auto records = PackRecords<Slowa>(pack);
                    const int count = static_cast<int>(records.size());
                    if (count > kMaxWordBoards)
                        Fault(pack.file, pack.field,
                              Plural(count, "record") + ", at most " + std::to_string(kMaxWordBoards));
                    else if (btnMenu && count > *btnMenu)
                        Fault(pack.file, pack.field,
                              Plural(count, "record") + ", more than the scene's " +
                                  Plural(*btnMenu, "board button") + " " + Scope(use, "btnMenu"));
                    else if (boardPanels && count > *boardPanels)
                        Fault(pack.file, pack.field,
                              Plural(count, "record") + ", more than the scene's " +
                                  Plural(*boardPanels, "board panel") + " " + Scope(use, "panels"));
                    if (maxTiles)
                        for (const auto& record : records)
                            if (record && record->GetSlowaCount() > *maxTiles)
                                Fault(record->file(), "slowaImage",
                                      Plural(record->GetSlowaCount(), "picture") + ", more than the " +
                                          Plural(*maxTiles, "tile") + " a board holds " +
                                          Scope(use, "maxButtonsCount"));
                    std::string words;
                    for (const auto& record : records)
                        words += (words.empty() ? "" : ", ") +
                                 (record ? std::to_string(record->GetSlowaCount()) : "?");
                    counts.words = boards + (records.empty() ? "" : " (" + words + " words)");
                    break;
                }
                case Game::Sylaby: {
                    if (pack.ok)
                        for (const auto& record : PackRecords<Sylaby>(pack)) {
                            if (!record) continue;
                            const int n = record->GetSylabyCount();
                            if (btnSylaby && n > *btnSylaby)
                                Fault(record->file(), "sylabyImage",
                                      Plural(n, "picture") + ", more than the scene's " +
                                          Plural(*btnSylaby, "syllable button") + " " +
                                          Scope(use, "btnSylaby"));
                            else if (btnImg && n > *btnImg)
                                Fault(record->file(), "sylabyImage",
                                      Plural(n, "picture") + ", more than the scene's " +
                                          Plural(*btnImg, "answer button") + " " + Scope(use, "btnImg"));
                        }
                    counts.syllables = boards;
                    break;
                }
                case Game::Zdania:
                    if (pack.ok) CheckTilePlaces(use, PackRecords<Zdania>(pack));
                    counts.sentences = boards;
                    break;
                case Game::Zwroty:
                    if (pack.ok) PackRecords<Zwroty>(pack);
                    counts.phrases = boards;
                    break;
            }
        }
    }

    fs::path root_;
    const Media& media_;
    eng::Assets assets_;  // before the records, which hold its handles
    CheckReport report_;
    std::set<std::string> seen_;
    std::map<std::pair<std::string, AssetKind>, std::optional<std::string>> assetProblems_;
    std::map<std::string, std::shared_ptr<const void>> records_;
    std::map<std::string, PackList> packLists_;
    std::vector<ManagerUse> managers_;
    std::map<std::string, std::set<std::string>> sceneObjects_;  // by scene file: object names and paths
    bool scenesRead_ = false;
    std::array<PhonemeCounts, kPhonemes> counts_;
    std::map<std::string, json> scenes_;  // each scene read, its parts in place
};

}  // namespace

CheckReport CheckContent(const fs::path& root) {
    std::error_code ec;
    if (fs::is_directory(root / "words", ec)) return CheckWordListFolder(root);
    Media media;
    Checker checker(root, media);
    return checker.Run();
}

}  // namespace brumelka::content

int RunCheck(int argc, char** argv) {
    if (argc != 2) {
        std::fputs(
            "usage: brumelka-content check DIR   (a built content folder, or a source one with words/)\n",
            stderr);
        return 2;
    }
    const auto report = brumelka::content::CheckContent(argv[1]);
    int faults = 0, warnings = 0;
    for (const auto& message : report.messages) {
        std::printf("%s%s\n", message.warning ? "warning: " : "", message.text.c_str());
        ++(message.warning ? warnings : faults);
    }
    if (!report.counts.empty()) {
        std::printf("counts per phoneme:\n");
        for (const std::string& line : report.counts) std::printf("  %s\n", line.c_str());
    }
    std::printf("check %s: %d fault%s, %d warning%s\n", faults ? "failed" : "passed", faults,
                faults == 1 ? "" : "s", warnings, warnings == 1 ? "" : "s");
    return faults ? 1 : 0;
}
