// The records a scene's controllers name: read as the game reads them, each once, then what each game asks
// of its records beyond their types.
#include <algorithm>
#include <map>

#include <Fault.h>
#include "Checker.h"
#include "Managers/MemoManager.h"

namespace brumelka::content::check {

namespace {

// Turns a record path into a record that is read, checked and remembered. Record<T> and
// OtherRecord go the same way: test the path, look in records_, load the JSON, then let
// CheckRecordFiles look at the files it names. Record<T> also builds the typed record with
// T::FromJson and passes it to the CheckRecord overload for its game. A failed read is stored as
// null, so a broken record gives its faults at the first use and later uses only get null.
template <class T>
constexpr std::string_view kKindName = "";
// A type used with Record needs three things in step: its name here, a CheckRecord overload, and
// an instantiation at the end of the file.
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

}  // namespace

// Null means the path, the file or its contents could not be used, and the fault for that has been
// added; callers need not report it again.
template <class T>
std::shared_ptr<const T> Checker::Record(const std::string& path, const std::string& file,
                                         const std::string& field) {
    if (!Usable(path, file, field)) return nullptr;
    // The result is used without a test, so each name in kKindName must be one that FindRecordKind
    // knows.
    const RecordKind& kind = *FindRecordKind(kKindName<T>);
    // The kind is part of the key, because records_ holds untyped pointers: the cast below is
    // right only if whatever is stored under a kind's name has that kind's type.
    const std::string key = std::string(kind.name) + ":" + Normal(path);
    if (auto it = records_.find(key); it != records_.end())
        return std::static_pointer_cast<const T>(it->second);
    std::shared_ptr<const T> record;
    if (auto j = LoadJson(path, file, field)) {
        try {
            // The first wrong field throws and leaves record null, so neither of the checks below
            // runs on it.
            record = T::FromJson(*j, path, assets_);
        } catch (const eng::ContentFault& fault) {
            Add(false, fault.what());
        }
        if (record) {
            // Has to come after FromJson has accepted the record, as it takes strings out of the
            // JSON without testing their type.
            CheckRecordFiles(*j, path, kind);
            // Runs once for a record, however many scenes name it, so a CheckRecord overload may
            // only judge what the record itself holds. Comparisons with a scene's buttons or tiles
            // belong in CheckManager.
            CheckRecord(*record);
        }
    }
    records_[key] = record;
    return record;
}

// The pictures and recordings a record names; FromJson has already vouched for the types.
void Checker::CheckRecordFiles(const json& j, const std::string& file, const RecordKind& kind) {
    // Goes by the kind's field table and the raw JSON, not the typed record, so that a fault can
    // name the field and index as written.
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
                        CheckAsset((*value)[i].get<std::string>(), AssetKind::Picture, file, Index(name, i));
                }
                break;
            case FieldType::RecordingList:
                // A null recording is passed over here, unlike a null picture above; WarnUnvoiced
                // reports the gap for the games that call it.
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
    // The other direction: names in the file that the table lacks. Without this a misspelt
    // optional field would look just like one left unset.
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
void Checker::WarnUnvoiced(const std::string& file, const char* pictureField, const char* clipField,
                           int pictures, int clips, ClipAt clipAt) {
    // One picture without its recording is a gap; a board without any is silent.
    bool any = false;
    // clipAt is asked for every index below pictures, also past the end of the clips, so it must
    // answer there with something that tests false. With no pictures at all nothing is reported
    // here.
    for (int i = 0; i < pictures && !any; ++i) any = static_cast<bool>(clipAt(i));
    if (pictures > 0 && !any) {
        Fault(file, clipField,
              "no recordings for any of the " + Plural(pictures, "picture") + ": the board would be silent");
        // A silent board gets this one fault and not a warning for each picture on top.
        return;
    }
    // Five pictures and three clips with clip 1 null give warnings for picture 1 (its entry is
    // null) and for pictures 3 and 4 (the list holds only 3).
    for (int i = 0; i < pictures; ++i) {
        if (clipAt(i)) continue;
        Warn(file, Index(pictureField, i),
             i >= clips
                 ? "no recording (" + std::string(clipField) + " holds " + Plural(clips, "recording") + ")"
                 : "no recording (" + Index(clipField, i) + " is null)");
    }
}

void Checker::CheckRecord(const Memo& memo) {
    const int n = memo.GetIkonsCount();
    // The smallest board, in the game's words: different pictures only, empty entries and repeats left
    // out. The larger boards the pack cannot fill the game does not offer.
    const int different = static_cast<int>(memo.DistinctIkons().size());
    {
        int panel = 0, tiles = 0;
        // Each picture takes two tiles, so a board of 12 tiles would need 6 different pictures,
        // and 5 would be a fault.
        MemoManager::BoardSize(0, panel, tiles);
        if (different < tiles / 2)
            Fault(memo.file(), "ikons", MemoManager::DifferentPictures(different, tiles));
    }
    // Maps each picture's path to the index where it first stood. emplace leaves an existing entry
    // alone, so every repeat points to the first one: for A, B, A, A both 2 and 3 are reported as
    // the same as 0.
    std::map<std::string, int> first;
    for (int i = 0; i < n; ++i) {
        const eng::Sprite sprite = memo.GetIkon(i);
        // An empty entry gives a null sprite, which has no path to compare.
        if (!sprite) continue;
        auto [it, fresh] = first.emplace(Normal(sprite->path()), i);
        if (!fresh)
            Warn(memo.file(), Index("ikons", i),
                 "same picture as " + Index("ikons", it->second) + " (" + sprite->path() + ")");
    }
}

void Checker::CheckRecord(const Slowa& slowa) {
    // Only a warning, and the sole message about pictures for such a record, since WarnUnvoiced
    // says nothing when there are none.
    if (slowa.GetSlowaCount() == 0) Warn(slowa.file(), "slowaImage", "no pictures");
    WarnUnvoiced(slowa.file(), "slowaImage", "audioClipsSlowa", slowa.GetSlowaCount(), slowa.GetClipsCount(),
                 [&](int i) { return slowa.GetClip(i); });
}

void Checker::CheckRecord(const Sylaby& sylaby) {
    if (sylaby.GetSylabyCount() == 0) Warn(sylaby.file(), "sylabyImage", "no pictures");
    if (sylaby.GetYesNoCount() < kYesNoPictures)
        Fault(sylaby.file(), "sylabyImageYesNo",
              Plural(sylaby.GetYesNoCount(), "picture") + ", at least " + std::to_string(kYesNoPictures) +
                  " needed");
    WarnUnvoiced(sylaby.file(), "sylabyImage", "audioClipsSylaby", sylaby.GetSylabyCount(),
                 sylaby.GetClipsCount(), [&](int i) { return sylaby.GetClip(i); });
}

void Checker::CheckRecord(const Zdania& zdania) {
    if (!zdania.GetTxtImage()) Warn(zdania.file(), "imageTxt", "no sentence picture");
}

void Checker::CheckRecord(const Zwroty& zwroty) {
    const int n = zwroty.GetDragSpriteCount();
    // The game's own words for a record it cannot deal a board from.
    for (const Zwroty::Shortfall& s : zwroty.Shortfalls()) Fault(zwroty.file(), s.field, s.why);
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
        // Entries 0 and 1 are the answers, so a first index below 2 means the repeat looks like an
        // answer. The same picture at 1 and 4 is a fault; at 2 and 4 it is two decoys alike and
        // only a warning.
        if (it->second < 2)
            Fault(zwroty.file(), Index("DragImage", i), why + ", an answer");
        else
            Warn(zwroty.file(), Index("DragImage", i), why);
    }
}

