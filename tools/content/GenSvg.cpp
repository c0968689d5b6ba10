/*
 * Builds the game's pictures as SVG text held in strings. Each picture starts with Open, adds Defs
 * when it needs a shadow, paper or the grey filter, paints its card or tile, then art and text
 * over it, and closes the root tag itself. SVG paints in document order, so the order of the
 * joined strings is the stacking order. Text goes through FittedText, which picks a size and line
 * split and hands them to Lines; art goes through PlaceArt, which nests an SVG or embeds a PNG.
 * Colours come from the palette of a phoneme or of a game.
 */
#include "GenSvg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "GenText.h"
#include "WordLists.h"

namespace gen {

namespace {

constexpr const char* kInk = "#2F3350";  // text on white cards

// The index is the phoneme number, the same one that picks from kPhonemeLetters, so a new or moved
// row must be matched there and in the clamps to 12. Each row holds the main, dark and light
// colour.
constexpr std::array<Palette, 13> kPhonemePalettes = {{
    {"#FF7A6B", "#DC5748", "#FFE3DE"},  // Ś
    {"#F5679A", "#D0457A", "#FDDDE9"},  // Ź
    {"#B36AE2", "#9150C0", "#F0E1FA"},  // Ć
    {"#8E7CEB", "#6D5BCB", "#E7E2FC"},  // DŹ
    {"#4A9BEA", "#2F7DCB", "#DCEBFC"},  // S
    {"#2FB6D9", "#1B95B7", "#D5F2FA"},  // Z
    {"#26B8A8", "#16978A", "#D3F4F0"},  // C
    {"#4DBB6E", "#359A54", "#DBF4E2"},  // DZ
    {"#8CBF3F", "#6C9C26", "#ECF6DC"},  // SZ
    {"#F2B233", "#CC8C12", "#FDF0D4"},  // Ż
    {"#FF9244", "#DE722A", "#FFE7D6"},  // CZ
    {"#6C7BE0", "#505FC2", "#E3E6FA"},  // DŻ
    {"#D35FB7", "#B04495", "#F7DDF1"},  // R
}};

std::string N(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    std::string s = buf;
    if (s.size() > 2 && s.substr(s.size() - 2) == ".0") s.resize(s.size() - 2);
    return s;
}

// The root tag stays open, so the caller appends the closing one. The viewBox equals the size,
// which makes one unit one pixel, and the xlink namespace is needed by the href of PlaceArt's
// images.
std::string Open(int w, int h) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
           std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) +
           " " + std::to_string(h) + "\">\n";
}

// Shared definitions: the cards' soft shadow and paper, and the grey filter.
std::string Defs(int shadowBlur = 7, int shadowDy = 6) {
    // Card and the pictures refer to these ids by url(#...), and ids are shared with any SVG
    // nested in the same document. The shadow's region reaches 20% past the shape on each side,
    // else the blur would be cut off at the edge. The grey filter first removes colour, then maps
    // v to 0.42 v + 0.58, so black becomes a light 0.58 and white stays 1.
    return "<defs>\n"
           "<filter id=\"bm-shadow\" x=\"-20%\" y=\"-20%\" width=\"140%\" height=\"140%\">"
           "<feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"" +
           std::to_string(shadowBlur) + "\"/><feOffset dy=\"" + std::to_string(shadowDy) +
           "\" result=\"b\"/>"
           "<feFlood flood-color=\"#3B3355\" flood-opacity=\"0.22\"/><feComposite in2=\"b\" operator=\"in\"/>"
           "<feMerge><feMergeNode/><feMergeNode in=\"SourceGraphic\"/></feMerge></filter>\n"
           "<linearGradient id=\"bm-paper\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
           "<stop offset=\"0\" stop-color=\"#FFFFFF\"/><stop offset=\"1\" "
           "stop-color=\"#FBF8F3\"/></linearGradient>\n"
           "<filter id=\"bm-grey\" color-interpolation-filters=\"sRGB\"><feColorMatrix type=\"saturate\" "
           "values=\"0\"/><feComponentTransfer><feFuncR type=\"linear\" slope=\"0.42\" intercept=\"0.58\"/>"
           "<feFuncG type=\"linear\" slope=\"0.42\" intercept=\"0.58\"/><feFuncB type=\"linear\" "
           "slope=\"0.42\" "
           "intercept=\"0.58\"/></feComponentTransfer></filter>\n"
           "</defs>\n";
}

