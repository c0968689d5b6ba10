// The pictures and sounds every content folder has, whatever its word lists hold: fonts, interface pictures,
// sound effects, answer pictures, board badges, the games' pictures and words, and the board menu.
#include <cstdio>

#include "BuildPlanner.h"
#include "GenText.h"

namespace gen::plan {

namespace {

// The board-menu pictures 00..31: phoneme and board, in the menu's fixed order.
struct MenuBoard {
    int phoneme;
    int board;
};
constexpr MenuBoard kMenuBoards[32] = {
    {8, 1}, {8, 2}, {8, 3}, {9, 1}, {9, 2},  {10, 1}, {10, 2}, {10, 3}, {1, 1},  {1, 2},  {2, 1},
    {2, 2}, {2, 3}, {0, 1}, {0, 2}, {0, 3},  {3, 1},  {3, 2},  {5, 1},  {5, 2},  {6, 1},  {6, 2},
    {6, 3}, {4, 1}, {4, 2}, {4, 3}, {12, 1}, {12, 2}, {12, 3}, {12, 4}, {12, 5}, {12, 6},
};

}  // namespace

void Planner::PlanFonts() {
    for (const char* f : {"Andika-Regular.ttf", "Andika-Bold.ttf"}) {
        std::string out = std::string("fonts/") + f;
        if (authored_.count(out)) continue;
        fs::path from = opt_.fonts / f;
        if (!fs::exists(from)) throw BuildError("font " + from.string() + " is missing (fonts-sil-andika)");
        AddCopy(out, from);
    }
}

void Planner::PlanUi() {
    for (const auto& svg : uiSources_) {
        std::string out = "ui/" + svg.stem().string() + ".png";
        // The rasteriser reads the file itself, so the source is referenced by path; its content is in
        // the hash.
        AddPicture(out, "picture " + svg.string(), ReadFile(svg));
    }
}

void Planner::PlanEffects() {
    for (const auto& [name, task] : EffectTasks()) {
        Task t = task;
        t.out = "snd/" + name + ".ogg";
        t.what = "sound effect " + name;
        AddTask(std::move(t));
    }
}

void Planner::PlanAnswers() {
    AddPicture(kYesNo[0], "answer picture (done)", AnswerDone(Emoji("⭐", "answer picture")));
    AddPicture(kYesNo[1], "answer picture (not yet)", AnswerNotYet());
}

void Planner::PlanBadge(int p) {
    AddPicture("img/plansza/" + std::string(kPhonemeKeys[p]) + ".png",
               std::string("board badge ") + kPhonemeLetters[p], PhonemeBadge(p, fonts_));
}

void Planner::PlanGames() {
    for (const brumelka::GameInfo& game : brumelka::kGames) {
        std::string key(game.key);
        AddPicture("img/games/" + key + ".png", "game picture " + key,
                   GamePicture(Emoji(std::string(game.emoji), "game picture " + key), game));
    }
    fs::path file = opt_.src / "words" / "games.txt";
    if (!fs::exists(file)) {
        log_ << "warning: no " << file.string() << ": the games' names and descriptions are not spoken\n";
        return;
    }
    GameTexts games = ParseGameTexts(ReadFile(file), file.string());
    for (const auto& [key, text] : games) {
        std::string at = " (" + file.string() + ":" + std::to_string(text.line) + ")";
        AddSpeech("snd/games/" + key + "_nazwa.ogg", "name of " + key + at, ToLower(text.nazwa),
                  SpeechStyle::kSentence);
        AddSpeech("snd/games/" + key + "_opis.ogg", "task of " + key + at, ToLower(text.opis),
                  SpeechStyle::kSentence);
    }
}

namespace {
// The ending every word of an end-of-word board shares from its last vowel on ("ur" of kangur, szczur,
// dinozaur), so that boards of one phoneme that differ by the vowel before it show different buttons;
// empty when the words share no vowel there.
std::string SharedEnding(const WordBoard& board) {
    if (board.words.empty()) return {};
    std::string common = ToLower(board.words.front().text);
    for (const Word& w : board.words) {
        std::string t = ToLower(w.text);
        size_t n = 0;
        while (n < common.size() && n < t.size() && common[common.size() - 1 - n] == t[t.size() - 1 - n]) ++n;
        common = common.substr(common.size() - n);
    }
    size_t vowel = common.find_last_of("aeiouy");
    if (vowel == std::string::npos) return {};
    // A vowel at the start of the ending only: "ar" of komar and zegar, not the "r" alone.
    return common.substr(vowel);
}
}  // namespace

void Planner::PlanBoardMenu() {
    for (int i = 0; i < 32; ++i) {
        const MenuBoard& m = kMenuBoards[i];
        std::string letters = kPhonemeLetters[m.phoneme];
        char name[32];
        std::snprintf(name, sizeof name, "img/menu/%02d.png", i);
        Art art;
        std::string fallback = letters, what = std::string("board menu picture ") + name;
        const WordBoard* board = nullptr;
        if (lists_[m.phoneme])
            for (const auto& b : lists_[m.phoneme]->slowa)
                if (b.board == m.board) board = &b;
        std::string ending = board && m.board >= 3 ? SharedEnding(*board) : std::string();
        std::string label = m.board == 1   ? letters + "…"
                            : m.board == 2 ? "…" + letters + "…"
                                           : "…" + (ending.empty() ? letters : ToUpper(ending));
        if (board && !board->words.empty()) {
            const Word& w = board->words.front();
            std::string key = kPhonemeKeys[m.phoneme];
            what = What(*lists_[m.phoneme], w.line, "word \"" + w.text + "\"");
            art = WordArt("img/words/" + key + "/" + WordSlug(m.phoneme, w) + ".png", w, what);
            fallback = w.text;
        } else if (lists_[m.phoneme]) {
            log_ << "warning: " << name << ": no [slowa " << m.board << "] of " << letters
                 << ", the picture shows the letters only\n";
        }
        AddPicture(name, what, BoardMenuPicture(art, fallback, label, m.phoneme, fonts_));
    }
}

}  // namespace gen::plan
