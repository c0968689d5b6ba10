/*
 * Reads just enough of a TrueType file to measure text: the glyph advances, the character-to-glyph
 * map and the units per em. The constructor does all the parsing and sets unitsPerEm_ last, so
 * loaded() is true only when every part was found; otherwise Width falls back to an estimate.
 * FitSize and BalanceLines measure through Width alone, so they work with or without a font.
 */
#include "GenFont.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "GenText.h"

namespace gen {

namespace {

// Bounds-checked big-endian reads: a broken font gives zeros, never a read outside the data.
struct Reader {
    const std::string& d;
    uint32_t U16(size_t at) const {
        if (at + 2 > d.size()) return 0;
        return static_cast<uint32_t>(static_cast<unsigned char>(d[at])) << 8 |
               static_cast<unsigned char>(d[at + 1]);
    }
    uint32_t U32(size_t at) const { return U16(at) << 16 | U16(at + 2); }
};

}  // namespace

FontMetrics::FontMetrics(const std::string& ttfPath) {
    std::ifstream in(ttfPath, std::ios::binary);
    std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Reader r{d};
    uint32_t numTables = r.U16(4);
    size_t head = 0, hhea = 0, hmtx = 0, cmap = 0;
    for (uint32_t i = 0; i < numTables; ++i) {
        // The table directory follows a 12-byte header and has 16 bytes per entry, with the tag
        // first and the offset at byte 8. Entry 2 therefore starts at 12 + 32 = 44.
        size_t rec = 12 + 16 * i;
        std::string tag = d.size() >= rec + 4 ? d.substr(rec, 4) : "";
        size_t offset = r.U32(rec + 8);
        if (tag == "head") head = offset;
        if (tag == "hhea") hhea = offset;
        if (tag == "hmtx") hmtx = offset;
        if (tag == "cmap") cmap = offset;
    }
    // 0 stands for not found, as no table can begin at the very start of the file. Returning here
    // leaves unitsPerEm_ at 0, which means not loaded.
    if (!head || !hhea || !hmtx || !cmap) return;

    uint32_t metrics = r.U16(hhea + 34);
    for (uint32_t i = 0; i < metrics; ++i) advance_.push_back(static_cast<int>(r.U16(hmtx + 4 * i)));

    // Prefer the full Unicode map (format 12), else the BMP one (format 4).
    size_t fmt12 = 0, fmt4 = 0;
    uint32_t subtables = r.U16(cmap + 2);
    for (uint32_t i = 0; i < subtables; ++i) {
        size_t rec = cmap + 4 + 8 * i;
        uint32_t platform = r.U16(rec), encoding = r.U16(rec + 2);
        size_t at = cmap + r.U32(rec + 4);
        uint32_t format = r.U16(at);
        // Platform 0 is Unicode; platform 3 is Windows, with encoding 1 for the BMP and 10 for
        // full Unicode.
        bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (unicode && format == 12) fmt12 = at;
        if (unicode && format == 4) fmt4 = at;
    }
    if (fmt12) {
        // The limits on the group count and on each group's length bound the work a damaged font
        // can cause.
        uint32_t groups = std::min<uint32_t>(r.U32(fmt12 + 12), 100000);
        for (uint32_t g = 0; g < groups; ++g) {
            size_t at = fmt12 + 16 + 12 * g;
            uint32_t first = r.U32(at), last = std::min<uint32_t>(r.U32(at + 4), first + 65536),
                     glyph = r.U32(at + 8);
            // Characters of a group map to consecutive glyphs: with first 65 and glyph 36,
            // character 67 gets glyph 38.
            for (uint32_t c = first; c <= last && c <= 0x10FFFF; ++c)
                glyphOf_[c] = static_cast<int>(glyph + c - first);
        }
    } else if (fmt4) {
        uint32_t segments = r.U16(fmt4 + 6) / 2;
        // Each array has one 2-byte item per segment; the extra 2 skips the padding between ends
        // and starts.
        size_t ends = fmt4 + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
               ranges = deltas + 2 * segments;
        for (uint32_t s = 0; s < segments; ++s) {
            uint32_t end = r.U16(ends + 2 * s), start = r.U16(starts + 2 * s);
            uint32_t delta = r.U16(deltas + 2 * s), range = r.U16(ranges + 2 * s);
            for (uint32_t c = start; c <= end && c != 0xFFFF; ++c) {
                uint32_t glyph;
                if (range == 0) {
                    // Arithmetic is modulo 65536, so a large delta acts as a negative one: 65 +
                    // 65507 = 65572, which gives glyph 36.
                    glyph = (c + delta) & 0xFFFF;
                } else {
                    // A non-zero range is a byte distance counted from its own place in the ranges
                    // array, hence the base ranges + 2 * s.
                    glyph = r.U16(ranges + 2 * s + range + 2 * (c - start));
                    if (glyph) glyph = (glyph + delta) & 0xFFFF;
                }
                if (glyph) glyphOf_[c] = static_cast<int>(glyph);
            }
        }
    }
    uint32_t upem = r.U16(head + 18);
    if (!advance_.empty() && !glyphOf_.empty() && upem > 0) unitsPerEm_ = static_cast<int>(upem);
}

double FontMetrics::Width(std::string_view text, double size) const {
    std::u32string s = DecodeUtf8(text);
    if (!loaded()) return 0.55 * size * static_cast<double>(s.size());
    double units = 0;
    for (char32_t c : s) {
        auto it = glyphOf_.find(c);
        size_t glyph = it == glyphOf_.end() ? 0 : static_cast<size_t>(it->second);
        // Glyphs past the metrics table share the last advance.
        units += advance_[std::min(glyph, advance_.size() - 1)];
    }
    return units * size / unitsPerEm_;
}

double FontMetrics::FitSize(std::string_view text, double width, double maxSize) const {
    double w = Width(text, maxSize);
    // Width is proportional to size, so one division is enough: 200 wide at size 40 with 150
    // allowed gives 30. Empty text has width 0 and keeps maxSize, which avoids dividing by 0.
    if (w <= width || w <= 0) return maxSize;
    return maxSize * width / w;
}

std::vector<std::string> BalanceLines(const FontMetrics& font, std::string_view text, int maxLines) {
    std::vector<std::string> words;
    for (size_t i = 0; i < text.size();) {
        size_t sp = text.find(' ', i);
        if (sp == std::string_view::npos) sp = text.size();
        if (sp > i) words.emplace_back(text.substr(i, sp - i));
        i = sp + 1;
    }
    if (words.empty()) return {std::string(text)};
    int lines = std::min<int>(maxLines, static_cast<int>(words.size()));
    // Greedy fill against a target width, widened until the words fit in the allowed lines.
    double total = font.Width(text, 100);
    // Starts from the average width per line. Each attempt widens the target by 3 %, and the first
    // one that needs no more than the allowed lines wins, which keeps the lines close in width.
    // maxLines must be at least 1, as total is divided by it.
    double target = total / lines;
    for (int attempt = 0; attempt < 200; ++attempt, target *= 1.03) {
        std::vector<std::string> out{words[0]};
        for (size_t i = 1; i < words.size(); ++i) {
            std::string candidate = out.back() + " " + words[i];
            if (font.Width(candidate, 100) <= target * 1.001)
                out.back() = candidate;
            else
                out.push_back(words[i]);
        }
        if (static_cast<int>(out.size()) <= lines) return out;
    }
    return {std::string(text)};
}

}  // namespace gen
