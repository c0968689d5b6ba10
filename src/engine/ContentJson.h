#pragma once
#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// What a content file may hold. Each limit is far above what the game's own content needs and far below what
// would exhaust a tablet: deeper nesting would overflow the stack of the walks over a scene, longer labels
// would stall a frame, larger files would fill memory.
constexpr int kMaxJsonDepth = 64;                 // arrays and objects inside one another
constexpr std::size_t kMaxJsonBytes = 16u << 20;  // one file
constexpr std::size_t kMaxTextBytes = 4096;       // one text in a scene (a label, a name, a field)
constexpr double kMaxCoordinate = 1e6;            // positions, sizes and spacings, in canvas units
constexpr double kMaxScale = 1e4;

// Parses a content file's text. Throws ContentFault(file, "", why) for malformed JSON, numbers beyond the
// range of a double and nesting deeper than kMaxJsonDepth, naming the line and column; the text of the fault
// is valid UTF-8 whatever the file holds.
nlohmann::json ParseContentJson(std::string_view text, const std::string& file);
// The same, with the fault's reason (without the file) in `why` instead of thrown.
std::optional<nlohmann::json> TryParseContentJson(std::string_view text, std::string& why);

// j as a number from lo to hi, or nullopt when it is not a number or lies outside.
std::optional<double> NumberIn(const nlohmann::json& j, double lo, double hi);
// j as a whole number from lo to hi (3.0 is one, 3.5 is not), or nullopt when it is not a whole number or
// lies outside. The range is checked before anything becomes an integer. The game's integer reader, which the
// content check shares.
std::optional<int> IntegerIn(const nlohmann::json& j, int lo, int hi);
// "a number from LO to HI is needed, got ..." for faults.
std::string NeedNumber(double lo, double hi, const nlohmann::json& got);
// "got a string", "got 1e+300": what a fault says of a value it refuses (short, valid UTF-8).
std::string Got(const nlohmann::json& value);

// A list field: a JSON array written in place, or the path of a content file that holds one (a pack list).
// The game's scene reading and the content check both take it from here, so that they refuse the same
// values in the same words.
struct ListSource {
    nlohmann::json entries;  // the array
    std::string file;        // where it is written: the field's own file, or the list file
    std::string field;       // its field in `file`; "" in a list file, which holds the array whole
    // Where entry i is written: "field[i]".
    std::string At(std::size_t i) const;
};
// `value` is field `field` of `file`; `read` reads a list file (throwing ContentFault). Throws
// ContentFault(file, field, why) for an unset value, one that is neither a list nor a text, an unsafe path
// and a list file that cannot be read, and ContentFault(list file, "", why) for one that holds no list.
ListSource ReadListSource(const nlohmann::json& value, const std::string& file, const std::string& field,
                          const std::function<nlohmann::json(const std::string&)>& read);

}  // namespace eng
