/*
 * Draws an overview page for each phoneme that has a word list, as SVG turned into PNG by
 * rsvg-convert. RunSheet loads the lists and the therapist's own media, SheetPages makes one Page
 * per list, and each page becomes a task for RunTasks. A Page first gathers all uses of a picture
 * into cells, then draws the header, the grid of cells and the text sections below it. The
 * vertical position y is passed along by reference, so the sections must be drawn in the order
 * they appear.
 */
#include "GenSheet.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>

#include "GenJobs.h"
#include "GenText.h"
#include "WordListsSounds.h"

namespace gen {

namespace fs = std::filesystem;

namespace {

constexpr int kColumns = 8;
constexpr double kCellW = 290, kCellH = 350, kMargin = 40;
// 40 × 2 + 290 × 8 = 2400 wide; the height grows with the content.
constexpr double kWidth = kMargin * 2 + kCellW * kColumns;
constexpr const char* kInk = "#2F3350";
constexpr const char* kSoft = "#6B7087";

// One decimal is enough for the drawing and keeps the SVG short: 40 becomes "40.0".
std::string N(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// y is the baseline, not the top of the letters. Only text is escaped; fill and anchor go in as
// they are and must be valid attribute values.
std::string Text(double x, double y, double size, const std::string& text, const char* fill,
                 bool bold = false, const char* anchor = "middle") {
    return "<text x=\"" + N(x) + "\" y=\"" + N(y) + "\" font-family=\"Andika\" font-size=\"" + N(size) +
           "\" font-weight=\"" + (bold ? "bold" : "normal") + "\" text-anchor=\"" + anchor + "\" fill=\"" +
           fill + "\">" + XmlEscape(text) + "</text>\n";
}

// A picture with the word it stands for and every place it is used.
struct Cell {
    std::string picture;
    std::string word;
    // In the order first met, which is the order Draw goes through the games.
    std::vector<std::string> uses;
    std::vector<std::string> forms;  // other texts shown with it ("misia")
    int line = 0;
};

// Holds references to the list, fonts and own media, which must outlive it. Meant for one Draw
// call: cells_ is filled there and not cleared, so a second call would add the uses again.
class Page {
  public:
    Page(const WordList& list, const fs::path& pictures, const fs::path& twemoji, const Fonts& fonts,
         const OwnMedia& own, const fs::path& src)
        : list_(list), pictures_(pictures), twemoji_(twemoji), src_(src), fonts_(fonts), own_(own) {}

    // All words are gathered before anything is drawn, because the header shows the number of
    // cells and the grid's height depends on it. The first word to create a cell also sets the
    // spelling in its title, so the order of these loops matters.
    std::string Draw() {
        for (const Word& w : list_.memo) Use(w, "memo");
        for (const WordBoard& b : list_.slowa)
            for (const Word& w : b.words)
                Use(w, "słowa " + std::to_string(b.board) + " " + PlaceName(PlaceOfBoard(b.board)));
        // Phrases before sentences: a sentence starts with a capital that is not the word's.
        for (const PhraseBoard& b : list_.zwroty) {
            for (const Word& w : b.answers) Use(w, "zwroty " + std::to_string(b.board) + " odp.");
            for (const Word& w : b.decoys) Use(w, "zwroty " + std::to_string(b.board) + " zmyłka");
        }
        for (const SentenceBoard& b : list_.zdania)
            for (const Word& w : b.tiles) Use(w, "zdania " + std::to_string(b.board));
        const Palette& pal = PhonemePalette(list_.phoneme);
        double y = kMargin;
        std::string body;
        body +=
            "<rect x=\"0\" y=\"0\" width=\"" + N(kWidth) + "\" height=\"120\" fill=\"" + pal.main + "\"/>\n";
        body += Text(kMargin, 82, 56, std::string("Głoska ") + kPhonemeLetters[list_.phoneme], "#FFFFFF",
                     true, "start");
        body +=
            Text(kWidth - kMargin, 82, 30, list_.file + " · " + std::to_string(cells_.size()) + " obrazków",
                 "#FFFFFF", false, "end");
        y = 150;
        for (size_t i = 0; i < cells_.size(); ++i) {
            // Cells fill row by row: with i = 10 the column is 2 and the row 1, so x is 40 + 580 =
            // 620 and top is 150 + 350 = 500.
            const double x = kMargin + kCellW * static_cast<double>(i % kColumns);
            const double top = y + kCellH * static_cast<double>(i / kColumns);
            body += CellSvg(cells_[i], x, top, pal);
        }
        // Rounds up to whole rows: 17 cells give (17 + 7) / 8 = 3 rows, so the sections start from
        // 150 + 1050 + 30 = 1230.
        y += kCellH * static_cast<double>((cells_.size() + kColumns - 1) / kColumns) + 30;
        body += Section("Sylaby", y, pal);
        for (const SyllableBoard& b : list_.sylaby) {
            std::string row;
            for (const std::string& s : b.syllables) row += (row.empty() ? "" : "   ") + s;
            body += Line(std::to_string(b.board), row, y);
        }
        body += Section("Zdania", y, pal);
        // Each sentence with its card's scene: its tiles' pictures in their order, as the card shows them.
        for (const SentenceBoard& b : list_.zdania) {
            std::vector<Art> scene;
            for (const Word& w : b.tiles) scene.push_back(TileArt(w));
            body += Line(std::to_string(b.board), b.sentence + Parts(b.tiles), y, scene);
        }
        body += Section("Zwroty", y, pal);
        for (const PhraseBoard& b : list_.zwroty) {
            std::string decoys;
            for (const Word& w : b.decoys) decoys += (decoys.empty() ? "" : ", ") + w.text;
            body += Line(std::to_string(b.board), b.phrase + Parts(b.answers) + "   zmyłki: " + decoys, y);
        }
        // The height is known only once every section has moved y, so the svg element is put
        // around body last.
        const double height = y + kMargin;
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
               "width=\"" +
               N(kWidth) + "\" height=\"" + N(height) + "\" viewBox=\"0 0 " + N(kWidth) + " " + N(height) +
               "\">\n<rect width=\"100%\" height=\"100%\" fill=\"#FFFFFF\"/>\n" + body + "</svg>\n";
    }

  private:
    // Adds a word to the cell with the same picture and the same base form, or starts a new cell.
    // One picture used for two different words thus gets two cells, while inflected forms of one
    // word share a cell.
    void Use(const Word& w, const std::string& where) {
        const std::string base = w.base.empty() ? w.text : w.base;
        for (Cell& c : cells_)
            if (c.picture == w.emoji && SameWord(c.word, base)) {
                // Comparing with the last use is enough, as Draw finishes one place before the
                // next: a word found twice among the answers of board 3 adds "zwroty 3 odp." once.
                if (c.uses.empty() || c.uses.back() != where) c.uses.push_back(where);
                if (ToLower(w.text) != ToLower(c.word) &&
                    std::find(c.forms.begin(), c.forms.end(), w.text) == c.forms.end())
                    c.forms.push_back(w.text);
                return;
            }
        cells_.push_back({w.emoji, base, {where}, {}, w.line});
        // A word first met in an inflected form still gets its base as the title: text "misia"
        // with base "miś" makes a cell "miś" that lists "misia" below.
        if (ToLower(w.text) != ToLower(base)) cells_.back().forms.push_back(w.text);
    }

    // Draws one cell with its top left corner at x, y. The picture is chosen in a fixed order: her
    // photo, then her whole card under src, then the picture from the lists. Green marks at the
    // bottom tell which of her files were used.
    std::string CellSvg(const Cell& c, double x, double y, const Palette& pal) {
        std::string out = "<rect x=\"" + N(x + 6) + "\" y=\"" + N(y + 6) + "\" width=\"" + N(kCellW - 12) +
                          "\" height=\"" + N(kCellH - 12) + "\" rx=\"18\" fill=\"" + pal.light + "\"/>\n";
        Art art;
        std::vector<std::string> marks;
        const std::string card =
            "img/words/" + std::string(kPhonemeKeys[list_.phoneme]) + "/" + Slug(c.word) + ".png";
        std::error_code ec;
        if (const OwnPhoto* photo = own_.PhotoOf(c.picture)) {
            art = photo->art;
            marks.push_back("twoje zdjęcie");
        } else if (!src_.empty() && fs::is_regular_file(src_ / card, ec)) {
            // The game shows her whole card in place of the generated one, when it reads it.
            art.png = ReadFile(src_ / card);
            // PngSize also fills in the dimensions. If the file is no PNG, art is emptied, so the
            // cell shows the red text for a missing picture and the mark names the file at fault.
            if (PngSize(art.png, art.pngWidth, art.pngHeight))
                marks.push_back("karta " + card);
            else
                art = {}, marks.push_back("nie PNG: " + card);
        } else {
            art = PictureArt(c.picture, pictures_, twemoji_);
        }
        if (own_.RecordingOf(c.word)) marks.push_back("twoje nagranie");
        // Tells a word with no picture in the lists from one whose picture could not be found or
        // read.
        if (art.empty())
            out += Text(x + kCellW / 2, y + 110, 26,
                        c.picture.empty() ? "(bez obrazka)" : "(brak: " + c.picture + ")", "#BE1931", true);
        else if (!art.png.empty() &&
                 !art.photo)  // a whole card: the game draws it square, whatever its shape
            out += "<image x=\"" + N(x + (kCellW - 170) / 2) + "\" y=\"" + N(y + 18) +
                   "\" width=\"170\" height=\"170\" preserveAspectRatio=\"none\" "
                   "xlink:href=\"data:image/png;base64," +
                   Base64(art.png) + "\"/>\n";
        else
            out += PlaceArt(art, x + (kCellW - 170) / 2, y + 18, 170, 170);
        // The word is shrunk to the 266 units inside the cell, and never drawn larger than 34.
        double size = std::min(34.0, fonts_.bold.FitSize(c.word, kCellW - 24, 34));
        out += Text(x + kCellW / 2, y + 226, size, c.word, kInk, true);
        // The baseline of the next line of small text; it moves down only when there are forms to
        // show.
        double ty = y + 254;
        if (!c.forms.empty()) {
            std::string forms;
            for (const std::string& f : c.forms) forms += (forms.empty() ? "" : ", ") + f;
            out += Text(x + kCellW / 2, ty, std::min(20.0, fonts_.regular.FitSize(forms, kCellW - 24, 20)),
                        forms, kSoft);
            ty += 24;
        }
        // The uses, a few to a line.
        std::string line;
        std::vector<std::string> lines;
        for (const std::string& u : c.uses) {
            std::string next = line.empty() ? u : line + " · " + u;
            // A fitting size under 19 means the joined line would be too wide at 19, so the line
            // is closed and this use starts a new one. A single use that is too long stays whole
            // and is shrunk when drawn.
            if (!line.empty() && fonts_.regular.FitSize(next, kCellW - 24, 19) < 19) {
                lines.push_back(line);
                line = u;
            } else {
                line = next;
            }
        }
        if (!line.empty()) lines.push_back(line);
        // The uses stop above the marks, and lines past the end are left out. Without forms the
        // baselines are 254, 277, 300 and 323 below y: all four fit under the limit of 336, but
        // only three under 310 when there are marks.
        const double end = y + kCellH - (marks.empty() ? 14 : 40);
        for (size_t i = 0; i < lines.size() && ty < end; ++i, ty += 23)
            out += Text(x + kCellW / 2, ty, std::min(19.0, fonts_.regular.FitSize(lines[i], kCellW - 20, 19)),
                        lines[i], pal.dark);
        if (!marks.empty()) {
            std::string line;
            for (const std::string& m : marks) line += (line.empty() ? "" : " · ") + m;
            out += Text(x + kCellW / 2, y + kCellH - 22,
                        std::min(17.0, fonts_.bold.FitSize(line, kCellW - 20, 17)), line, "#2E8B3E", true);
        }
        return out;
    }

    // The still empty string tells the first word, which opens the bracket; with no words there is
    // no bracket at all. Two words give "   [a · b]".
    static std::string Parts(const std::vector<Word>& parts) {
        std::string out;
        for (const Word& w : parts) out += (out.empty() ? "   [" : " · ") + w.text;
        return out.empty() ? out : out + "]";
    }

    // Moves y down by 76 in all, so that the next Line starts under the title.
    static std::string Section(const std::string& title, double& y, const Palette& pal) {
        y += 20;
        std::string out = Text(kMargin, y + 34, 36, title, pal.dark, true, "start");
        y += 56;
        return out;
    }

    // What a tile of a sentence shows: her photo, a card of her own, or the emoji.
    Art TileArt(const Word& w) const {
        // The same order as in CellSvg, but the card is looked up by the tile's own text. A card
        // that is no PNG is passed over here and the list's picture is used.
        if (const OwnPhoto* photo = own_.PhotoOf(w.emoji)) return photo->art;
        const std::string card =
            "img/words/" + std::string(kPhonemeKeys[list_.phoneme]) + "/" + Slug(w.text) + ".png";
        std::error_code ec;
        if (!src_.empty() && fs::is_regular_file(src_ / card, ec)) {
            Art a;
            a.png = ReadFile(src_ / card);
            if (PngSize(a.png, a.pngWidth, a.pngHeight)) return a;
        }
        return PictureArt(w.emoji, pictures_, twemoji_);
    }

    // Draws one row and moves y past it: 38 for text alone, 46 with pictures. The board number
    // ends at x = 80 and the content starts at 100; five pictures take 5 × 46 and a gap of 10, so
    // the text then starts at 340.
    std::string Line(const std::string& board, const std::string& text, double& y,
                     const std::vector<Art>& pictures = {}) {
        constexpr double kPicture = 40, kGap = 6;
        std::string out = Text(kMargin + 40, y + 26, 26, board, kSoft, true, "end");
        double x = kMargin + 60;
        for (const Art& a : pictures) {
            out += PlaceArt(a, x, y - 3, kPicture, kPicture);
            x += kPicture + kGap;
        }
        if (!pictures.empty()) x += 10;
        // The text gets what is left of the width after the pictures, and shrinks to fit it rather
        // than wrap.
        out += Text(x, y + 26, std::min(26.0, fonts_.regular.FitSize(text, kWidth - x - 40, 26)), text, kInk,
                    false, "start");
        y += pictures.empty() ? 38 : 46;
        return out;
    }

    const WordList& list_;
    fs::path pictures_, twemoji_, src_;
    const Fonts& fonts_;
    const OwnMedia& own_;
    std::vector<Cell> cells_;
};

}  // namespace

// Finds the drawing for a picture, either a file from the lists' picture folder or an emoji from
// Twemoji. An empty Art means there is none, and callers must check for it. twemoji is taken by
// value so that an empty path can be replaced by the folder set in the build.
Art PictureArt(const std::string& picture, const fs::path& picturesDir, fs::path twemoji) {
    if (picture.empty()) return {};
    if (IsPictureFile(picture)) {
        std::error_code ec;
        if (!fs::is_regular_file(picturesDir / picture, ec)) return {};
        return Art{ReadFile(picturesDir / picture), {}, 0, 0};
    }
#ifdef BRUMELKA_TWEMOJI_DIR
    if (twemoji.empty()) twemoji = BRUMELKA_TWEMOJI_DIR;
#endif
    // An emoji can have several possible file names; the first that exists wins.
    for (const std::string& n : TwemojiNames(picture)) {
        std::error_code ec;
        if (fs::is_regular_file(twemoji / (n + ".svg"), ec))
            return Art{ReadFile(twemoji / (n + ".svg")), {}, 0, 0};
    }
    return {};
}

// The pages come in phoneme order, and a phoneme without a list gets none. Each Page lives only
// while it is drawn, so the result holds finished SVG text and no references to the arguments.
std::vector<SheetPage> SheetPages(const WordLists& lists, const fs::path& twemoji, const Fonts& fonts,
                                  const OwnMedia& own, const fs::path& src) {
    std::vector<SheetPage> pages;
    for (int p = 0; p < kPhonemeCount; ++p) {
        if (!lists.byPhoneme[p]) continue;
        pages.push_back(
            {kPhonemeKeys[p], Page(*lists.byPhoneme[p], lists.pictures, twemoji, fonts, own, src).Draw()});
    }
    return pages;
}

}  // namespace gen

// Returns 2 for wrong arguments, 1 when something failed or the content has faults, and 0
// otherwise.
int RunSheet(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<std::string> args(argv + 1, argv + argc);
    // The command's own name may come first or be left out.
    if (!args.empty() && args[0] == "sheet") args.erase(args.begin());
    fs::path fonts = "/usr/share/fonts/truetype/andika", twemoji;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option given last, with no value after it, is counted as a positional argument.
        if ((args[i] == "--twemoji" || args[i] == "--fonts") && i + 1 < args.size()) {
            (args[i] == "--twemoji" ? twemoji : fonts) = args[i + 1];
            ++i;
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) {
        std::cerr << "usage: brumelka-content sheet [--twemoji DIR] [--fonts DIR] SRC OUT\n"
                     "  draws OUT/<phoneme>.png: every picture of SRC/words with its word, game and board\n";
        return 2;
    }
    const fs::path src = positional[0], out = positional[1];
    std::vector<gen::RuleFinding> findings;
    const gen::WordLists lists = gen::LoadWordLists(src / "words", (src / "words").string(), findings);
    // Findings do not stop the run: the pages are drawn all the same, and the exit code reports
    // them at the end.
    for (const gen::RuleFinding& f : findings) std::cerr << "brumelka-content sheet: " << f.Message() << "\n";
    const gen::OwnMedia own = gen::LoadOwnMedia(src / "words" / gen::kOwnFolder, lists);
    for (const gen::OwnFinding& f : own.findings)
        std::cerr << "brumelka-content sheet: " << (f.warning ? "uwaga: " : "") << f.Message() << "\n";
    // Without --twemoji the folder next to SRC is tried. If it is not there the path stays empty,
    // and PictureArt uses the build's folder when one is set.
    if (twemoji.empty() && fs::is_directory(src.parent_path() / "node_modules/@twemoji/svg"))
        twemoji = fs::absolute(src).parent_path() / "node_modules/@twemoji/svg";
    try {
        const gen::Fonts f{gen::FontMetrics((fonts / "Andika-Regular.ttf").string()),
                           gen::FontMetrics((fonts / "Andika-Bold.ttf").string())};
        std::vector<gen::Task> tasks;
        for (const gen::SheetPage& page : gen::SheetPages(lists, twemoji, f, own, src)) {
            gen::Task t;
            t.out = page.name + ".png";
            t.what = "sheet of " + page.name;
            // The names must agree: sheet.svg is written for the command to read, and the
            // command's sheet.png is the result that becomes t.out.
            t.files = {{"sheet.svg", page.svg}};
            t.commands = {{"rsvg-convert", "-f", "png", "-o", "@/sheet.png", "@/sheet.svg"}};
            t.result = "sheet.png";
            tasks.push_back(std::move(t));
        }
        // Pointers are taken only after tasks is complete, because adding to the vector could move
        // its elements and leave them dangling.
        std::vector<const gen::Task*> queue;
        for (const gen::Task& t : tasks) queue.push_back(&t);
        fs::create_directories(out);
        const auto failures =
            gen::RunTasks(queue, out, out / ".brumelka-sheet-work", 0, true, [](const gen::Task&) {});
        std::error_code ec;
        // With ec a failed removal does not throw, so leftovers in the work folder do not turn
        // finished pages into an error.
        fs::remove_all(out / ".brumelka-sheet-work", ec);
        for (const auto& fail : failures) std::cerr << "brumelka-content sheet: " << fail.message << "\n";
        std::cout << "sheet: " << tasks.size() - failures.size() << " page(s) in " << out.string() << "\n";
        // The pages may all be written and the code still be 1, when the word lists or her own
        // files have something to correct.
        return failures.empty() && findings.empty() && own.Faults() == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "brumelka-content sheet: error: " << e.what() << "\n";
        return 1;
    }
}