// The fill and the shadow are references, so Defs must be in the same document.
std::string Card(double x, double y, double w, double h, double r) {
    return "<rect x=\"" + N(x) + "\" y=\"" + N(y) + "\" width=\"" + N(w) + "\" height=\"" + N(h) +
           "\" rx=\"" + N(r) +
           "\" fill=\"url(#bm-paper)\" stroke=\"#EDE7DD\" stroke-width=\"3\" filter=\"url(#bm-shadow)\"/>\n";
}

// The 512 cards all share one geometry so that faces and backs of tiles line up.
std::string TileCard() {
    // The card spans 14 to 498 across and 10 to 494 down, so its middle is (256, 252), the point
    // that the art and text of the tiles are centred on.
    return Card(14, 10, 484, 484, 58);
}

// Centred lines of text; cy is the visual middle of the block.
std::string Lines(const std::vector<std::string>& lines, double cx, double cy, double size, bool bold,
                  const std::string& fill, const std::string& extra = "") {
    // SVG places text by its baseline, so 0.34 of the size moves the first line down from its
    // middle. Two lines of size 100 around 252 are 118 apart, with baselines at 252 - 59 + 34 =
    // 227 and 345. The text is escaped, but fill and extra go in as they are, and extra must begin
    // with a space.
    std::string out;
    double step = size * 1.18;
    double first = cy - step * (static_cast<double>(lines.size()) - 1) / 2 + size * 0.34;
    for (size_t i = 0; i < lines.size(); ++i) {
        out += "<text x=\"" + N(cx) + "\" y=\"" + N(first + step * static_cast<double>(i)) +
               "\" font-family=\"Andika\" font-size=\"" + N(size) + "\" font-weight=\"" +
               (bold ? "bold" : "normal") + "\" text-anchor=\"middle\" fill=\"" + fill + "\"" + extra + ">" +
               XmlEscape(lines[i]) + "</text>\n";
    }
    return out;
}

// Text as large as fits in a box, on one line or, when that gets much smaller, on two.
std::string FittedText(std::string_view text, const FontMetrics& font, double cx, double cy, double width,
                       double height, double maxSize, bool bold, const std::string& fill,
                       const std::string& extra = "") {
    // A line needs about 1.25 times its size in height, so a low box lowers the limit: the word
    // under a picture asks for 78 in a height of 96 and gets at most 76.8.
    maxSize = std::min(maxSize, height / 1.25);
    double one = font.FitSize(text, width, maxSize);
    std::vector<std::string> lines{std::string(text)};
    double size = one;
    // Text that reaches the limit on one line cannot gain from a second, so the split is tried
    // just for text the width has shrunk.
    if (one < maxSize) {
        std::vector<std::string> two = BalanceLines(font, text, 2);
        if (two.size() == 2) {
            // Two lines at a step of 1.18 take about 2.36 sizes, hence the division by 2.4. The
            // loop then lowers the size line by line, so both lines share one that fits the wider.
            double twoSize = std::min(maxSize, height / 2.4);
            for (const auto& l : two) twoSize = std::min(twoSize, font.FitSize(l, width, twoSize));
            // Two lines must win by more than 15%. With a two-line size of 40, a single line of 34
            // is split (39.1 is less than 40), while one of 35 stays whole (40.25 is more).
            if (twoSize > one * 1.15) lines = two, size = twoSize;
        }
    }
    // The 3% cut leaves a little air at the sides, and rounding down keeps the size within what
    // was measured.
    return Lines(lines, cx, cy, std::floor(size * 0.97), bold, fill, extra);
}

