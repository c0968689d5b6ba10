/*
 * Loads three independent lists from one record and hands out their entries by index. A fault in
 * any field leaves FromJson by exception, so no partly filled record is returned.
 */
#include "Sylaby.h"

#include "RecordJson.h"

namespace brumelka {

std::shared_ptr<const Sylaby> Sylaby::FromJson(const nlohmann::json& j, const std::string& file,
                                               eng::Assets& assets) {
    record_json::ExpectKind(j, file, "Sylaby");
    auto record = std::make_shared<Sylaby>();
    record->file_ = file;
    record->sylabyImage = record_json::Sprites(j, file, "sylabyImage", assets);
    record->sylabyImageYesNo = record_json::Sprites(j, file, "sylabyImageYesNo", assets);
    // Null entries stay in the list, so a syllable without a recording doesn't shift the
    // recordings after it.
    record->audioClipsSylaby = record_json::Clips(j, file, "audioClipsSylaby", assets);
    return record;
}

int Sylaby::GetSylabyCount() const {
    return record_json::Count(sylabyImage.size());
}

eng::Sprite Sylaby::GetSylabaSprite(int index) const {
    return record_json::At(sylabyImage, file_, "sylabyImage", index);
}

eng::Sprite Sylaby::GetYesNoSprite(int index) const {
    // Checked against this list's own size, which may differ from GetSylabyCount; use
    // GetYesNoCount as the bound.
    return record_json::At(sylabyImageYesNo, file_, "sylabyImageYesNo", index);
}

int Sylaby::GetYesNoCount() const {
    return record_json::Count(sylabyImageYesNo.size());
}

eng::Clip Sylaby::GetClip(int index) const {
    // Past the end means no recording, while the two picture getters throw for the same index.
    return record_json::ClipAt(audioClipsSylaby, file_, "audioClipsSylaby", index);
}

int Sylaby::GetClipsCount() const {
    return record_json::Count(audioClipsSylaby.size());
}

}  // namespace brumelka
