#pragma once
// The SVG pictures the generator rasterises. Every function returns a whole SVG document; every text put into
// one is XML-escaped here.
#include <string>
#include <string_view>
#include <vector>

#include "ContentRecords/Games.h"
#include "GenFont.h"

namespace gen {

// What a picture shows: an emoji's SVG, an authored PNG, or nothing.
struct Art {
    std::string svg;  // a Twemoji document (root <svg> with a viewBox)
    std::string png;  // raw PNG bytes of an authored picture
    int pngWidth = 0, pngHeight = 0;
    // The PNG is a photo (words/moje/) that stands where the emoji would, on the card; otherwise a PNG is a
    // whole card of its own.
    bool photo = false;
    bool empty() const { return svg.empty() && png.empty(); }
};

// The art fitted inside the box, centred, its shape kept; a photo with rounded corners.
std::string PlaceArt(const Art& art, double x, double y, double w, double h);

// Reads width and height from a PNG header; false when the data is no PNG.
bool PngSize(std::string_view png, int& width, int& height);

struct Fonts {
    FontMetrics regular;
    FontMetrics bold;
};

// Colours as "#rrggbb".
struct Palette {
    const char* main;
    const char* dark;
    const char* light;
};
const Palette& PhonemePalette(int phoneme);
Palette GamePalette(const brumelka::GameInfo& game);

// 512×512 word picture: the emoji large with the word below; without art, a text card.
std::string WordPicture(const Art& art, std::string_view word, const Fonts& fonts);
// 512×512 memory picture: the emoji alone; without art, a text card.
std::string MemoPicture(const Art& art, std::string_view word, const Fonts& fonts);
// The same picture, greyscale and lighter (a slot that shows where a piece goes). An authored picture is
// greyed at its own size.
std::string GreyPicture(const Art& art, std::string_view word, const Fonts& fonts);
// 512×512 syllable card in the phoneme's colour.
std::string SyllablePicture(std::string_view syllable, int phoneme, const Fonts& fonts);
// Wide card with a sentence or phrase, up to two lines.
std::string TextBanner(std::string_view text, int width, int height, const Fonts& fonts);
// Wide sentence card for a child who cannot read yet: the pictures of the sentence's words in its order
// (the order of its tiles), side by side over the sentence on one line. Without pictures, the TextBanner.
std::string SentenceCard(std::string_view text, const std::vector<Art>& scene, int width, int height,
                         const Fonts& fonts);
// 512×512 round badge with the phoneme's letters.
std::string PhonemeBadge(int phoneme, const Fonts& fonts);
// 700×710 board-menu card: the board's first picture and a label with the phoneme's place in the word.
std::string BoardMenuPicture(const Art& art, std::string_view fallbackWord, std::string_view label,
                             int phoneme, const Fonts& fonts);
// 700×700 picture of a game for the phoneme menu.
std::string GamePicture(const Art& art, const brumelka::GameInfo& game);
// 512×512 answer marks: the gold star (done) and a light grey outline star (not yet).
std::string AnswerDone(const Art& star);
std::string AnswerNotYet();

}  // namespace gen
