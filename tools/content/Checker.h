// The check of a built content folder: one Checker walks the scenes, then the packs and records the game
// controllers name, and collects the faults and warnings. Its passes live in Check*.cpp by concern.
#pragma once
#include <Assets.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Check.h"
#include "ContentRecords/Games.h"
#include "ContentRecords/Gloski.h"
#include "ContentRecords/Memo.h"
#include "ContentRecords/Slowa.h"
#include "ContentRecords/Sylaby.h"
#include "ContentRecords/Zdania.h"
#include "ContentRecords/Zwroty.h"

namespace brumelka::content::check {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kPhonemes = brumelka::kGloskaCount;
constexpr auto kKeys = brumelka::kGloskaKeys;
constexpr auto kLetters = brumelka::kGloskaNames;
constexpr int kMaxWordBoards = 6;
constexpr int kWordMenuPictures = 32;
constexpr int kYesNoPictures = 2;
constexpr std::size_t kDragPieces = 4;
constexpr int kMaxDepth = 200;  // scene trees deeper than this are refused rather than recursed into
inline const std::string kScenesFile = "scenes/scenes.json";

// The games whose records and scenes the check knows rules for beyond their records' fields; any other
// row of brumelka::kGames is checked by its record kind's fields alone.
enum class Game { Memo, Slowa, Sylaby, Zdania, Zwroty, Other };
Game GameOf(const GameInfo& game);

// A scene's controllers point into brumelka::kGames and are told apart by address.
const GameInfo* FindManager(std::string_view type);
bool IsPackField(std::string_view field, std::string_view prefix);

enum class AssetKind { Picture, Recording, Font, Json };

// How a component field value that is a path is checked, by its extension.
std::optional<AssetKind> KindByExtension(std::string_view path);

std::string Plural(std::size_t n, const std::string& word);
std::string Index(const std::string& field, std::size_t i);
std::string Normal(const std::string& path);
std::string Got(const json& value);
// The member, or null when it is missing or JSON null.
const json* Member(const json& object, const char* key);

// SDL on its dummy drivers, so that pictures and recordings decode with no display or sound device. They
// decode with the game's own decoders: what passes here is what the game can show and play.
class Media {
  public:
    Media();
    ~Media();
    Media(const Media&) = delete;
    Media& operator=(const Media&) = delete;

    bool fonts = false;
};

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

// What the summary says of each game, in kGames order.
struct PhonemeCounts {
    PhonemeCounts() { games.fill("-"); }
    std::array<std::string, kGames.size()> games;
    std::string& of(const GameInfo& game) { return games[static_cast<std::size_t>(&game - kGames.data())]; }
};

class Checker {
  public:
    Checker(fs::path root, const Media& media)
        : root_(std::move(root)), media_(media), assets_(root_.string()) {}

    CheckReport Run();

  private:
    // Check.cpp: the report.
    bool SameFieldFaulted(const std::string& fault) const;
    void Add(bool warning, const std::string& text);
    static std::string Line(const std::string& file, const std::string& field, const std::string& why);
    void Fault(const std::string& file, const std::string& field, const std::string& why);
    void Warn(const std::string& file, const std::string& field, const std::string& why);

    // CheckFiles.cpp: paths, and the files they name.
    fs::path Full(const std::string& path) const { return root_ / fs::path(path); }
    bool Usable(const std::string& path, const std::string& file, const std::string& field);
    std::optional<std::string> Problem(const std::string& path, AssetKind kind);
    std::optional<std::string> Decoded(const std::string& path, AssetKind kind);
    void CheckAsset(const std::string& path, AssetKind kind, const std::string& file,
                    const std::string& field);
    std::optional<json> LoadJson(const std::string& path, const std::string& file, const std::string& field);

    // CheckRecords.cpp: each record once, for every game.
    template <class T>
    std::shared_ptr<const T> Record(const std::string& path, const std::string& file,
                                    const std::string& field);
    void CheckRecordFiles(const json& j, const std::string& file, const RecordKind& kind);
    template <class ClipAt>
    void WarnUnvoiced(const std::string& file, const char* pictureField, const char* clipField, int pictures,
                      int clips, ClipAt clipAt);
    void CheckRecord(const Memo& memo);
    void CheckRecord(const Slowa& slowa);
    void CheckRecord(const Sylaby& sylaby);
    void CheckRecord(const Zdania& zdania);
    void CheckRecord(const Zwroty& zwroty);
    bool OtherRecord(const std::string& path, const std::string& file, const std::string& field,
                     const RecordKind& kind);

    // CheckSceneObjects.cpp: the scene list and every object of each scene.
    void CheckScenes();
    void CheckScene(const json& scene, const std::string& file);
    void CheckObject(const json& object, const std::string& file, const std::string& parent,
                     const std::string& unnamed, int depth);
    void CheckNamedFile(const json& object, const char* part, const char* key, AssetKind kind,
                        const std::string& file, const std::string& path);
    void CheckComponent(const json& component, const std::string& file, const std::string& path,
                        const std::string& where);
    void CheckFieldFiles(const json& value, const std::string& file, const std::string& field, int depth);
    void CheckClicks(const json& object, const std::string& file, const std::string& path);

    // CheckTiles.cpp: where the sentences tiles stand.
    void CheckTilePlaces(const ManagerUse& use, const std::vector<std::shared_ptr<const Zdania>>& records);

    // CheckPacks.cpp: each controller's fields and packs.
    std::optional<int> ButtonCount(const ManagerUse& use, const char* field);
    std::optional<int> OptionalListCount(const ManagerUse& use, const char* field);
    std::optional<int> OptionalLimit(const ManagerUse& use, const char* field);
    void CheckWordMenu(const ManagerUse& use);
    void CheckPieces(const ManagerUse& use);
    static void FillEntries(PackList& pack, const json& list, std::vector<std::string>& faults);
    PackList ReadPack(const ManagerUse& use, const std::string& field);
    template <class T>
    std::vector<std::shared_ptr<const T>> PackRecords(const PackList& pack);
    std::string Scope(const ManagerUse& use, const char* field) const;
    void CheckManagers();
    void CheckManager(const ManagerUse& use, bool summarize);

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
    int sceneCount_ = 0;
    std::array<PhonemeCounts, kPhonemes> counts_;
    std::map<std::string, json> scenes_;  // each scene read, its parts in place
};

}  // namespace brumelka::content::check
