#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "ContentRecords/Games.h"

namespace brumelka::content {

// The record of that kind with every field present and empty.
nlohmann::ordered_json EmptyRecord(const RecordKind& kind);

struct CreateResult {
    int status = 0;       // exit status: 0 written, 1 refused
    std::string message;  // what was done, or why not
};

// "Memo|Slowa|...": the kinds create knows, for its usage.
std::string RecordKindNames();

// Writes a new, empty record of kind (e.g. "Memo") into dir under its default name; never overwrites.
CreateResult CreateRecord(std::string_view kind, const std::filesystem::path& dir);

}  // namespace brumelka::content
