#pragma once
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace brumelka::test {

// A fresh folder under the system's temp dir, removed at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Files written under root at a content-relative path, creating folders as needed.
void WriteText(const std::filesystem::path& root, const std::string& path, const std::string& text);
void WriteJson(const std::filesystem::path& root, const std::string& path, const nlohmann::json& j);
void WritePng(const std::filesystem::path& root, const std::string& path);
void WriteWav(const std::filesystem::path& root, const std::string& path);
nlohmann::json ReadJson(const std::filesystem::path& root, const std::string& path);
void EditJson(const std::filesystem::path& root, const std::string& path,
              const std::function<void(nlohmann::json&)>& edit);

// The smallest content folder that passes the check: every phoneme shares one set of records in packs/p.
// Words: a pack list of two boards; syllables and phrases: inline lists; sentences: a pack list. The games
// scene (scenes/games.json) has 2 board buttons and 3 syllable and 3 answer buttons.
void WriteGoodContent(const std::filesystem::path& root);

}  // namespace brumelka::test
