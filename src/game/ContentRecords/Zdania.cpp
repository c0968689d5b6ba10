/*
 * Reads a board's fixed set of single fields into a record that is handed out as const once
 * complete.
 */
#include "Zdania.h"

#include "RecordJson.h"

namespace brumelka {

std::shared_ptr<const Zdania> Zdania::FromJson(const nlohmann::json& j, const std::string& file,
                                               eng::Assets& assets) {
    record_json::ExpectKind(j, file, "Zdania");
    auto record = std::make_shared<Zdania>();
    record->file_ = file;
    // Each picture is optional by itself: a missing or null field leaves that handle empty, while
    // a value of another type throws and abandons the record.
    record->image1 = record_json::OneSprite(j, file, "image1", assets);
    record->image2 = record_json::OneSprite(j, file, "image2", assets);
    record->image3 = record_json::OneSprite(j, file, "image3", assets);
    record->image4 = record_json::OneSprite(j, file, "image4", assets);
    record->imageTxt = record_json::OneSprite(j, file, "imageTxt", assets);
    record->txtClip = record_json::OneClip(j, file, "txtClip", assets);
    // A missing shift reads as 0, the same as the member's initial value; text such as "5" is a
    // fault and is not converted.
    record->xPozChange1 = record_json::Number(j, file, "xPozChange1");
    record->xPozChange2 = record_json::Number(j, file, "xPozChange2");
    record->xPozChange3 = record_json::Number(j, file, "xPozChange3");
    record->xPozChange4 = record_json::Number(j, file, "xPozChange4");
    return record;
}

}  // namespace brumelka
