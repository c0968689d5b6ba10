#pragma once
// Text widths from a TrueType font's advance widths, so that generated cards fit their text before the
// rasteriser lays it out (kerning is ignored; a few per cent of slack covers it).
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace gen {

class FontMetrics {
  public:
    // Reads the font; when it cannot be read, widths are estimated at 0.55 em a character.
    explicit FontMetrics(const std::string& ttfPath);
    bool loaded() const { return unitsPerEm_ > 0; }
    // Width in pixels of UTF-8 text at the given font size.
    double Width(std::string_view text, double size) const;
    // Largest size, at most maxSize, at which text fits in width.
    double FitSize(std::string_view text, double width, double maxSize) const;

  private:
    int unitsPerEm_ = 0;
    std::map<char32_t, int> glyphOf_;
    std::vector<int> advance_;
};

// Splits text into at most maxLines lines at spaces, as evenly wide as possible.
std::vector<std::string> BalanceLines(const FontMetrics& font, std::string_view text, int maxLines);

}  // namespace gen
