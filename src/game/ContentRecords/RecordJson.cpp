/*
 * Turns the fields of a parsed JSON record into asset handles and numbers, and reports a bad field
 * as a ContentFault that names the file and the field. The list and single-value readers pass a
 * small loader for pictures or recordings to List or One, which check the JSON's shape before
 * calling it. Both get their value through Field, which makes a missing field look the same as a
 * null one. The record classes call ExpectKind before any other reader here.
 */
#include "RecordJson.h"

#include <cmath>
#include <limits>

namespace brumelka::record_json {

using nlohmann::json;

namespace {

// The field's value, or null when it is missing.
const json& Field(const json& j, const char* field) {
    // Static because the function returns a reference: a local null would be gone by the time the
    // caller looks at it.
    static const json none;
    auto it = j.find(field);
    return it == j.end() ? none : *it;
}

std::string Got(const json& value) {
    return std::string("got ") + value.type_name();
}

// Applies make to each element: a path string, or null for none.
template <class Handle, class Make>
std::vector<Handle> List(const json& j, const std::string& file, const char* field, Make make) {
    const json& value = Field(j, field);
    std::vector<Handle> out;
    // Missing and null both end here as an empty list, before the array check could reject them.
    if (value.is_null()) return out;
    if (!value.is_array()) throw eng::ContentFault(file, field, "expected a list of paths, " + Got(value));
    // Guarantees that Count can narrow the size to int and that an int index can reach each entry.
    if (value.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw eng::ContentFault(file, field, "too many entries");
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const json& item = value[i];
        if (item.is_null()) {
            // Null keeps its place in the list, so entry i of the result is still entry i of the
            // JSON array and parallel lists stay aligned.
            out.push_back(nullptr);
        } else if (item.is_string()) {
            out.push_back(make(item.get_ref<const std::string&>()));
        } else {
            // The fault names the element, not just the field: a number in third place of ikons is
            // reported at ikons[2].
            throw eng::ContentFault(file, std::string(field) + "[" + std::to_string(i) + "]",
                                    "expected a path or null, " + Got(item));
        }
    }
    return out;
}

template <class Handle, class Make>
Handle One(const json& j, const std::string& file, const char* field, Make make) {
    const json& value = Field(j, field);
    // The null test comes before the string test, so an absent field gives none while a number or
    // a list throws.
    if (value.is_null()) return nullptr;
    if (!value.is_string()) throw eng::ContentFault(file, field, "expected a path or null, " + Got(value));
    return make(value.get_ref<const std::string&>());
}

}  // namespace

void ExpectKind(const json& j, const std::string& file, std::string_view kind) {
    // Checked before the lookup, since find on anything but an object finds nothing: an array
    // would otherwise be reported as a missing kind.
    if (!j.is_object()) throw eng::ContentFault(file, "kind", "expected a record object, " + Got(j));
    const json& value = Field(j, "kind");
    // A record without a kind fails here too, with "got null", because Field supplies null for it.
    if (!value.is_string())
        throw eng::ContentFault(file, "kind", "expected \"" + std::string(kind) + "\", " + Got(value));
    if (value.get_ref<const std::string&>() != kind)
        throw eng::ContentFault(
            file, "kind", "expected \"" + std::string(kind) + "\", got \"" + value.get<std::string>() + "\"");
}

std::vector<eng::Sprite> Sprites(const json& j, const std::string& file, const char* field,
                                 eng::Assets& assets) {
    // The loader holds assets by reference, which is enough because List finishes calling it
    // before returning.
    return List<eng::Sprite>(j, file, field, [&](const std::string& path) { return assets.GetSprite(path); });
}

std::vector<eng::Clip> Clips(const json& j, const std::string& file, const char* field, eng::Assets& assets) {
    return List<eng::Clip>(j, file, field, [&](const std::string& path) { return assets.GetClip(path); });
}

eng::Sprite OneSprite(const json& j, const std::string& file, const char* field, eng::Assets& assets) {
    return One<eng::Sprite>(j, file, field, [&](const std::string& path) { return assets.GetSprite(path); });
}

eng::Clip OneClip(const json& j, const std::string& file, const char* field, eng::Assets& assets) {
    return One<eng::Clip>(j, file, field, [&](const std::string& path) { return assets.GetClip(path); });
}

float Number(const json& j, const std::string& file, const char* field) {
    const json& value = Field(j, field);
    // An absent number is 0 and not a fault, so a caller can't tell it from a written 0.
    if (value.is_null()) return 0.0f;
    if (!value.is_number()) throw eng::ContentFault(file, field, "expected a number, " + Got(value));
    const double number = value.get<double>();
    // Converting a double beyond float's range is undefined, so such a value is a fault.
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max())
        throw eng::ContentFault(file, field, "number out of range");
    // The checks above leave a finite value within float's range, so the cast can lose precision
    // but not overflow.
    return static_cast<float>(number);
}

int Count(std::size_t size) {
    // The cast keeps the value for lists made by List, which refuses more entries than an int can
    // count.
    return static_cast<int>(size);
}

void ThrowOutOfRange(const std::string& file, const char* field, int index, std::size_t count) {
    // Index 3 in a three-entry ikons is reported at ikons[3] with count 3.
    throw eng::ContentFault(file, std::string(field) + "[" + std::to_string(index) + "]",
                            "index out of range (count " + std::to_string(count) + ")");
}

}  // namespace brumelka::record_json
