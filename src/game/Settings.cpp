/*
 * Reads the adult's settings from a JSON file and writes them back. Load and Save both go through
 * ReadObject, which parses the file and lets Check refuse a known key whose value has the wrong
 * type or range, so the code that fills a Settings converts values without testing them again. A
 * refused file yields an empty object: Load then falls back to the defaults, and Save starts
 * afresh. Keys that Check does not know pass through Save unchanged.
 */
#include "Settings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Fault.h"
#include "Platform.h"
#include "VoiceRecording.h"

namespace brumelka {

namespace {

// The index in kGloskaNames, or -1; the match is exact, so letter case counts.
int GloskaByName(const std::string& name) {
    for (int i = 0; i < kGloskaCount; ++i)
        if (name == kGloskaNames[i]) return i;
    return -1;
}

// Why the value of a known key cannot be taken, or empty.
std::string Check(const nlohmann::json& j) {
    // An absent key passes and leaves the default. On a const json, operator[] needs a key that
    // exists, which is why contains is asked first here and below.
    auto boolean = [&](const char* k) { return !j.contains(k) || j[k].is_boolean(); };
    for (const char* k : {"mute", "news", "echo", "echoKeep", "kiosk"})
        if (!boolean(k)) return std::string(k) + ": true or false is needed";
    // 50.0 is refused as well as 50.5, since is_number_integer goes by how the number is written.
    if (j.contains("volume") && !(j["volume"].is_number_integer() && j["volume"] >= 0 && j["volume"] <= 100))
        return "volume: a whole number from 0 to 100 is needed";
    if (j.contains("gloski")) {
        if (!j["gloski"].is_array()) return "gloski: a list of phonemes is needed";
        for (const auto& g : j["gloski"])
            if (!g.is_string() || GloskaByName(g.get<std::string>()) < 0)
                return "gloski: " + g.dump() + " is not a phoneme";
    }
    if (j.contains("recordMode") && !j["recordMode"].is_null() &&
        !(j["recordMode"].is_string() && GloskaByName(j["recordMode"].get<std::string>()) >= 0))
        return "recordMode: a phoneme or null is needed";
    return "";
}

nlohmann::json ReadObject(const std::filesystem::path& file, bool& present, std::string& why) {
    present = false;
    std::ifstream in(file);
    if (!in) return nlohmann::json::object();
    present = true;
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, malformed text gives a discarded value instead of a throw.
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        why = "not a JSON object";
        return nlohmann::json::object();
    }
    why = Check(j);
    return why.empty() ? j : nlohmann::json::object();
}

}  // namespace

int Settings::shownCount() const {
    int n = 0;
    for (bool on : gloski) n += on;
    return n;
}

std::filesystem::path Settings::File() {
    const auto dir = eng::platform::UserFolder(eng::platform::UserFiles::Config);
    return dir.empty() ? dir : dir / "settings.json";
}

Settings Settings::Load(const std::filesystem::path& file, std::string& fault) {
    Settings s;
    if (file.empty()) return s;
    bool present = false;
    std::string why;
    const nlohmann::json j = ReadObject(file, present, why);
    if (!why.empty()) {
        std::error_code ec;
        const std::string aside = file.string() + ".broken";
        std::filesystem::rename(file, aside, ec);
        fault =
            eng::FaultText(file.string(), "", why + "; set aside as " + aside + ", the defaults are used");
        return s;
    }
    s.volume = j.value("volume", s.volume);
    s.mute = j.value("mute", s.mute);
    s.news = j.value("news", s.news);
    s.echo = j.value("echo", s.echo);
    s.echoKeep = j.value("echoKeep", s.echoKeep);
    if (j.contains("gloski")) {
        s.gloski.fill(false);
        // Check has already matched each name to a phoneme, so the -1 of GloskaByName cannot
        // become a huge array index here.
        for (const auto& g : j["gloski"])
            s.gloski[static_cast<size_t>(GloskaByName(g.get<std::string>()))] = true;
        // A menu with nothing to choose would be a dead end for the child.
        if (s.shownCount() == 0) s.gloski.fill(true);
    }
    // A null leaves recordGloska at -1, which Save writes as null again.
    if (j.contains("recordMode") && j["recordMode"].is_string())
        s.recordGloska = GloskaByName(j["recordMode"].get<std::string>());
    return s;
}

bool Settings::Save(const std::filesystem::path& file, std::string& why) const {
    if (file.empty()) {
        why = "no folder for the user's settings";
        return false;
    }
    bool present = false;
    std::string ignored;
    // The file is read again so that keys this struct does not hold, such as kiosk, survive the
    // write; a missing or refused file gives an empty object to fill.
    nlohmann::json j = ReadObject(file, present, ignored);
    j["volume"] = volume;
    j["mute"] = mute;
    j["news"] = news;
    j["echo"] = echo;
    j["echoKeep"] = echoKeep;
    nlohmann::json shown = nlohmann::json::array();
    for (int i = 0; i < kGloskaCount; ++i)
        if (gloski[static_cast<size_t>(i)]) shown.push_back(kGloskaNames[i]);
    j["gloski"] = shown;
    j["recordMode"] =
        recordGloska >= 0 ? nlohmann::json(kGloskaNames[recordGloska]) : nlohmann::json(nullptr);
    const std::string text = j.dump(1) + "\n";
    if (!eng::voice::WriteFileWhole(file.string(), {text.begin(), text.end()}, why)) return false;
    eng::platform::UserFilesChanged();
    return true;
}

}  // namespace brumelka
