#pragma once
#include <Assets.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace brumelka {

// One board of the phrases game: the phrase text picture and recording, and the pieces to drag with their
// grey outlines.
class Zwroty {
  public:
    static std::shared_ptr<const Zwroty> FromJson(const nlohmann::json& j, const std::string& file,
                                                  eng::Assets& assets);

    const std::string& file() const { return file_; }
    eng::Sprite GetTxtImage() const { return imageTxt; }
    eng::Sprite GetDragSprite(int index) const;
    eng::Sprite GetDragSpriteGrey(int index) const;
    int GetDragSpriteCount() const;
    int GetDragSpriteGreyCount() const;
    eng::Clip GetClip() const { return txtClip; }

    // A board deals both answers and two different decoys, and greys the two answers' spots.
    static constexpr int kDragPictures = 4, kGreyPictures = 2;
    struct Shortfall {
        std::string field, why;
    };
    // What this record lacks for a board, in the words the game and the content check both report.
    std::vector<Shortfall> Shortfalls() const;

  private:
    std::string file_;
    std::vector<eng::Sprite> DragImage;
    std::vector<eng::Sprite> DragImageGrey;
    eng::Clip txtClip;
    eng::Sprite imageTxt;
};

}  // namespace brumelka
