/*
 * Loads a board's pieces, outlines, text picture and recording, and can say whether there are
 * enough of them to deal. Loading accepts lists of any length, so a short record still loads;
 * Shortfalls is the separate step that finds it out.
 */
#include "Zwroty.h"

#include "RecordJson.h"

namespace brumelka {

std::shared_ptr<const Zwroty> Zwroty::FromJson(const nlohmann::json& j, const std::string& file,
                                               eng::Assets& assets) {
    record_json::ExpectKind(j, file, "Zwroty");
    auto record = std::make_shared<Zwroty>();
    record->file_ = file;
    record->DragImage = record_json::Sprites(j, file, "DragImage", assets);
    record->DragImageGrey = record_json::Sprites(j, file, "DragImageGrey", assets);
    record->txtClip = record_json::OneClip(j, file, "txtClip", assets);
    record->imageTxt = record_json::OneSprite(j, file, "imageTxt", assets);
    return record;
}

eng::Sprite Zwroty::GetDragSprite(int index) const {
    // Pieces and outlines are checked each against their own list, since nothing here makes the
    // two lengths equal.
    return record_json::At(DragImage, file_, "DragImage", index);
}

eng::Sprite Zwroty::GetDragSpriteGrey(int index) const {
    return record_json::At(DragImageGrey, file_, "DragImageGrey", index);
}

int Zwroty::GetDragSpriteCount() const {
    // Null entries are counted, so indices 0 to count - 1 are all valid for GetDragSprite.
    return record_json::Count(DragImage.size());
}

int Zwroty::GetDragSpriteGreyCount() const {
    return record_json::Count(DragImageGrey.size());
}

std::vector<Zwroty::Shortfall> Zwroty::Shortfalls() const {
    auto pictures = [](int n) { return std::to_string(n) + (n == 1 ? " picture" : " pictures"); };
    std::vector<Shortfall> out;
    const int n = GetDragSpriteCount(), grey = GetDragSpriteGreyCount();
    // Both lists are tested independently, so one call can report two shortfalls: 3 pieces and 1
    // outline give "3 pictures, at least 4 needed" and "1 picture, at least 2 needed". An empty
    // result means both minimums are met.
    if (n < kDragPictures)
        out.push_back({"DragImage", pictures(n) + ", at least " + std::to_string(kDragPictures) +
                                        " needed (the two answers and two different decoys)"});
    if (grey < kGreyPictures)
        out.push_back(
            {"DragImageGrey", pictures(grey) + ", at least " + std::to_string(kGreyPictures) + " needed"});
    return out;
}

}  // namespace brumelka
