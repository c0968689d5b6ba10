#pragma once
#include <Assets.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace brumelka {

// One board of the sentences game: the sentence text picture, its recording and up to four pictures
// (any may be none) with their horizontal shifts.
class Zdania {
  public:
    static std::shared_ptr<const Zdania> FromJson(const nlohmann::json& j, const std::string& file,
                                                  eng::Assets& assets);

    const std::string& file() const { return file_; }
    eng::Sprite GetTxtImage() const { return imageTxt; }
    eng::Sprite GetImage1() const { return image1; }
    eng::Sprite GetImage2() const { return image2; }
    eng::Sprite GetImage3() const { return image3; }
    eng::Sprite GetImage4() const { return image4; }
    eng::Clip GetTxtClip() const { return txtClip; }

    float xPozChange1 = 0.0f;
    float xPozChange2 = 0.0f;
    float xPozChange3 = 0.0f;
    float xPozChange4 = 0.0f;

  private:
    std::string file_;
    eng::Sprite image1;
    eng::Sprite image2;
    eng::Sprite image3;
    eng::Sprite image4;
    eng::Sprite imageTxt;
    eng::Clip txtClip;
};

}  // namespace brumelka
