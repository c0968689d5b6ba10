#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace eng {

// The box a label's text is laid out in, in pixels.
struct TextBox {
    int width = 0, height = 0;
    int pixelSize = 0;     // the size the label asks for
    int minPixelSize = 0;  // the smallest it may shrink to before it is cut
};

// A label's text laid out in its box: wrapped at spaces (inside a word only when the word alone is wider than
// the box), shrunk step by step down to the box's minimum size, and at that size cut after the last line that
// fits, which then ends with an ellipsis. Only what can show is ever measured, so a text of any length costs
// about as much as a box full of it.
struct TextLayout {
    std::vector<std::string> lines;
    int pixelSize = 0;  // 0: nothing can show (no font, or a box lower than a line of the smallest size)
    bool cut = false;   // the text goes on past the last line
    int lineSkip = 0, lineHeight = 0;
    // The lines joined for drawing.
    std::string Joined() const;
};

// fontAt(px) is the label's font at a pixel size, or null.
TextLayout LayOutText(std::string_view text, const std::function<TTF_Font*(int)>& fontAt, const TextBox& box);

// The smallest size a label may shrink to: half its size, but not below 12 pixels unless it asks for less.
int ReadableMinimum(int pixelSize);

}  // namespace eng
