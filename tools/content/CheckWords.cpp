// The check of a source content folder: its word lists, before anything is built from them.
#include <filesystem>
#include <string>

#include "Check.h"
#include "WordListsRules.h"

namespace brumelka::content {

namespace fs = std::filesystem;

CheckReport CheckWordListFolder(const fs::path& root) {
    CheckReport report;
    std::vector<gen::RuleFinding> findings;
    gen::WordLists lists = gen::LoadWordLists(root / "words", "words", findings);
    for (const gen::RuleFinding& f : gen::CheckWordLists(lists)) findings.push_back(f);
    for (const gen::RuleFinding& f : findings) report.messages.push_back({f.warning, f.Message()});
    for (int p = 0; p < gen::kPhonemeCount; ++p) {
        std::string line = std::string(gen::kPhonemeLetters[p]) + " (" + gen::kPhonemeKeys[p] + "): ";
        if (!lists.byPhoneme[p]) {
            report.counts.push_back(line + "?");
            continue;
        }
        const gen::WordList& l = *lists.byPhoneme[p];
        int pictures = 0;
        for (const gen::Word& w : l.memo) pictures += w.emoji.empty() ? 0 : 1;
        std::string words;
        for (const gen::WordBoard& b : l.slowa)
            words += (words.empty() ? "" : ", ") + std::to_string(b.words.size());
        report.counts.push_back(line + "memo " + std::to_string(pictures) + " pictures; words " +
                                std::to_string(l.slowa.size()) + " boards (" + words + " words); syllables " +
                                std::to_string(l.sylaby.size()) + " boards; sentences " +
                                std::to_string(l.zdania.size()) + "; phrases " +
                                std::to_string(l.zwroty.size()));
    }
    return report;
}

}  // namespace brumelka::content
