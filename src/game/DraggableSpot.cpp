/*
 * Binds the operations listed in onFilled at Start, keeps those that bound in filledCalls_, and
 * runs them in list order on each Filled.
 */
#include "DraggableSpot.h"

#include "Reflect.h"
#include "SceneLoader.h"
#include "World.h"

namespace brumelka {

void DraggableSpot::Register() {
    eng::ClassDef<DraggableSpot>()
        .field("objName", &DraggableSpot::objName)
        .field("onFilled", &DraggableSpot::onFilled);
}

void DraggableSpot::Start() {
    // Emptied first, so a repeated Start does not double the calls.
    filledCalls_.clear();
    if (!onFilled.is_array()) {
        world().ReportFault(world().currentSceneFile(), Place("onFilled"), "a list of operations is needed");
        return;
    }
    for (const nlohmann::json& bind : onFilled)
        if (auto call = eng::SceneLoader::Bind(
                world(), object(), bind, world().currentSceneFile(), Place("onFilled"),
                [this](const std::string& name) { return world().FindByNameOrPath(name); }))
            filledCalls_.push_back(std::move(call));
}

// The loop walks a local copy, so an operation that changes filledCalls_ cannot disturb it.
void DraggableSpot::Filled() {
    // Each on its own: a fault in one does not keep the others from running.
    auto calls = filledCalls_;
    for (auto& call : calls) world().CallSafely("DraggableSpot.onFilled", call);
}

}  // namespace brumelka