std::string TextCardBody(std::string_view word, const Fonts& fonts) {
    return FittedText(word, fonts.regular, 256, 252, 420, 400, 124, false, kInk);
}

std::string WordBody(const Art& art, std::string_view word, const Fonts& fonts) {
    // Without art the word takes the whole card. With it, the art fills 46 to 356 and the word's
    // box 372 to 468, so the two cannot overlap.
    if (art.empty()) return TextCardBody(word, fonts);
    return PlaceArt(art, 101, 46, 310, 310) +
           FittedText(word, fonts.regular, 256, 420, 430, 96, 78, false, kInk);
}

}  // namespace

// An SVG wins over a PNG when the art has both. Art with neither gives an empty string, so a
// caller can join the result without a check.
std::string PlaceArt(const Art& art, double x, double y, double w, double h) {
    if (!art.svg.empty()) {
        std::string s = art.svg;
        // An XML declaration or comment before the root would be misplaced inside another
        // document, so it is cut. The new position and size are then put right after "<svg", ahead
        // of the root's own attributes. The root therefore must not carry its own x, y, width or
        // height, as XML forbids repeated attributes, and it needs a viewBox to scale to the box.
        if (size_t prolog = s.find("<svg"); prolog != std::string::npos) s = s.substr(prolog);
        return "<svg x=\"" + N(x) + "\" y=\"" + N(y) + "\" width=\"" + N(w) + "\" height=\"" + N(h) +
               "\" preserveAspectRatio=\"xMidYMid meet\"" + s.substr(4) + "\n";
    }
    if (art.png.empty()) return "";
    const std::string href = "xlink:href=\"data:image/png;base64," + Base64(art.png) + "\"";
    // The fitted rectangle is worked out here because the rounded corners must follow the photo's
    // real edges, not the box's. A 400x300 photo in the 310 box at (101, 46) scales by 0.775 to
    // 310x232.5 and starts at y 84.75. A photo of unknown size falls through to the plain image
    // below, with square corners.
    if (art.photo && art.pngWidth > 0 && art.pngHeight > 0) {
        const double scale = std::min(w / art.pngWidth, h / art.pngHeight);
        const double pw = art.pngWidth * scale, ph = art.pngHeight * scale;
        const double px = x + (w - pw) / 2, py = y + (h - ph) / 2;
        // One photo a card, but a sheet holds many: the clip's id is its place.
        const std::string id = "bm-photo-" + N(px) + "-" + N(py);
        const std::string rect =
            "x=\"" + N(px) + "\" y=\"" + N(py) + "\" width=\"" + N(pw) + "\" height=\"" + N(ph) + "\"";
        // The clip and the image share one rectangle that already has the photo's proportions, so
        // the image may simply fill it.
        return "<clipPath id=\"" + id + "\"><rect " + rect + " rx=\"" + N(std::min(pw, ph) * 0.08) +
               "\"/></clipPath>\n<image " + rect + " preserveAspectRatio=\"none\" clip-path=\"url(#" + id +
               ")\" " + href + "/>\n";
    }
    return "<image x=\"" + N(x) + "\" y=\"" + N(y) + "\" width=\"" + N(w) + "\" height=\"" + N(h) +
           "\" preserveAspectRatio=\"xMidYMid meet\" " + href + "/>\n";
}

bool PngSize(std::string_view png, int& width, int& height) {
    // The width and height end at byte 24: 8 bytes of signature, 4 of length, 4 of "IHDR", then 4
    // for each. The length is tested first, so the later reads stay inside the data. On failure
    // width and height are left untouched.
    if (png.size() < 24 || png.substr(0, 8) != "\x89PNG\r\n\x1a\n" || png.substr(12, 4) != "IHDR")
        return false;
    // PNG numbers are big-endian: 00 00 02 00 gives 512. The cast to unsigned char keeps bytes
    // from 0x80 up from being sign-extended into the higher bits.
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(png[at + k]);
        return v;
    };
    uint32_t w = u32(16), h = u32(20);
    // The upper bound also guarantees that both values fit an int.
    if (w == 0 || h == 0 || w > 20000 || h > 20000) return false;
    width = static_cast<int>(w), height = static_cast<int>(h);
    return true;
}

