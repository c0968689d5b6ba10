/*
 * Fills two parallel lists from one record, pictures and recordings, and serves them by the same
 * index. Loading doesn't compare their lengths; the difference is dealt with on access.
 */
#include "Slowa.h"

#include "RecordJson.h"

namespace brumelka {

std::shared_ptr<const Slowa> Slowa::FromJson(const nlohmann::json& j, const std::string& file,
                                             eng::Assets& assets) {
    record_json::ExpectKind(j, file, "Slowa");
    auto record = std::make_shared<Slowa>();
    record->file_ = file;
    record->slowaImage = record_json::Sprites(j, file, "slowaImage", assets);
    record->audioClipsSlowa = record_json::Clips(j, file, "audioClipsSlowa", assets);
    return record;
}

int Slowa::GetSlowaCount() const {
    return record_json::Count(slowaImage.size());
}

eng::Sprite Slowa::GetSlowaSprite(int index) const {
    // An index outside the list throws here, unlike in GetClip.
    return record_json::At(slowaImage, file_, "slowaImage", index);
}

eng::Clip Slowa::GetClip(int index) const {
    // With three recordings, index 3 gives none, so a picture without a recording stays usable.
    return record_json::ClipAt(audioClipsSlowa, file_, "audioClipsSlowa", index);
}

int Slowa::GetClipsCount() const {
    return record_json::Count(audioClipsSlowa.size());
}

}  // namespace brumelka
