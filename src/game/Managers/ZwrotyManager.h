#pragma once
#include "Managers/BoardManager.h"

namespace brumelka {

// The phrases game's screen. Until its boards are built it offers the shared header: the phoneme's name, its
// board picture and the spoken name and task description.
class ZwrotyManager : public BoardManager {
  public:
    const char* ClassName() const override { return "ZwrotyManager"; }
    static void Register();
    void Start() override;

    eng::Clip zwrotyClip;

  protected:
    void SelectPackByGloska(int) override {}
    eng::Clip NameClip() const override { return zwrotyClip; }
    std::string BoardNumberText() const override { return OfCount(0, 1); }
};

}  // namespace brumelka
