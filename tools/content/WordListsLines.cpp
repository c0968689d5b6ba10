/*
 * Breaks the word-list files into lines, fields and words for the section parsers. SplitLines runs
 * first and hands on only trimmed, non-empty lines of valid UTF-8 with their original numbers.
 * ParseWord and ParseSpoken then cut a line or a key's value at "|" with SplitFields and recognise
 * "say:" and the like with KeyValue. Any fault is thrown as a WordListError carrying the line
 * number the caller passed along.
 */
#include "WordListsLines.h"

#include <algorithm>

#include "GenText.h"

namespace gen::wordlists {

namespace {

// The words a comment may not start with: a line such as "# nagłos" reads like the start of a board, but the
// words under it still belong to the section above.
bool LooksLikeHeader(std::string_view comment) {
    // Expects a comment that still has its "#". Brackets, extra "#" and closing punctuation are
    // peeled off, so that "# [nagłos]:" is compared as "nagłos".
    std::string t = ToLower(Trim(comment.substr(1)));
    while (!t.empty() && (t.front() == '[' || t.front() == '#' || t.front() == ' ')) t.erase(0, 1);
    while (!t.empty() && (t.back() == ']' || t.back() == ':' || t.back() == ' ' || t.back() == '.'))
        t.pop_back();
    std::string first = t.substr(0, t.find_first_of(" \t"));
    if (!first.empty() && first.back() == ':') first.pop_back();
    std::string rest = first.size() < t.size() ? Trim(std::string_view(t).substr(first.size())) : "";
    // A game by its key or its name, or a words board's place.
    static const char* const kPlaces[] = {"nagłos",   "śródgłos", "wygłos", "nagłosie", "śródgłosie",
                                          "wygłosie", "srodglos", "naglos", "wyglos"};
    bool header =
        std::any_of(std::begin(kPlaces), std::end(kPlaces), [&](const char* w) { return first == w; }) ||
        std::any_of(brumelka::kGames.begin(), brumelka::kGames.end(),
                    [&](const brumelka::GameInfo& g) { return first == g.key || first == ToLower(g.title); });
    // Only comments whose first word names a game or a place go on to the length test.
    if (!header) return false;
    // "# nagłos", "# [slowa 2]", "# słowa 3 wygłos"; a comment that goes on in words is a comment.
    return rest.size() <= 12 && rest.find(' ') == std::string::npos;
}

}  // namespace

std::vector<Line> SplitLines(std::string_view text, const std::string& file) {
    // Some editors put a byte order mark in front; left in, it would become part of the first line
    // and hide a "[" or "#".
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<Line> lines;
    int number = 0;
    // An empty text still makes one pass, which adds nothing. A newline at the very end does not
    // produce a further line.
    while (!text.empty() || number == 0) {
        size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        ++number;
        // Checked before comments are dropped, so an invalid byte in a comment is an error too.
        if (!IsValidUtf8(raw)) throw WordListError(file, number, "not UTF-8 text");
        // Also removes the "\r" of Windows line ends, and lets a comment or header be indented.
        std::string t = Trim(raw);
        if (!t.empty() && t[0] == '#' && LooksLikeHeader(t))
            throw WordListError(file, number,
                                "\"" + t +
                                    "\" looks like a section header but is a comment: the lines below still "
                                    "belong to the section above. Start a board with a header such as "
                                    "[slowa 1 nagłos], or reword the comment");
        if (!t.empty() && t[0] != '#') lines.push_back({number, t});
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Returns at least one field, even for an empty text, so callers may read fields[0] unchecked.
// Empty fields are kept: "kot |" gives "kot" and "".
std::vector<std::string> SplitFields(std::string_view text) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t bar = text.find('|', start);
        fields.push_back(Trim(text.substr(start, bar == std::string_view::npos ? bar : bar - start)));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return fields;
}

// Splits at the first colon, so the value may hold more of them: "say: a: b" gives "say" and "a:
// b". A key with a blank or a Polish letter in it is no key, which leaves most ordinary text with
// a colon alone.
std::optional<std::pair<std::string, std::string>> KeyValue(std::string_view text) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string key = ToLower(Trim(text.substr(0, colon)));
    for (char c : key)
        if (!(c >= 'a' && c <= 'z') && c != '_') return std::nullopt;
    return std::make_pair(key, Trim(text.substr(colon + 1)));
}

// Bytes are compared as unsigned, otherwise those of Polish letters could be negative and count as
// control characters.
bool HasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// The first field is the word. The picture may stand only in the second; "say:" and "word:" may
// come in any order and each at most once. "kot | say: kotek" is valid and leaves the emoji empty.
Word ParseWord(std::string_view text, int line, const std::string& file) {
    std::vector<std::string> fields = SplitFields(text);
    Word w;
    w.line = line;
    w.text = fields[0];
    if (w.text.empty()) throw WordListError(file, line, "a word is missing before \"|\"");
    if (HasControl(w.text)) throw WordListError(file, line, "control character in \"" + w.text + "\"");
    bool emojiSeen = false;
    for (size_t i = 1; i < fields.size(); ++i) {
        const std::string& f = fields[i];
        // Keys are tried before the picture, so a second field with "say:" is not mistaken for an
        // emoji.
        if (auto kv = KeyValue(f); kv && kv->first == "say") {
            if (!w.say.empty()) throw WordListError(file, line, "\"say:\" given twice");
            if (kv->second.empty()) throw WordListError(file, line, "\"say:\" without text");
            w.say = kv->second;
        } else if (kv && kv->first == "word") {
            if (!w.base.empty()) throw WordListError(file, line, "\"word:\" given twice");
            if (kv->second.empty() || HasControl(kv->second))
                throw WordListError(file, line, "\"word:\" needs the word the picture stands for");
            w.base = kv->second;
        } else if (!emojiSeen && i == 1) {
            emojiSeen = true;
            // Both "-" and an empty field leave the emoji empty, which means a text card.
            if (f == "-" || f.empty()) continue;
            // Has to precede the test for letters below, which would refuse every file name.
            if (IsPictureFile(f)) {
                w.emoji = f;
                continue;
            }
            // Keycaps such as 4️⃣ start with an ASCII digit, but no emoji has a letter or is ASCII alone.
            bool letters = std::any_of(f.begin(), f.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ';
            });
            bool ascii =
                std::all_of(f.begin(), f.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
            if (letters || ascii)
                throw WordListError(
                    file, line,
                    "\"" + f +
                        "\" is not an emoji nor a picture file such as guzik.svg (use \"-\" for none)");
            w.emoji = f;
        } else {
            throw WordListError(
                file, line,
                "unexpected field \"" + f + "\" (expected: word | emoji | say: text | word: base form)");
        }
    }
    return w;
}

// Returns the text and what is spoken, in the order the callers unpack with std::tie; the second
// is empty without "say:". `what` serves the error messages only.
std::pair<std::string, std::string> ParseSpoken(std::string_view text, int line, const std::string& file,
                                                const std::string& what) {
    std::vector<std::string> fields = SplitFields(text);
    if (fields[0].empty()) throw WordListError(file, line, what + " without text");
    if (HasControl(fields[0])) throw WordListError(file, line, "control character in the " + what);
    std::string say;
    for (size_t i = 1; i < fields.size(); ++i) {
        auto kv = KeyValue(fields[i]);
        // Besides unknown fields this refuses an empty "say:" and a second one.
        if (!kv || kv->first != "say" || kv->second.empty() || !say.empty())
            throw WordListError(file, line, "unexpected field \"" + fields[i] + "\" (expected: say: text)");
        say = kv->second;
    }
    return {fields[0], say};
}

}  // namespace gen::wordlists
