#include "TextLayout.h"

#include <SDL_ttf.h>

#include <algorithm>

namespace eng {

namespace {

constexpr std::string_view kEllipsis = "\u2026";
constexpr int kReadablePixels = 12;

// Bytes of the UTF-8 sequence that starts at i (a stray byte counts as one).
size_t CodepointLength(std::string_view s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    return std::min(n, s.size() - i);
}

// The start of the codepoint that holds byte i.
size_t CodepointStart(std::string_view s, size_t i) {
    while (i > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

int Width(TTF_Font* f, std::string_view s) {
    if (s.empty()) return 0;
    std::string z(s);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, z.c_str(), &w, &h) != 0) return 0;
    return w;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The longest prefix of s, in whole codepoints, no wider than w (possibly empty). Prefixes are measured
// whole, as they are drawn, and only up to about twice what fits: the cost follows the line, not the text.
size_t FittingPrefix(TTF_Font* f, std::string_view s, int w) {
    std::vector<size_t> ends;  // ends[k - 1]: the byte end of the first k codepoints
    for (size_t i = 0; i < s.size(); i += CodepointLength(s, i)) ends.push_back(i + CodepointLength(s, i));
    const size_t n = ends.size();
    auto fits = [&](size_t k) { return k == 0 || Width(f, s.substr(0, ends[k - 1])) <= w; };
    size_t good = 0, bad = n + 1;
    for (size_t k = 16;; k *= 2) {
        size_t at = std::min(k, n);
        if (!fits(at)) {
            bad = at;
            break;
        }
        good = at;
        if (at == n) return s.size();
    }
    while (bad - good > 1) {
        size_t mid = good + (bad - good) / 2;
        (fits(mid) ? good : bad) = mid;
    }
    return good == 0 ? 0 : ends[good - 1];
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// One line of the text from pos on, at most w wide; pos moves to the start of the next line. `tooWide`: not
// even the line's first codepoint fits (it is taken all the same, so that the layout goes on).
std::string NextLine(std::string_view text, size_t& pos, TTF_Font* f, int w, bool& tooWide) {
    size_t end = text.find('\n', pos);
    const bool hardBreak = end != std::string_view::npos;
    if (!hardBreak) end = text.size();
    std::string_view para = text.substr(pos, end - pos);
    // No line holds more codepoints than pixels: more of a paragraph is never measured.
    size_t cap = 4 * (static_cast<size_t>(std::max(w, 0)) + 2);
    std::string_view window = para.size() > cap ? para.substr(0, CodepointStart(para, cap)) : para;
    size_t fit = FittingPrefix(f, window, w);
    size_t take;
    if (fit == window.size()) {
        take = window.size();
    } else {
        // Break at the last space at or before the first codepoint that does not fit.
        size_t lead = 0;
        while (lead < window.size() && IsSpace(window[lead])) ++lead;
        size_t space = window.find_last_of(" \t", fit);
        if (space != std::string_view::npos && space > lead) {
            take = space;
        } else if (fit > 0) {
            take = fit;
        } else {
            tooWide = true;
            take = CodepointLength(window, 0);
        }
    }
    std::string line(TrimRight(window.substr(0, take)));
    pos += take;
    while (pos < end && IsSpace(text[pos])) ++pos;
    if (pos >= end && hardBreak) pos = end + 1;
    return line;
}

// The text at one size, line by line until the box is full.
TextLayout AtSize(std::string_view text, TTF_Font* f, int px, const TextBox& box, bool& fits) {
    TextLayout l;
    l.pixelSize = px;
    l.lineSkip = std::max(1, TTF_FontLineSkip(f));
    l.lineHeight = std::max(1, TTF_FontHeight(f));
    const size_t maxLines = l.lineHeight > box.height ? 0 : 1 + (box.height - l.lineHeight) / l.lineSkip;
    bool tooWide = false;
    size_t pos = 0;
    while (pos < text.size() && l.lines.size() < maxLines)
        l.lines.push_back(NextLine(text, pos, f, box.width, tooWide));
    l.cut = text.find_first_not_of(" \t\r\n", pos) != std::string_view::npos;
    fits = !l.cut && !tooWide;
    return l;
}

// The last line shortened until an ellipsis fits after it.
void EndWithEllipsis(TextLayout& l, TTF_Font* f, int w) {
    if (l.lines.empty()) return;
    std::string& last = l.lines.back();
    std::string with = last + std::string(kEllipsis);
    if (Width(f, with) <= w) {
        last = with;
        return;
    }
    int room = w - Width(f, kEllipsis);
    if (room < 0) {
        last.clear();
        return;
    }
    std::string_view keep = std::string_view(last).substr(0, FittingPrefix(f, last, room));
    // End at a word where that keeps most of the line.
    if (size_t space = keep.find_last_of(" \t"); space != std::string_view::npos && space > keep.size() / 2)
        keep = keep.substr(0, space);
    last = std::string(TrimRight(keep)) + std::string(kEllipsis);
}

}  // namespace

int ReadableMinimum(int pixelSize) {
    return std::min(pixelSize, std::max(pixelSize / 2, kReadablePixels));
}

std::string TextLayout::Joined() const {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

TextLayout LayOutText(std::string_view text, const std::function<TTF_Font*(int)>& fontAt,
                      const TextBox& box) {
    if (text.empty() || box.width <= 0 || box.height <= 0 || box.pixelSize <= 0) return {};
    // The sizes tried: the label's own, then a tenth less each step down to its minimum; below that only to
    // fit a single line into a box too low for it.
    // No line of a font larger than the box is high can fit: those sizes are never opened.
    const int minPx = std::clamp(box.minPixelSize, 1, box.pixelSize);
    std::vector<int> sizes{std::max(minPx, std::min(box.pixelSize, box.height))};
    while (sizes.back() > minPx) sizes.push_back(std::max(minPx, sizes.back() * 9 / 10));
    auto layout = [&](size_t i, bool& fits) -> TextLayout {
        fits = false;
        TTF_Font* f = fontAt(sizes[i]);
        if (!f) return {};
        return AtSize(text, f, sizes[i], box, fits);
    };
    bool fits = false;
    TextLayout first = layout(0, fits);
    if (fits || first.pixelSize == 0) return first;
    // The largest size that fits; fitting grows monotonically as the size falls.
    size_t lo = 0, hi = sizes.size();  // sizes[lo] does not fit; sizes[hi], when there, does
    TextLayout best;
    // A line higher than the box: a line's height follows the size, so the search starts at the largest size
    // whose line should go in, and most often that size and the one above it settle it. Each size tried
    // costs an opening of the font and its glyphs' first loading (about 0.4 ms on the start screen).
    if (first.lines.empty() && first.lineHeight > box.height && sizes.size() > 2) {
        const double perPixel = static_cast<double>(first.lineHeight) / sizes[0];
        size_t guess = 1;
        while (guess + 1 < sizes.size() && sizes[guess] * perPixel > box.height) ++guess;
        TextLayout l = layout(guess, fits);
        if (fits) {
            hi = guess;
            best = std::move(l);
            if (guess - 1 > lo) {
                TextLayout above = layout(guess - 1, fits);
                if (fits) {
                    hi = guess - 1;
                    best = std::move(above);
                } else {
                    lo = guess - 1;
                }
            }
        } else {
            lo = guess;
        }
    }
    while (hi - lo > 1) {
        size_t mid = lo + (hi - lo) / 2;
        TextLayout l = layout(mid, fits);
        if (fits) {
            hi = mid;
            best = std::move(l);
        } else {
            lo = mid;
        }
    }
    if (hi < sizes.size()) return best;
    // Nothing fits: cut at the smallest size, or at whatever size holds one line.
    for (int px = sizes.back(); px >= 4; px = px * 9 / 10) {
        TTF_Font* f = fontAt(px);
        if (!f) return {};
        TextLayout l = AtSize(text, f, px, box, fits);
        if (l.lines.empty() && l.lineHeight > box.height) continue;
        if (l.cut) EndWithEllipsis(l, f, box.width);
        return l;
    }
    return {};
}

}  // namespace eng
