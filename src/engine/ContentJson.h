#pragma once
#include <cstddef>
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

}  // namespace eng
