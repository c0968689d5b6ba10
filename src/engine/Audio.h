#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Assets.h"

namespace eng {

// One audio output: a new play replaces whatever plays. Every play is logged (frame, clip path).
class Audio {
  public:
    struct Played {
        uint64_t frame;
        std::optional<std::string> clip;
    };
    ~Audio();
    bool Open();  // false when there is no audio device; plays are still logged
    void Close();
    void Play(const Clip& clip, uint64_t frame);
    const std::vector<Played>& log() const { return log_; }
    bool playing() const;

  private:
    bool open_ = false;
    Clip current_;  // kept alive while it plays
    std::vector<Played> log_;
};

}  // namespace eng