// A number out of range takes the nearest end, so -1 gets the first palette and 20 the last. The
// reference is to a constant table and stays valid.
const Palette& PhonemePalette(int phoneme) {
    return kPhonemePalettes[static_cast<size_t>(std::clamp(phoneme, 0, 12))];
}
Palette GamePalette(const brumelka::GameInfo& game) {
    // The table's colours are literals, so they end as C strings do.
    return {game.colours.main.data(), game.colours.dark.data(), game.colours.light.data()};
}

std::string WordPicture(const Art& art, std::string_view word, const Fonts& fonts) {
    return Open(512, 512) + Defs() + TileCard() + WordBody(art, word, fonts) + "</svg>\n";
}

std::string MemoPicture(const Art& art, std::string_view word, const Fonts& fonts) {
    // The art is larger than on the word picture because no word stands under it; its middle is
    // the card's, (256, 252). Without art the face is the same as WordPicture's.
    std::string body = art.empty() ? TextCardBody(word, fonts) : PlaceArt(art, 71, 67, 370, 370);
    return Open(512, 512) + Defs() + TileCard() + body + "</svg>\n";
}

std::string GreyPicture(const Art& art, std::string_view word, const Fonts& fonts) {
    // A PNG that is not a photo fills a canvas of its own size, with no card or word added, or 512
    // a side where the size is unknown. Photos, SVG art and bare words get the card and word
    // inside the grey group, so those fade too.
    if (!art.png.empty() && !art.photo) {
        int w = art.pngWidth > 0 ? art.pngWidth : 512, h = art.pngHeight > 0 ? art.pngHeight : 512;
        return Open(w, h) + Defs() + "<g filter=\"url(#bm-grey)\">" + PlaceArt(art, 0, 0, w, h) +
               "</g>\n</svg>\n";
    }
    return Open(512, 512) + Defs() + "<g filter=\"url(#bm-grey)\">\n" + TileCard() +
           WordBody(art, word, fonts) + "</g>\n</svg>\n";
}

std::string SyllablePicture(std::string_view syllable, int phoneme, const Fonts& fonts) {
    // The syllable alone on the card, as large as it fits: the card sits on its answer's tray, so a band
    // at its foot read as an empty slot waiting for something.
    const Palette& p = PhonemePalette(phoneme);
    return Open(512, 512) + Defs() + TileCard() +
           FittedText(syllable, fonts.bold, 256, 252, 420, 380, 230, true, p.dark) + "</svg>\n";
}

std::string TextBanner(std::string_view text, int width, int height, const Fonts& fonts) {
    // The card starts at 0.7 of the margin, leaving 12.6 above and 23.4 below, where the shadow
    // falls. The text box is 220 narrower and 110 lower than the banner, so the banner must be
    // larger than that.
    double m = 18;
    return Open(width, height) + Defs(10, 8) +
           Card(m, m * 0.7, width - 2 * m, height - 2 * m, height * 0.16) +
           FittedText(text, fonts.regular, width / 2.0, height / 2.0 - 4, width - 220, height - 110,
                      height * 0.3, false, kInk) +
           "</svg>\n";
}

