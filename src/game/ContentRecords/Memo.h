#pragma once
#include <Assets.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace brumelka {

// The pictures of one phoneme's memory game.
class Memo {
  public:
    static std::shared_ptr<const Memo> FromJson(const nlohmann::json& j, const std::string& file,
                                                eng::Assets& assets);

    const std::string& file() const { return file_; }
    eng::Sprite GetIkon(int index) const;
    int GetIkonsCount() const;
    // The pictures a board can be dealt from: the index of the first entry of each different picture (no
    // empty entries, no repeats), so that two tiles match only when they show the same picture.
    const std::vector<int>& DistinctIkons() const { return distinct_; }

  private:
    std::string file_;
    std::vector<eng::Sprite> ikons;
    std::vector<int> distinct_;
};

}  // namespace brumelka
