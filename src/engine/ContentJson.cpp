#include "ContentJson.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "ContentPath.h"
#include "Fault.h"
#include "Utf8.h"

namespace eng {

namespace {

using nlohmann::json;

// nlohmann's DOM builder, with the depth counted as the parser goes: a file nested too deep is refused at the
// first level too many, before any walk over it could recurse that far.
class DepthLimitedSax {
  public:
    explicit DepthLimitedSax(json& root) : dom_(root, false) {}
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) { return dom_.number_float(v, s); }
    bool string(string_t& v) { return dom_.string(v); }
    bool binary(binary_t& v) { return dom_.binary(v); }
    bool key(string_t& v) {
        // A key twice in one object: the parser would keep the last and drop the first without a word.
        if (!keys_.back().insert(v).second) {
            duplicate_ = v;
            return false;
        }
        return dom_.key(v);
    }
    bool start_object(std::size_t n) {
        keys_.emplace_back();
        return Deeper() && dom_.start_object(n);
    }
    bool end_object() {
        --depth_;
        keys_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return Deeper() && dom_.start_array(n); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        position_ = position;
        error_ = e.what();
        return false;
    }

    std::size_t position_ = 0;
    std::string error_;
    bool tooDeep_ = false;
    std::optional<std::string> duplicate_;

  private:
    bool Deeper() {
        if (++depth_ <= kMaxJsonDepth) return true;
        tooDeep_ = true;
        return false;
    }
    nlohmann::detail::json_sax_dom_parser<json> dom_;
    int depth_ = 0;
    std::vector<std::set<std::string>> keys_;  // of each object open
};

// "at line 3, column 5" of the byte at position (counted from 1, as nlohmann does).
std::string Where(std::string_view text, std::size_t position) {
    std::size_t line = 1, column = 0;
    for (std::size_t i = 0; i < position && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    return "at line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The offset of the first bracket nested deeper than kMaxJsonDepth (outside strings), for the fault.
std::size_t TooDeepAt(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i + 1;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return 0;
}

}  // namespace

json ParseContentJson(std::string_view text, const std::string& file) {
    std::string why;
    auto j = TryParseContentJson(text, why);
    if (!j) throw ContentFault(file, "", why);
    return std::move(*j);
}

std::optional<json> TryParseContentJson(std::string_view text, std::string& why) {
    if (text.size() > kMaxJsonBytes) {
        why = "more than " + std::to_string(kMaxJsonBytes) + " bytes";
        return std::nullopt;
    }
    json root;
    DepthLimitedSax sax(root);
    if (json::sax_parse(text, &sax, json::input_format_t::json, true)) return root;
    if (sax.tooDeep_) {
        why = "nested more than " + std::to_string(kMaxJsonDepth) + " deep (" + Where(text, TooDeepAt(text)) +
              ")";
        return std::nullopt;
    }
    if (sax.duplicate_) {
        std::string key = *sax.duplicate_;
        if (key.size() > 40) key = key.substr(0, 40) + "...";
        why = "the key \"" + ValidUtf8(key) + "\" appears twice in one object";
        return std::nullopt;
    }
    // nlohmann's own words without its code: "at line 2, column 16: syntax error ...", and for a number
    // beyond the range of a double "number overflow parsing '1e400'", placed by us.
    std::string what = sax.error_;
    if (auto bracket = what.find("] ");
        what.rfind("[json.exception.", 0) == 0 && bracket != std::string::npos)
        what.erase(0, bracket + 2);
    if (what.rfind("parse error ", 0) == 0) what.erase(0, 12);
    if (what.rfind("at line ", 0) != 0) what = Where(text, sax.position_) + ": " + what;
    why = "malformed JSON " + ValidUtf8(what);
    return std::nullopt;
}

std::optional<double> NumberIn(const json& j, double lo, double hi) {
    if (!j.is_number()) return std::nullopt;
    const double v = j.get<double>();
    if (!(v >= lo && v <= hi)) return std::nullopt;  // NaN fails too
    return v;
}

std::optional<int> IntegerIn(const json& j, int lo, int hi) {
    if (j.is_number_integer()) {
        // Compared as the 64-bit integers they are: no double rounding at the edges.
        if (j.is_number_unsigned()) {
            const auto v = j.get<json::number_unsigned_t>();
            if (hi < 0 || v > static_cast<json::number_unsigned_t>(hi) ||
                (lo > 0 && v < static_cast<unsigned>(lo)))
                return std::nullopt;
            return static_cast<int>(v);
        }
        const auto v = j.get<json::number_integer_t>();
        if (v < lo || v > hi) return std::nullopt;
        return static_cast<int>(v);
    }
    // A fraction is no whole number: 3.5 rounded would quietly pick another scene.
    auto v = NumberIn(j, lo, hi);
    if (!v || *v != std::trunc(*v)) return std::nullopt;
    return static_cast<int>(*v);
}

std::string NeedNumber(double lo, double hi, const json& got) {
    char range[96];
    std::snprintf(range, sizeof range, "a number from %g to %g is needed", lo, hi);
    return std::string(range) + ", " + Got(got);
}

std::string Got(const json& value) {
    if (value.is_object()) return "got an object";
    if (value.is_string() && value.get_ref<const std::string&>().size() > 40)
        return "got a text of " + std::to_string(value.get_ref<const std::string&>().size()) + " bytes";
    // Numbers, short texts and short lists as written ("got [-3640,1400]"); long lists cut.
    std::string s = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (s.size() > 40) s = s.substr(0, 40) + "...";
    return "got " + ValidUtf8(s);
}

std::string ListSource::At(std::size_t i) const {
    return field + "[" + std::to_string(i) + "]";
}

ListSource ReadListSource(const json& value, const std::string& file, const std::string& field,
                          const std::function<json(const std::string&)>& read) {
    static const std::string kNeeded = "a list, or the path of a JSON file that holds one, is needed";
    if (value.is_array()) return {value, file, field};
    if (value.is_null()) throw ContentFault(file, field, "not set");
    if (!value.is_string()) throw ContentFault(file, field, kNeeded + ", " + Got(value));
    const std::string& path = value.get_ref<const std::string&>();
    if (auto problem = ContentPathProblem(path))
        throw ContentFault(file, field, "\"" + ValidUtf8(path.substr(0, 200)) + "\": " + *problem);
    ListSource list{json(), path, ""};
    try {
        list.entries = read(path);
    } catch (const ContentFault& f) {
        // The file naming the list is at fault where it names one it cannot have.
        if (f.file() == file) throw;
        throw ContentFault(file, field, kNeeded + "; " + f.what());
    }
    // Several fields may name one list file: what is wrong inside it is said once, of the file.
    if (!list.entries.is_array()) throw ContentFault(path, "", "a list is needed, " + Got(list.entries));
    return list;
}

}  // namespace eng