std::string SentenceCard(std::string_view text, const std::vector<Art>& scene, int width, int height,
                         const Fonts& fonts) {
    // Empty pictures are dropped before the layout, so they leave no gap in the row. The pointers
    // refer into scene, which outlives them.
    std::vector<const Art*> arts;
    for (const Art& a : scene)
        if (!a.empty()) arts.push_back(&a);
    if (arts.empty()) return TextBanner(text, width, height, fonts);
    const double m = 18, w = width, h = height;
    // Half the card's height for the pictures (about 65 px at 800x480, a picture a child names); the
    // sentence keeps one line as large as the phrases' cards have.
    const double size = h * 0.52, gap = size * 0.28, top = h * 0.075;
    // The strip's width follows from the height and the count alone, so the caller must give a
    // card wide enough. At a height of 400 a picture is 208 and a gap 58.24; three pictures take
    // 740.48, and on a width of 1000 they start at 129.76.
    const double n = static_cast<double>(arts.size());
    const double strip = n * size + (n - 1) * gap;
    const double left = (w - strip) / 2;
    // The game table must keep this key, since the pointer is used directly.
    const Palette p = GamePalette(*brumelka::FindGameByKey("zdania"));
    // A soft stage in the game's colour holds the pictures together as one scene.
    const double pad = size * 0.09, stageTop = top - pad * 0.6, stageHeight = size + pad * 1.2;
    // The stage goes into the body first so that the pictures lie on it.
    std::string body = "<rect x=\"" + N(left - pad) + "\" y=\"" + N(stageTop) + "\" width=\"" +
                       N(strip + 2 * pad) + "\" height=\"" + N(stageHeight) + "\" rx=\"" +
                       N(stageHeight * 0.22) + "\" fill=\"" + p.light + "\"/>\n";
    for (size_t i = 0; i < arts.size(); ++i)
        body += PlaceArt(*arts[i], left + static_cast<double>(i) * (size + gap), top, size, size);
    // The sentence under the pictures, as large as the rest of the card lets it be.
    const double textTop = stageTop + stageHeight + 6, textBottom = h - m - 10;
    // At a height of 400 the box runs from 255.2 to 372, about 116.8 high, so FittedText lowers
    // the limit from 96 to about 93.4.
    body += FittedText(text, fonts.regular, w / 2, (textTop + textBottom) / 2, w - 220, textBottom - textTop,
                       h * 0.24, false, kInk);
    return Open(width, height) + Defs(10, 8) + Card(m, m * 0.7, w - 2 * m, h - 2 * m, h * 0.16) + body +
           "</svg>\n";
}

std::string PhonemeBadge(int phoneme, const Fonts& fonts) {
    const Palette& p = PhonemePalette(phoneme);
    // The same clamp as in PhonemePalette keeps letters and colours of one phoneme together for a
    // number out of range.
    std::string letters = kPhonemeLetters[static_cast<size_t>(std::clamp(phoneme, 0, 12))];
    // The letters cast a soft darker copy of themselves a little lower.
    std::string shade =
        FittedText(letters, fonts.bold, 256, 262, 300, 260, 230, true, p.dark, " opacity=\"0.35\"");
    // The shade goes in before the white letters and so lies under them. Both are fitted to the
    // same box, which gives them the same size and split, with the shade 8 lower.
    return Open(512, 512) + Defs() +
           "<defs><radialGradient id=\"bm-badge\" cx=\"0.38\" cy=\"0.3\" r=\"0.8\">"
           "<stop offset=\"0\" stop-color=\"" +
           p.main + "\"/><stop offset=\"1\" stop-color=\"" + p.dark +
           "\"/></radialGradient></defs>\n"
           "<circle cx=\"256\" cy=\"250\" r=\"232\" fill=\"url(#bm-badge)\" filter=\"url(#bm-shadow)\"/>\n"
           "<circle cx=\"256\" cy=\"250\" r=\"200\" fill=\"none\" stroke=\"#FFFFFF\" stroke-opacity=\"0.35\" "
           "stroke-width=\"10\"/>\n"
           "<ellipse cx=\"186\" cy=\"132\" rx=\"70\" ry=\"36\" transform=\"rotate(-30 186 132)\" "
           "fill=\"#FFFFFF\" "
           "fill-opacity=\"0.22\"/>\n" +
           shade + FittedText(letters, fonts.bold, 256, 254, 300, 260, 230, true, "#FFFFFF") + "</svg>\n";
}

