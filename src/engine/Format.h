#pragma once
#include <string>

namespace eng {

// The decimal separator of the platform's number formatting: "." until ReadPlatformNumberFormat.
const std::string& DecimalSeparator();
// Reads the decimal separator of the platform's number formatting (on POSIX systems from LC_ALL, LC_NUMERIC
// or LANG) once, at start. The process's own locale stays "C", so that parsing numbers (scene files, options)
// and every other format keep the decimal point.
void ReadPlatformNumberFormat();
// For tests: the separator FormatF2 uses.
void SetDecimalSeparator(std::string separator);

// A 32-bit float with exactly two decimals ("f2") and the platform's decimal separator: 0 shows as 0.00
// where the separator is a point, 0,00 where it is a comma.
std::string FormatF2(float value);

}  // namespace eng
