/*
 * Resolves an operation by name through the registry, then invokes it or throws a ContentFault.
 */
#include "OnStart.h"

#include "Reflect.h"

namespace eng {

void OnStart::Start() {
    Object* to = target ? target : object();
    const Registry::Operation op = Registry::Get().FindOperation(*to, component, method);
    // Tested before invoke, so an unknown name is reported apart from a target lacking the
    // component.
    if (!op.known)
        throw ContentFault(world().currentSceneFile(), Place(), "no operation " + component + "." + method);
    if (!op.invoke)
        throw ContentFault(world().currentSceneFile(), Place(), to->Path() + " has no " + component);
    (*op.invoke)(*op.component, args);
}

}  // namespace eng
