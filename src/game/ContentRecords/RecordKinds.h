#pragma once
#include <array>
#include <span>
#include <string_view>

namespace brumelka {

// What a record field holds; the content tool walks records by these lists (a kind's row in Games.h names
// its list).
enum class FieldType {
    PictureList,    // array of picture paths
    RecordingList,  // array of recording paths or null
    Picture,        // picture path or null
    Recording,      // recording path or null
    Number,
};

struct RecordField {
    std::string_view name;
    FieldType type;
};

struct RecordKind {
    std::string_view name;         // the record's "kind"
    std::string_view defaultFile;  // file name of a new, empty record
    std::span<const RecordField> fields;
};

namespace record_fields {
inline constexpr RecordField memo[] = {{"ikons", FieldType::PictureList}};
inline constexpr RecordField slowa[] = {{"slowaImage", FieldType::PictureList},
                                        {"audioClipsSlowa", FieldType::RecordingList}};
inline constexpr RecordField sylaby[] = {{"sylabyImage", FieldType::PictureList},
                                         {"sylabyImageYesNo", FieldType::PictureList},
                                         {"audioClipsSylaby", FieldType::RecordingList}};
inline constexpr RecordField zdania[] = {
    {"image1", FieldType::Picture},     {"image2", FieldType::Picture},
    {"image3", FieldType::Picture},     {"image4", FieldType::Picture},
    {"imageTxt", FieldType::Picture},   {"txtClip", FieldType::Recording},
    {"xPozChange1", FieldType::Number}, {"xPozChange2", FieldType::Number},
    {"xPozChange3", FieldType::Number}, {"xPozChange4", FieldType::Number}};
inline constexpr RecordField zwroty[] = {{"DragImage", FieldType::PictureList},
                                         {"DragImageGrey", FieldType::PictureList},
                                         {"txtClip", FieldType::Recording},
                                         {"imageTxt", FieldType::Picture}};
}  // namespace record_fields

}  // namespace brumelka