// A record of a game the check knows no rules for beyond its kind's fields: its kind and the files they
// name (the game's own reading of it is checked with the scenes).
bool Checker::OtherRecord(const std::string& path, const std::string& file, const std::string& field,
                          const RecordKind& kind) {
    if (!Usable(path, file, field)) return false;
    const std::string key = std::string(kind.name) + ":" + Normal(path);
    if (auto it = records_.find(key); it != records_.end()) return it->second != nullptr;
    std::shared_ptr<const void> read;
    if (auto j = LoadJson(path, file, field)) {
        const json* got = Member(*j, "kind");
        const std::string name(kind.name);
        // The kind is settled first, because the field table used by CheckRecordFiles fits only a
        // record of that kind.
        if (!got || !got->is_string() || got->get<std::string>() != name) {
            const std::string was = !got               ? "not set"
                                    : got->is_string() ? "got \"" + got->get<std::string>() + "\""
                                                       : Got(*got);
            Fault(path, "kind", "expected \"" + name + "\", " + was);
        } else {
            CheckRecordFiles(*j, path, kind);
            // Only a mark that the record was read; the number means nothing. It shares records_
            // with the typed records, so a kind handled by Record<T> must not come through here,
            // or the cast there would take this int for a record.
            read = std::make_shared<const int>(0);
        }
    }
    records_[key] = read;
    return read != nullptr;
}

// The body of Record is visible only in this file, so each type that CheckPacks.cpp asks for has
// to be instantiated here, or the program does not link.
template std::shared_ptr<const Memo> Checker::Record<Memo>(const std::string&, const std::string&,
                                                           const std::string&);
template std::shared_ptr<const Slowa> Checker::Record<Slowa>(const std::string&, const std::string&,
                                                             const std::string&);
template std::shared_ptr<const Sylaby> Checker::Record<Sylaby>(const std::string&, const std::string&,
                                                               const std::string&);
template std::shared_ptr<const Zdania> Checker::Record<Zdania>(const std::string&, const std::string&,
                                                               const std::string&);
template std::shared_ptr<const Zwroty> Checker::Record<Zwroty>(const std::string&, const std::string&,
                                                               const std::string&);

}  // namespace brumelka::content::check
