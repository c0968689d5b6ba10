// The values of a scene's object descriptions, read with their types and ranges checked.
#include <cstdio>

#include "ContentJson.h"
#include "ContentPath.h"
#include "SceneBuild.h"
#include "Utf8.h"

namespace eng::loading {

// The place is the reader's own with the key added: a reader for "Menu/Play.image" reports a bad
// slice as "Menu/Play.image.slice".
void Values::Fault(const char* key, const std::string& why) const {
    b_.world.ReportFault(b_.file, where_ + "." + key, why);
}

// Only a json true or false is taken; 0, 1 or "true" is a fault.
bool Values::Bool(const char* key, bool def) const {
    const json* v = Find(key);
    if (!v) return def;
    if (v->is_boolean()) return v->get<bool>();
    Fault(key, "true or false is needed, " + Got(*v));
    return def;
}
// The range is checked in double, before narrowing to float. It applies to the scene's value only:
// def is returned unchecked, so a caller may use a default outside the range.
float Values::Number(const char* key, float def, double lo, double hi) const {
    const json* v = Find(key);
    if (!v) return def;
    if (auto n = NumberIn(*v, lo, hi)) return static_cast<float>(*n);
    Fault(key, NeedNumber(lo, hi, *v));
    return def;
}
// Like Number, but a value such as 2.5 is not a whole number and leaves def in place; it is not
// rounded.
int Values::Integer(const char* key, int def, int lo, int hi) const {
    const json* v = Find(key);
    if (!v) return def;
    if (auto n = IntegerIn(*v, lo, hi)) return *n;
    Fault(key, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + " is needed, " +
                   Got(*v));
    return def;
}
std::string Values::Text(const char* key, const std::string& def) const {
    const json* v = Find(key);
    if (!v) return def;
    if (!v->is_string()) {
        Fault(key, "a text is needed, " + Got(*v));
        return def;
    }
    const std::string& s = v->get_ref<const std::string&>();
    // Counted in bytes, so letters outside ASCII take more than one each. A longer text is refused
    // whole and not cut.
    if (s.size() > kMaxTextBytes) {
        Fault(key, "a text of " + std::to_string(s.size()) + " bytes, more than the " +
                       std::to_string(kMaxTextBytes) + " a text may have");
        return def;
    }
    return s;
}
// A missing value comes back from Text as the first word, which then matches without a fault; so
// does one of the wrong type, which Text has already reported, so it is not reported twice. The
// list of words must not be empty. Words are compared exactly, including upper and lower case.
std::string Values::Choice(const char* key, std::initializer_list<const char*> words) const {
    std::string got = Text(key, *words.begin());
    for (const char* w : words)
        if (got == w) return got;
    std::string list;
    for (const char* w : words) list += std::string(list.empty() ? "" : " or ") + "\"" + w + "\"";
    Fault(key, list + " is needed, got \"" + ValidUtf8(got.substr(0, 80)) + "\"");
    return *words.begin();
}
// Returns "" both for no path and for a refused one, so a caller tests for empty only; the refusal
// is already reported.
std::string Values::Path(const char* key) const {
    std::string p = Text(key, "");
    if (p.empty()) return p;
    if (auto problem = ContentPathProblem(p)) {
        Fault(key, "\"" + ValidUtf8(p.substr(0, 200)) + "\": " + *problem);
        return "";
    }
    return p;
}
// Fills a copy of def and returns it only when every number is good: [5, "x"] gives def whole, not
// 5 with the old y. With two numbers z stays as in def.
Vec3 Values::Vector(const char* key, Vec3 def, double lo, double hi) const {
    const json* v = Find(key);
    if (!v) return def;
    // The size limit also keeps the index below within the three parts.
    bool ok = v->is_array() && v->size() >= 2 && v->size() <= 3;
    Vec3 out = def;
    float* parts[3] = {&out.x, &out.y, &out.z};
    for (size_t i = 0; ok && i < v->size(); ++i) {
        auto n = NumberIn((*v)[i], lo, hi);
        if (n)
            *parts[i] = static_cast<float>(*n);
        else
            ok = false;
    }
    if (ok) return out;
    char range[96];
    std::snprintf(range, sizeof range, "two or three numbers from %g to %g are needed", lo, hi);
    Fault(key, std::string(range) + ", " + Got(*v));
    return def;
}
Color Values::Colour(const char* key, Color def) const {
    const json* v = Find(key);
    if (!v) return def;
    bool ok = v->is_array() && v->size() >= 3 && v->size() <= 4;
    // Alpha starts at 255, so [255, 0, 0] is fully opaque red; a missing fourth number is not
    // taken from def.
    unsigned char c[4] = {0, 0, 0, 255};
    for (size_t i = 0; ok && i < v->size(); ++i) {
        auto n = IntegerIn((*v)[i], 0, 255);
        if (n)
            c[i] = static_cast<unsigned char>(*n);
        else
            ok = false;
    }
    if (ok) return Color{c[0], c[1], c[2], c[3]};
    Fault(key, "three or four whole numbers from 0 to 255 are needed, " + Got(*v));
    return def;
}
// Null means that the part is absent or was refused, and the caller skips it either way: with
// "image": [] the fault is reported and no Image is added. The pointer leads into the description
// and lives only as long as it does.
const json* Values::Part(const char* key) const {
    const json* v = Find(key);
    if (v && !v->is_object()) {
        Fault(key, "an object is needed, " + Got(*v));
        return nullptr;
    }
    return v;
}

}  // namespace eng::loading
