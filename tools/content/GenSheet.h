#pragma once
// The contact sheet: for each phoneme one page with every picture of its word list, the word under it, and
// where it is used (game and board), then its syllables, sentences and phrases. It lets the people who check
// the content see a whole pack at a glance.
#include <filesystem>
#include <string>
#include <vector>

#include "GenOwn.h"
#include "GenSvg.h"
#include "WordListsRules.h"

namespace gen {

struct SheetPage {
    std::string name;  // "dz" -> dz.png
    std::string svg;
};

// The picture of a word list entry: an emoji's Twemoji SVG or a picture of words/pictures; empty when none is
// found. twemoji empty: the repository's node_modules/@twemoji/svg.
Art PictureArt(const std::string& picture, const std::filesystem::path& picturesDir,
               std::filesystem::path twemoji);

// A cell shows what the game will: her photo (own) where she has one, else a card of src's own
// (img/words/<key>/<word>.png) where there is one, else the emoji; her recordings are marked.
std::vector<SheetPage> SheetPages(const WordLists& lists, const std::filesystem::path& twemoji,
                                  const Fonts& fonts, const OwnMedia& own = OwnMedia(),
                                  const std::filesystem::path& src = {});

}  // namespace gen

// `brumelka-content sheet SRC OUT`: writes OUT/<phoneme key>.png from the word lists of SRC and her files in
// SRC/words/moje/.
int RunSheet(int argc, char** argv);
