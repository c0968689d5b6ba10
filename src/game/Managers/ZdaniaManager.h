#pragma once
#include <memory>
#include <vector>

#include "ContentRecords/Zdania.h"
#include "Managers/BoardManager.h"

namespace brumelka {

// The sentences game: boards in a random order, a sentence picture and four flipping tiles.
class ZdaniaManager : public BoardManager {
  public:
    const char* ClassName() const override { return "ZdaniaManager"; }
    static void Register();
    void Start() override;

    using Pack = std::vector<std::shared_ptr<const Zdania>>;
    Pack zdania_0, zdania_1, zdania_2, zdania_3, zdania_4, zdania_5, zdania_6, zdania_7, zdania_8, zdania_9,
        zdania_10, zdania_11, zdania_12;
    Pack selectedZdania;
    eng::Clip zdaniaClip;

  protected:
    void SelectPackByGloska(int gloska) override { SelectZadaniaByGloska(gloska); }
    eng::Clip NameClip() const override { return zdaniaClip; }
    int BoardCount() const override { return static_cast<int>(selectedZdania.size()); }

  private:
    void SelectZadaniaByGloska(int gloska);
};

}  // namespace brumelka
