#pragma once
#include <Assets.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace brumelka {

// One board of the syllables game: syllable pictures, the yes/no answer pictures and the recordings
// (an entry may be none).
class Sylaby {
  public:
    static std::shared_ptr<const Sylaby> FromJson(const nlohmann::json& j, const std::string& file,
                                                  eng::Assets& assets);

    const std::string& file() const { return file_; }
    int GetSylabyCount() const;
    eng::Sprite GetSylabaSprite(int index) const;
    eng::Sprite GetYesNoSprite(int index) const;
    int GetYesNoCount() const;
    // The recording of syllable index, or none when it has none; a negative index throws.
    eng::Clip GetClip(int index) const;
    int GetClipsCount() const;

  private:
    std::string file_;
    std::vector<eng::Sprite> sylabyImage;
    std::vector<eng::Sprite> sylabyImageYesNo;
    std::vector<eng::Clip> audioClipsSylaby;
};

}  // namespace brumelka
