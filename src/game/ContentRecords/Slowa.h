#pragma once
#include <Assets.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace brumelka {

// One board of the words game: word pictures and their recordings (there may be fewer recordings).
class Slowa {
  public:
    static std::shared_ptr<const Slowa> FromJson(const nlohmann::json& j, const std::string& file,
                                                 eng::Assets& assets);

    const std::string& file() const { return file_; }
    int GetSlowaCount() const;  // pictures
    eng::Sprite GetSlowaSprite(int index) const;
    // The recording of picture index, or none when it has none; a negative index throws.
    eng::Clip GetClip(int index) const;
    int GetClipsCount() const;

  private:
    std::string file_;
    std::vector<eng::Sprite> slowaImage;
    std::vector<eng::Clip> audioClipsSlowa;
};

}  // namespace brumelka
