#include "OnStart.h"

#include "Reflect.h"

namespace eng {

void OnStart::Start() {
    Object* to = target ? target : object();
    const ClassInfo* info = Registry::Get().Find(component);
    if (!info || !info->methods.count(method))
        throw ContentFault(world().currentSceneFile(), object()->Path() + ".OnStart",
                           "no operation " + component + "." + method);
    for (auto& c : to->components())
        if (component == c->ClassName()) {
            info->methods.at(method)(*c, args);
            return;
        }
    throw ContentFault(world().currentSceneFile(), object()->Path() + ".OnStart",
                       to->Path() + " has no " + component);
}

}  // namespace eng
