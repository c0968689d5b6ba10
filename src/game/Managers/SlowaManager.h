#pragma once
#include <memory>
#include <vector>

#include "ContentRecords/Slowa.h"
#include "Managers/BoardManager.h"

namespace brumelka {

// The words game: a board menu and up to six boards of face-down word tiles.
class SlowaManager : public BoardManager {
  public:
    const char* ClassName() const override { return "SlowaManager"; }
    static void Register();
    void Start() override;

    using Pack = std::vector<std::shared_ptr<const Slowa>>;
    Pack slowa_0, slowa_1, slowa_2, slowa_3, slowa_4, slowa_5, slowa_6, slowa_7, slowa_8, slowa_9, slowa_10,
        slowa_11, slowa_12;
    Pack selectedSlowa;
    std::vector<eng::Button*> btnMenu;
    eng::Clip slowaClip;

  protected:
    void SelectPackByGloska(int gloska) override { SelectSlowaByGloska(gloska); }
    eng::Clip NameClip() const override { return slowaClip; }
    int BoardCount() const override { return static_cast<int>(selectedSlowa.size()); }

  private:
    void SelectSlowaByGloska(int gloska);
};

}  // namespace brumelka
