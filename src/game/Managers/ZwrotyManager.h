#pragma once
#include <memory>
#include <vector>

#include "ContentRecords/Zwroty.h"
#include "Managers/BoardManager.h"

namespace brumelka {

// The phrases game: a phrase picture, two drop spots and four pieces to drag.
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
    int BoardCount() const override { return static_cast<int>(selectedZwroty.size()); }

  private:
    void SelectZwrotyByGloska(int gloska);
};

}  // namespace brumelka
