#include "CheckScenes.h"

#include <Fault.h>
#include <World.h>

#include <memory>

#include "Registration.h"

namespace brumelka::content {

std::vector<std::string> SceneFaultsAsGame(const std::filesystem::path& root) {
    eng::World world(root.string());
    SetUpGameWorld(world);
    world.headless = true;
    world.faultsToStderr = false;
    world.assets.decodeAhead = false;  // nothing is shown: the check decodes each picture once itself
    world.Seed(1);
    // Read, not played: what a screen does as it starts depends on the phoneme chosen, and the rest of the
    // check reads every phoneme's packs.
    world.startComponents = false;
    try {
        world.Boot();
    } catch (const eng::ContentFault& f) {
        return {f.what()};
    }
    for (int i = 0;; ++i) {
        // Each template once, as a game would copy it, under a root of its own that goes with the scene.
        std::vector<eng::TemplateRef> templates;
        for (auto& [name, t] : world.templates_) templates.push_back(t);
        if (!templates.empty()) {
            eng::Object* scratch = world.CreateObject("templates");
            for (const eng::TemplateRef& t : templates)
                world.CallSafely(world.currentSceneFile().c_str(), [&] { world.Instantiate(t, scratch); });
        }
        if (i + 1 >= world.sceneCount()) break;
        world.LoadSceneNow(i + 1);
    }
    return world.faults();
}

}  // namespace brumelka::content
