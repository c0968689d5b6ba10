// The word lists read line by line: the lines that count, the fields of a line, a word and a spoken text.
// Each throws WordListError naming the file and line of what it cannot read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "WordLists.h"

namespace gen::wordlists {

struct Line {
    int number;
    std::string text;  // trimmed
};

// The lines that are not empty or comments, trimmed; a comment that reads like a section header is refused.
std::vector<Line> SplitLines(std::string_view text, const std::string& file);
// The fields between "|", trimmed.
std::vector<std::string> SplitFields(std::string_view text);
// "key: value" with a lower-case key, or nothing when the line has no key of letters before a colon.
std::optional<std::pair<std::string, std::string>> KeyValue(std::string_view text);
bool HasControl(std::string_view text);
// "word | emoji-or-dash [| say: text]"
Word ParseWord(std::string_view text, int line, const std::string& file);
// "text [| say: text]" of a sentence or a phrase; `what` names it in a fault.
std::pair<std::string, std::string> ParseSpoken(std::string_view text, int line, const std::string& file,
                                                const std::string& what);

}  // namespace gen::wordlists
