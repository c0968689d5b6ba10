#include "Format.h"
#include "Platform.h"

#include <charconv>
#include <cstdio>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#include <locale.h>
#endif

namespace eng {

namespace {
std::string& Separator() {
    static std::string s = ".";
    return s;
}
}  // namespace

const std::string& DecimalSeparator() {
    return Separator();
}

void SetDecimalSeparator(std::string separator) {
    Separator() = separator.empty() ? "." : std::move(separator);
}

void ReadPlatformNumberFormat() {
    std::string found = ".";
#if defined(__unix__) || defined(__APPLE__)
    // A locale object of its own, for this thread and only for this look-up: setlocale would change how the
    // whole process reads and writes numbers.
    if (locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0))) {
        locale_t previous = uselocale(numeric);
        if (const char* radix = localeconv()->decimal_point; radix && *radix) found = radix;
        uselocale(previous);
        freelocale(numeric);
    }
#endif
#if defined(__EMSCRIPTEN__)
    // The browser's C library knows one locale; the page's language is the user's.
    found = platform::BrowserDecimalSeparator();
#endif
    SetDecimalSeparator(found);
}

std::string FormatF2(float value) {
    // to_chars never looks at a locale: the digits always come with a point, swapped for the separator here.
    char buf[64];
#if defined(__cpp_lib_to_chars)
    auto [end, error] =
        std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed, 2);
    if (error != std::errc()) return "0" + DecimalSeparator() + "00";
    std::string out(buf, end);
#else
    // A library without floating-point to_chars (libc++ 14): the program's own locale is always "C".
    int n = std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(value));
    if (n <= 0 || n >= static_cast<int>(sizeof buf)) return "0" + DecimalSeparator() + "00";
    std::string out(buf, static_cast<size_t>(n));
#endif
    if (size_t dot = out.find('.'); dot != std::string::npos && DecimalSeparator() != ".")
        out.replace(dot, 1, DecimalSeparator());
    return out;
}

}  // namespace eng
