#pragma once
#include <memory>
#include <vector>

#include "ContentRecords/Sylaby.h"
#include "Managers/BoardManager.h"

namespace brumelka {

// The syllables game: boards of syllable buttons, each with an answer button that toggles.
class SylabyManager : public BoardManager {
  public:
    const char* ClassName() const override { return "SylabyManager"; }
    static void Register();
    void Start() override;

    using Pack = std::vector<std::shared_ptr<const Sylaby>>;
    Pack sylaby_0, sylaby_1, sylaby_2, sylaby_3, sylaby_4, sylaby_5, sylaby_6, sylaby_7, sylaby_8, sylaby_9,
        sylaby_10, sylaby_11, sylaby_12;
    Pack selectedSylaby;
    std::vector<eng::Button*> btnSylaby;
    std::vector<eng::Button*> btnImg;
    eng::Clip sylabyClip;

  protected:
    void SelectPackByGloska(int gloska) override { SelectSylabyByGloska(gloska); }
    eng::Clip NameClip() const override { return sylabyClip; }
    int BoardCount() const override { return static_cast<int>(selectedSylaby.size()); }

  private:
    void SelectSylabyByGloska(int gloska);
};

}  // namespace brumelka
