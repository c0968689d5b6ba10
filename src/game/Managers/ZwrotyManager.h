#pragma once
#include <memory>
#include <vector>

#include "ContentRecords/Zwroty.h"
#include "Managers/BoardManager.h"

namespace brumelka {

// The phrases game's screen. Until its boards are built it offers the shared header: the phoneme's name, its
// board picture and the spoken name and task description.
class ZwrotyManager : public BoardManager {
  public:
    const char* ClassName() const override { return "ZwrotyManager"; }
    static void Register();
    void Start() override;

    using Pack = std::vector<std::shared_ptr<const Zwroty>>;
    // One pack per phoneme, in the order the content author fills them; the phoneme goes by the name.
    Pack zwroty_0, zwroty_1, zwroty_2, zwroty_3, zwroty_8, zwroty_4, zwroty_5, zwroty_6, zwroty_7, zwroty_9,
        zwroty_10, zwroty_11, zwroty_12;
    Pack selectedZwroty;
    eng::Clip zwrotyClip;

  protected:
    void SelectPackByGloska(int gloska) override { SelectZwrotyByGloska(gloska); }
    eng::Clip NameClip() const override { return zwrotyClip; }
    std::string BoardNumberText() const override {
        return OfCount(0, static_cast<int>(selectedZwroty.size()));
    }

  private:
    void SelectZwrotyByGloska(int gloska);
};

}  // namespace brumelka
