// Each game controller of the scenes: its own fields, the packs of records it names for every phoneme, and
// what those records must fit in its scene; the counts per phoneme come from here.
#include <algorithm>
#include <set>

#include <ContentFile.h>
#include <ContentJson.h>
#include <ContentPath.h>

#include "Checker.h"
#include "ContentRecords/Pack.h"

namespace brumelka::content::check {

// Holds each controller that the scene walk left in managers_ against what its scene can show.
// CheckManagers hands them one by one to CheckManager, which first takes the scene's limits
// (buttons, panels, tiles), then goes through the phonemes, getting a pack by ReadPack and its
// records by PackRecords, Record or OtherRecord. A limit that could not be read stays nullopt and
// its comparison is skipped, so one bad scene field does not bring a fault for every pack. The
// walk must have filled managers_, sceneObjects_ and scenesRead_ before this runs.
std::optional<int> Checker::ButtonCount(const ManagerUse& use, const char* field) {
    const json* value = Member(use.fields, field);
    if (!value || !value->is_array()) {
        Fault(use.scene, use.label + "." + field,
              value ? "expected a list of button references, " + Got(*value)
                    : "not set; a list of button references");
        return std::nullopt;
    }
    // Only the entries that name an object of the scene are buttons the game can show.
    const std::set<std::string>& objects = sceneObjects_[use.scene];
    // Wrong entries are left out of the number the packs are held against: a list of five with one
    // unknown name gives 4, so a pack of five records is then too long as well.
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
std::optional<int> Checker::OptionalListCount(const ManagerUse& use, const char* field) {
    const json* value = Member(use.fields, field);
    // Unlike in ButtonCount, an unset field is no fault here; the caller gets nullopt and makes no
    // comparison.
    if (!value) return std::nullopt;
    if (!value->is_array()) {
        Fault(use.scene, use.label + "." + field, "expected a list, " + Got(*value));
        return std::nullopt;
    }
    return static_cast<int>(value->size());
}

// An optional count field above zero, or nullopt when it is not set (or 0, no limit).
std::optional<int> Checker::OptionalLimit(const ManagerUse& use, const char* field) {
    const json* value = Member(use.fields, field);
    if (!value) return std::nullopt;
    // Only a number written as an integer passes: 12 does, 12.0 is a floating-point value in the
    // JSON library and is refused.
    if (!value->is_number_integer() || value->get<long long>() < 0) {
        Fault(use.scene, use.label + "." + field, "expected a whole number from 0, " + Got(*value));
        return std::nullopt;
    }
    const long long n = value->get<long long>();
    if (n == 0) return std::nullopt;
    // Capped at 2^30 before the cast so that a huge number stays a huge limit: 5000000000 becomes
    // 1073741824, while a bare cast to a 32-bit int would leave 705032704.
    return static_cast<int>(std::min<long long>(n, 1 << 30));
}

// The words screen's board-menu pictures: every phoneme's entries, in the menu's fixed order.
void Checker::CheckWordMenu(const ManagerUse& use) {
    // An unset list passes; only one that is there and too short is a fault.
    if (auto pictures = OptionalListCount(use, "imgBtnMenu"); pictures && *pictures < kWordMenuPictures)
        Fault(use.scene, use.label + ".imgBtnMenu",
              Plural(*pictures, "picture") + ", at least " + std::to_string(kWordMenuPictures) + " needed");
}

// The board deals four pieces onto its two drop spots.
void Checker::CheckPieces(const ManagerUse& use) {
    const json* drag = Member(use.fields, "Drag");
    if (!drag || !drag->is_array())
        Fault(use.scene, use.label + ".Drag",
              drag ? "expected a list of piece objects, " + Got(*drag) : "not set; a list of piece objects");
    else if (drag->size() < kDragPieces)
        Fault(use.scene, use.label + ".Drag",
              Plural(drag->size(), "piece") + ", at least " + std::to_string(kDragPieces) + " needed");
    // Each spot is judged by itself, so a scene that sets neither gets two faults.
    for (const char* spot : {"spot1", "spot2"}) {
        const json* value = Member(use.fields, spot);
        if (!value || !value->is_string())
            Fault(use.scene, use.label + "." + spot,
                  value ? "expected a drop spot object, " + Got(*value) : "not set; a drop spot object");
    }
}

void Checker::FillEntries(PackList& pack, const json& list, std::vector<std::string>& faults) {
    const eng::ListSource source{list, pack.file, pack.field};
    for (std::size_t i = 0; i < list.size(); ++i) {
        try {
            // When RecordPathEntry throws, nothing has been pushed yet, so the catch block adds
            // the only entry for this index and the loop goes on with the next one.
            pack.entries.push_back({RecordPathEntry(source, i), source.At(i), true});
        } catch (const eng::ContentFault& f) {
            faults.push_back(f.what());
            pack.entries.push_back({"", source.At(i), false});
        }
    }
}

// The result has ok false when the list as a whole could not be read, and its fault is then
// already reported; single bad entries leave ok true. Callers must test ok before going on to the
// records, or an unreadable list would also be reported as one without records.
PackList Checker::ReadPack(const ManagerUse& use, const std::string& field) {
    const std::string label = use.label + "." + field;
    const json* value = Member(use.fields, field.c_str());
    // A pack list that several fields name is read, and its faults said, once.
    std::string key;
    // Only a usable path gets a key. A list written in the scene itself, a missing value or a bad
    // path leaves the key empty and is read again for each field, since its faults belong to that
    // field.
    if (value && value->is_string() && !eng::ContentPathProblem(value->get_ref<const std::string&>())) {
        key = Normal(value->get<std::string>());
        // A hit returns without adding a message. Failed lists are stored too, so a second field
        // naming the same broken file stays silent and gets ok false.
        if (auto it = packLists_.find(key); it != packLists_.end()) return it->second;
    }
    PackList pack;
    std::vector<std::string> faults;
    try {
        // As the game reads it (Assets::ReadJson): the file, then its JSON, in the same words.
        const eng::ListSource list =
            eng::ReadListSource(value ? *value : json(), use.scene, label, [&](const std::string& path) {
                std::vector<unsigned char> bytes;
                std::string why;
                // ContentFault carries the reason out through ReadListSource to the catch below,
                // where it ends the reading of this pack only.
                if (!eng::ReadContentFile(Full(path).string(), eng::ContentKind::Json, bytes, why))
                    throw eng::ContentFault(path, "", why);
                return eng::ParseContentJson(
                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
            });
        pack.file = list.file;
        pack.field = list.field;
        FillEntries(pack, list.entries, faults);
        // Set last: whatever throws before this line leaves ok false.
        pack.ok = true;
    } catch (const eng::ContentFault& f) {
        Add(false, f.what());
    }
    if (!key.empty()) packLists_[key] = pack;
    for (const std::string& line : faults) Add(false, line);
    return pack;
}

// Gives one pointer for each entry, in pack order, and null where the entry is bad or its record
// could not be read. Callers pass over the nulls, whose faults are already reported, but the size
// still includes them. Meant for packs with ok true; an empty list is a fault at the place where
// the list is written.
template <class T>
std::vector<std::shared_ptr<const T>> Checker::PackRecords(const PackList& pack) {
    std::vector<std::shared_ptr<const T>> records;
    for (const PackList::Entry& entry : pack.entries)
        records.push_back(entry.valid ? Record<T>(entry.path, pack.file, entry.where) : nullptr);
    if (pack.entries.empty()) Fault(pack.file, pack.field, "no records, at least one needed");
    return records;
}

// Names the scene field a limit came from, since the fault itself stands at the pack or record
// file: label L and scene S give "(L.btnMenu in S)".
std::string Checker::Scope(const ManagerUse& use, const char* field) const {
    return "(" + use.label + "." + field + " in " + use.scene + ")";
}

// A game without a controller is a fault only once the scene list has been read; otherwise one
// unreadable list would report every game as missing. Games are compared by address, so
// ManagerUse::game has to point into kGames itself.
void Checker::CheckManagers() {
    for (const GameInfo& game : kGames)
        if (scenesRead_ && std::none_of(managers_.begin(), managers_.end(),
                                        [&](const ManagerUse& u) { return u.game == &game; }))
            Fault(kScenesFile, "", "no scene has a " + std::string(game.manager));
    std::set<const GameInfo*> summarized;
    // insert().second is true for the first controller of a game, which alone fills the summary.
    // Further controllers of that game are checked just as fully, without overwriting its counts.
    for (const ManagerUse& use : managers_) CheckManager(use, summarized.insert(use.game).second);
}

void Checker::CheckManager(const ManagerUse& use, bool summarize) {
    std::optional<int> btnMenu, btnSylaby, btnImg, boardPanels, maxTiles;
    const Game game = GameOf(*use.game);
    // The limits are read before the phoneme loop so that a fault in a button list is said once
    // and not for each phoneme. For the panels, a list of 9 leaves 8 boards, and an empty one
    // gives 0, not -1.
    if (game == Game::Slowa) {
        btnMenu = ButtonCount(use, "btnMenu");
        // panels: the board menu, then one panel a board.
        if (auto panels = OptionalListCount(use, "panels")) boardPanels = std::max(0, *panels - 1);
        maxTiles = OptionalLimit(use, "maxButtonsCount");
        CheckWordMenu(use);
    }
    if (game == Game::Sylaby) {
        btnSylaby = ButtonCount(use, "btnSylaby");
        btnImg = ButtonCount(use, "btnImg");
    }
    if (game == Game::Zwroty) CheckPieces(use);
    for (int n = 0; n < kPhonemes; ++n) {
        const std::string field = std::string(use.game->packPrefix) + std::to_string(n);
        PhonemeCounts scratch;
        // With scratch behind the reference, the code below can write its counts without asking
        // whether they will be shown.
        PhonemeCounts& counts = summarize ? counts_[n] : scratch;
        const RecordKind& kind = use.game->record;
        // A game without boards names one record directly in each phoneme's field; the others name
        // a list of records, read by ReadPack further down.
        if (!use.game->boards) {
            const json* value = Member(use.fields, field.c_str());
            if (!value || !value->is_string()) {
                Fault(use.scene, use.label + "." + field,
                      value ? "expected a " + std::string(kind.name) + " record path, " + Got(*value)
                            : "not set");
                // "?" stands for a count that could not be found, which a 0 would hide.
                counts.of(*use.game) = "?";
                continue;
            }
            const std::string path = value->get<std::string>();
            if (game == Game::Memo) {
                // The count shown takes in repeated pictures; whether enough different ones remain
                // is judged in CheckRecord.
                auto memo = Record<Memo>(path, use.scene, use.label + "." + field);
                counts.of(*use.game) = memo ? Plural(memo->GetIkonsCount(), "picture") : "?";
            } else {
                counts.of(*use.game) =
                    OtherRecord(path, use.scene, use.label + "." + field, kind) ? "1 record" : "?";
            }
            continue;
        }
        const PackList pack = ReadPack(use, field);
        const std::string boards = pack.ok ? Plural(pack.entries.size(), "board") : "?";
        switch (game) {
            case Game::Memo:
                break;
            case Game::Slowa: {
                if (!pack.ok) {
                    counts.of(*use.game) = "?";
                    break;
                }
                auto records = PackRecords<Slowa>(pack);
                // Null records count as well, since each takes up a board. The limits are tried in
                // turn and only the first one exceeded is reported: 9 records with 6 buttons and 7
                // panels, if within kMaxWordBoards, give the button fault alone.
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
                // The tile limit concerns a single record, so it is tested apart from the number
                // of boards and its fault stands in the record's own file.
                if (maxTiles)
                    for (const auto& record : records)
                        if (record && record->GetSlowaCount() > *maxTiles)
                            Fault(record->file(), "slowaImage",
                                  Plural(record->GetSlowaCount(), "picture") + ", more than the " +
                                      Plural(*maxTiles, "tile") + " a board holds " +
                                      Scope(use, "maxButtonsCount"));
                // Records with 12 words, unreadable, and 8 words give "(12, ?, 8 words)" after the
                // number of boards.
                std::string words;
                for (const auto& record : records)
                    words += (words.empty() ? "" : ", ") +
                             (record ? std::to_string(record->GetSlowaCount()) : "?");
                counts.of(*use.game) = boards + (records.empty() ? "" : " (" + words + " words)");
                break;
            }
            case Game::Sylaby: {
                if (pack.ok)
                    for (const auto& record : PackRecords<Sylaby>(pack)) {
                        if (!record) continue;
                        const int n = record->GetSylabyCount();
                        // The pictures must fit both button lists, but only the first one exceeded
                        // is named: 10 pictures with 8 syllable buttons and 6 answer buttons give
                        // only the fault about the 8.
                        if (btnSylaby && n > *btnSylaby)
                            Fault(record->file(), "sylabyImage",
                                  Plural(n, "picture") + ", more than the scene's " +
                                      Plural(*btnSylaby, "syllable button") + " " + Scope(use, "btnSylaby"));
                        else if (btnImg && n > *btnImg)
                            Fault(record->file(), "sylabyImage",
                                  Plural(n, "picture") + ", more than the scene's " +
                                      Plural(*btnImg, "answer button") + " " + Scope(use, "btnImg"));
                    }
                counts.of(*use.game) = boards;
                break;
            }
            case Game::Zdania:
                if (pack.ok) CheckTilePlaces(use, PackRecords<Zdania>(pack));
                counts.of(*use.game) = boards;
                break;
            case Game::Zwroty:
                // The records are not needed here; the call is made for the faults that reading
                // and checking them adds.
                if (pack.ok) PackRecords<Zwroty>(pack);
                counts.of(*use.game) = boards;
                break;
            case Game::Other:
                if (pack.ok) {
                    // There is no record type to give PackRecords, so the entries go to
                    // OtherRecord, and the fault for an empty list has to be raised here too.
                    for (const PackList::Entry& entry : pack.entries)
                        if (entry.valid) OtherRecord(entry.path, pack.file, entry.where, kind);
                    if (pack.entries.empty()) Fault(pack.file, pack.field, "no records, at least one needed");
                }
                counts.of(*use.game) = boards;
                break;
        }
    }
}

}  // namespace brumelka::content::check
