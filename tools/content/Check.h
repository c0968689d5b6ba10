#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace brumelka::content {

struct CheckMessage {
    bool warning = false;
    std::string text;  // "file: field[index]: why"
};

struct CheckReport {
    std::vector<CheckMessage> messages;  // faults and warnings, in the order found, each once
    std::vector<std::string> counts;     // one line per phoneme
    std::vector<std::string> Faults() const;
    std::vector<std::string> Warnings() const;
};

// Checks the content folder root against the content requirements, and that every file it refers to exists
// and decodes. Starts SDL on its dummy drivers for the decoding. A source folder, one with words/, is
// checked by its word lists instead (CheckWordListFolder).
CheckReport CheckContent(const std::filesystem::path& root);

// The word lists of a source content folder against what a speech therapist asks of them (WordListsRules.h);
// each message starts with "words/<file>:<line>: ".
CheckReport CheckWordListFolder(const std::filesystem::path& root);

}  // namespace brumelka::content
