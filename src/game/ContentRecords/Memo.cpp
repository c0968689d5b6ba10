/*
 * Builds a record from JSON once and then serves pictures by index; loading also works out which
 * entries are different pictures, so later calls read a ready list.
 */
#include "Memo.h"

#include "RecordJson.h"

#include <set>

namespace brumelka {

std::shared_ptr<const Memo> Memo::FromJson(const nlohmann::json& j, const std::string& file,
                                           eng::Assets& assets) {
    record_json::ExpectKind(j, file, "Memo");
    auto record = std::make_shared<Memo>();
    record->file_ = file;
    record->ikons = record_json::Sprites(j, file, "ikons", assets);
    // Sprites are shared by path, so one picture listed twice is one handle.
    std::set<const eng::SpriteAsset*> seen;
    // Null entries are skipped and the first index of a repeated handle wins: pictures A, null, A,
    // B leave indices 0 and 3.
    for (size_t i = 0; i < record->ikons.size(); ++i)
        if (record->ikons[i] && seen.insert(record->ikons[i].get()).second)
            record->distinct_.push_back(static_cast<int>(i));
    return record;
}

eng::Sprite Memo::GetIkon(int index) const {
    return record_json::At(ikons, file_, "ikons", index);
}

int Memo::GetIkonsCount() const {
    return record_json::Count(ikons.size());
}

}  // namespace brumelka