std::string BoardMenuPicture(const Art& art, std::string_view fallbackWord, std::string_view label,
                             int phoneme, const Fonts& fonts) {
    const Palette& p = PhonemePalette(phoneme);
    // Art and fallback word are both centred on x 350. The art ends at y 460 and the word's box at
    // 445, clear of the label's pill, which starts at 496.
    std::string body = art.empty()
                           ? FittedText(fallbackWord, fonts.regular, 350, 255, 540, 380, 160, false, kInk)
                           : PlaceArt(art, 145, 50, 410, 410);
    return Open(700, 710) + Defs(9, 7) + Card(18, 14, 664, 672, 70) + body +
           "<rect x=\"100\" y=\"496\" width=\"500\" height=\"150\" rx=\"75\" fill=\"" + p.main + "\"/>\n" +
           "<rect x=\"100\" y=\"496\" width=\"500\" height=\"150\" rx=\"75\" fill=\"none\" stroke=\"" +
           p.dark + "\" stroke-width=\"6\" stroke-opacity=\"0.5\"/>\n" +
           FittedText(label, fonts.bold, 350, 571, 430, 140, 112, true, "#FFFFFF") + "</svg>\n";
}

std::string GamePicture(const Art& art, const brumelka::GameInfo& game) {
    // Tile, circles and art share the middle (350, 346), so a change to one must be carried to the
    // others. Empty art leaves the tile with its circles.
    const Palette p = GamePalette(game);
    return Open(700, 700) + Defs(9, 7) +
           "<defs><linearGradient id=\"bm-game\" x1=\"0\" y1=\"0\" x2=\"0.4\" y2=\"1\"><stop offset=\"0\" "
           "stop-color=\"" +
           p.main + "\"/><stop offset=\"1\" stop-color=\"" + p.dark +
           "\"/></linearGradient></defs>\n"
           "<rect x=\"18\" y=\"14\" width=\"664\" height=\"664\" rx=\"90\" fill=\"url(#bm-game)\" "
           "filter=\"url(#bm-shadow)\"/>\n"
           "<circle cx=\"350\" cy=\"346\" r=\"250\" fill=\"#FFFFFF\" fill-opacity=\"0.22\"/>\n"
           "<circle cx=\"350\" cy=\"346\" r=\"196\" fill=\"#FFFFFF\" fill-opacity=\"0.3\"/>\n"
           "<circle cx=\"110\" cy=\"112\" r=\"22\" fill=\"#FFFFFF\" fill-opacity=\"0.35\"/>\n"
           "<circle cx=\"600\" cy=\"590\" r=\"16\" fill=\"#FFFFFF\" fill-opacity=\"0.35\"/>\n"
           "<circle cx=\"612\" cy=\"120\" r=\"10\" fill=\"#FFFFFF\" fill-opacity=\"0.35\"/>\n" +
           PlaceArt(art, 160, 156, 380, 380) + "</svg>\n";
}

std::string AnswerDone(const Art& star) {
    // The star stands free, without a card, centred on (256, 252) like the tiles' contents.
    return Open(512, 512) + Defs() + PlaceArt(star, 40, 36, 432, 432) + "</svg>\n";
}

std::string AnswerNotYet() {
    std::string d;
    for (int i = 0; i < 10; ++i) {
        // The ten corners are 36 degrees apart, alternating between the tips at 196 and the
        // notches at 88. The start at -90 degrees is the top, as y grows downwards: the first
        // point is "M256 72", the second "L307.7 196.8".
        double a = -M_PI / 2 + i * M_PI / 5;
        double r = i % 2 == 0 ? 196 : 88;
        // The centre is at 268 because a star reaches 196 up but about 159 down; the outline then
        // spans roughly 72 to 427, near the middle of the canvas.
        d += (i == 0 ? "M" : "L") + N(256 + r * std::cos(a)) + " " + N(268 + r * std::sin(a)) + " ";
    }
    d += "Z";
    // No Defs here, as the path uses no filter or gradient. The stroke adds 14 outside the
    // outline.
    return Open(512, 512) + "<path d=\"" + d +
           "\" fill=\"#FFFFFF\" stroke=\"#8A94A8\" stroke-width=\"28\" stroke-linejoin=\"round\"/>\n</svg>\n";
}

}  // namespace gen
