/*
 * Checks a content folder and gathers faults, warnings and a line of counts for each phoneme.
 * CheckContent picks the way: a folder with words/ inside is checked as word lists, and another
 * one goes to Checker::Run. Run applies the check's own rules to scenes and managers, then adds
 * what the game itself would complain of, leaving out fields already faulted. Messages pass
 * through Checker::Add, which drops exact repeats. RunCheck prints the report, and only faults
 * make the command fail.
 */
#include "Check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "CheckScenes.h"
#include "Checker.h"
#include "Commands.h"

namespace brumelka::content {

std::vector<std::string> CheckReport::Faults() const {
    std::vector<std::string> out;
    for (const CheckMessage& m : messages)
        if (!m.warning) out.push_back(m.text);
    return out;
}

std::vector<std::string> CheckReport::Warnings() const {
    std::vector<std::string> out;
    for (const CheckMessage& m : messages)
        if (m.warning) out.push_back(m.text);
    return out;
}

namespace check {

const GameInfo* FindManager(std::string_view type) {
    return FindGameByManager(type);
}

// A game whose key is not in the table is Other, not an error, so a new game needs an entry here
// before it is told apart.
Game GameOf(const GameInfo& game) {
    static constexpr std::pair<std::string_view, Game> kKnown[] = {{"memo", Game::Memo},
                                                                   {"slowa", Game::Slowa},
                                                                   {"sylaby", Game::Sylaby},
                                                                   {"zdania", Game::Zdania},
                                                                   {"zwroty", Game::Zwroty}};
    for (const auto& [key, known] : kKnown)
        if (game.key == key) return known;
    return Game::Other;
}

// True for the prefix followed by digits alone: with prefix "image", "image3" matches, while
// "image" and "imageTxt" do not.
bool IsPackField(std::string_view field, std::string_view prefix) {
    if (field.size() <= prefix.size() || field.substr(0, prefix.size()) != prefix) return false;
    return std::all_of(field.begin() + prefix.size(), field.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::string Plural(std::size_t n, const std::string& word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string Index(const std::string& field, std::size_t i) {
    return field + "[" + std::to_string(i) + "]";
}

// Works on the text alone and never touches the disk: "a/./b/../c" becomes "a/c" whether or not
// the folders exist, and links are not followed.
std::string Normal(const std::string& path) {
    return fs::path(path).lexically_normal().generic_string();
}

std::string Got(const json& value) {
    return std::string("got ") + value.type_name();
}

// The member, or null when it is missing or JSON null.
const json* Member(const json& object, const char* key) {
    // A value that is not an object counts as having no member, so callers need no type test
    // first. The pointer leads into the given JSON and is good only while that lives unchanged.
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

namespace {

// "file: a/b.Type.field[2]: why" -> "file|Type.field[2]": the file and the last two steps of the field.
std::string FieldKey(const std::string& fault) {
    // Text with no ": " is its own key. With only one, the field part stays empty and the key is
    // "file|". A field with fewer than two separators is kept whole, so "Type.field" stays
    // "Type.field".
    const auto colon = fault.find(": ");
    if (colon == std::string::npos) return fault;
    const auto end = fault.find(": ", colon + 2);
    const std::string field = fault.substr(colon + 2, end == std::string::npos ? 0 : end - colon - 2);
    const auto cut = field.find_last_of("./");
    const auto before = cut == std::string::npos ? std::string::npos : field.find_last_of("./", cut - 1);
    return fault.substr(0, colon) + "|" + (before == std::string::npos ? field : field.substr(before + 1));
}

}  // namespace

CheckReport Checker::Run() {
    std::error_code ec;
    if (!fs::is_directory(root_, ec)) {
        Add(false, root_.string() + ": no such content folder");
        return report_;
    }
    // The check's own rules must run before the game's reading, because SameFieldFaulted compares
    // the game's faults with those already in the report.
    CheckScenes();
    CheckManagers();
    // What the game itself meets as it reads every scene, in its words.
    if (scenesRead_)
        for (const std::string& fault : SceneFaultsAsGame(root_))
            if (!SameFieldFaulted(fault)) Add(false, fault);
    // counts_[n].games runs parallel to kGames, so one index gives both the label and its number.
    for (int n = 0; n < kPhonemes; ++n) {
        std::string line = std::string(kLetters[n]) + " (" + kKeys[n] + "): ";
        for (std::size_t g = 0; g < kGames.size(); ++g)
            line += (g ? "; " : "") + std::string(kGames[g].counted) + " " + counts_[n].games[g];
        report_.counts.push_back(line);
    }
    return report_;
}

// A fault the game would log about a field the check's own rules have already faulted (in words of
// their own) adds nothing.
bool Checker::SameFieldFaulted(const std::string& fault) const {
    const std::string key = FieldKey(fault);
    // Only faults can hide a fault of the game; a warning about the same field does not, or the
    // check could pass with the field still broken.
    for (const CheckMessage& m : report_.messages)
        if (!m.warning && FieldKey(m.text) == key) return true;
    return false;
}

void Checker::Add(bool warning, const std::string& text) {
    // The letter in front keeps a warning and a fault with the same text apart. Without the set, a
    // problem met by several routes would be printed and counted more than once.
    if (seen_.insert((warning ? "W" : "F") + text).second) report_.messages.push_back({warning, text});
}

std::string Checker::Line(const std::string& file, const std::string& field, const std::string& why) {
    return eng::FaultText(file, field, why);
}

void Checker::Fault(const std::string& file, const std::string& field, const std::string& why) {
    Add(false, Line(file, field, why));
}

void Checker::Warn(const std::string& file, const std::string& field, const std::string& why) {
    Add(true, Line(file, field, why));
}

}  // namespace check

CheckReport CheckContent(const std::filesystem::path& root) {
    std::error_code ec;
    // With the error code a root that does not exist gives false instead of throwing; Run then
    // reports it as a fault.
    if (std::filesystem::is_directory(root / "words", ec)) return CheckWordListFolder(root);
    check::Media media;
    check::Checker checker(root, media);
    return checker.Run();
}

}  // namespace brumelka::content

int RunCheck(int argc, char** argv) {
    // The folder is argv[1], so exactly two arguments are expected. Wrong usage answers 2, which
    // scripts can tell from the 1 for faults.
    if (argc != 2) {
        std::fputs(
            "usage: brumelka-content check DIR   (a built content folder, or a source one with words/)\n",
            stderr);
        return 2;
    }
    const auto report = brumelka::content::CheckContent(argv[1]);
    int faults = 0, warnings = 0;
    for (const auto& message : report.messages) {
        std::printf("%s%s\n", message.warning ? "warning: " : "", message.text.c_str());
        ++(message.warning ? warnings : faults);
    }
    if (!report.counts.empty()) {
        std::printf("counts per phoneme:\n");
        for (const std::string& line : report.counts) std::printf("  %s\n", line.c_str());
    }
    std::printf("check %s: %d fault%s, %d warning%s\n", faults ? "failed" : "passed", faults,
                faults == 1 ? "" : "s", warnings, warnings == 1 ? "" : "s");
    // Warnings alone still give 0.
    return faults ? 1 : 0;
}
