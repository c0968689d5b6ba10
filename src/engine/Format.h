#pragma once
#include <cstdio>
#include <string>

namespace eng {

// A 32-bit float with exactly two decimals ("f2"), with the decimal point: 0 shows as 0.00.
inline std::string FormatF2(float value) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(value));
    return buf;
}

// A 32-bit integer as plain decimal text.
inline std::string FormatInt(int value) {
    return std::to_string(value);
}

}  // namespace eng
