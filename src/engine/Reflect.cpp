/*
 * Answers questions about component classes from one process-wide table keyed by class name.
 * ClassDef fills the table when it is destroyed; the lookups here then read it through Find. A
 * component whose class is not registered is passed over or given a default, not reported.
 */
#include "Reflect.h"

#include <cxxabi.h>

#include <cstdlib>

#include "OnStart.h"

namespace eng {

Registry& Registry::Get() {
    static Registry r;
    static bool engineClasses = false;
    if (!engineClasses) {
        engineClasses = true;  // before registering: registering calls back into Get
        // This temporary dies at the semicolon, and its destructor adds the finished entry through
        // Get, so r must already exist.
        ClassDef<OnStart>()
            .field("target", &OnStart::target)
            .field("component", &OnStart::component)
            .field("method", &OnStart::method)
            .field("args", &OnStart::args);
    }
    return r;
}

std::string ReadableTypeName(const char* mangled) {
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    // Keeps what follows the last "::", so "eng::Button" gives "Button".
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

const ClassInfo* Registry::Find(const std::string& name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : &it->second;
}

Registry::Operation Registry::FindOperation(Object& object, const std::string& type,
                                            const std::string& method) const {
    Operation op;
    if (!type.empty()) {
        const ClassInfo* info = Find(type);
        // Settled from the table alone, so it holds even when the object carries no such
        // component.
        op.known = info && info->methods.count(method);
    }
    for (auto& c : object.components()) {
        const ClassInfo* ci = Find(c->ClassName());
        if (!ci || (!type.empty() && type != ci->name)) continue;
        auto m = ci->methods.find(method);
        if (m == ci->methods.end()) continue;
        op.component = c.get();
        // Points into the table: registering the class again would invalidate it.
        op.invoke = &m->second;
        op.known = true;
        return op;
    }
    return op;
}

int Registry::StartOrder(const Component& c) const {
    const ClassInfo* i = Find(c.ClassName());
    // Unregistered classes rank with the default 0, after negative orders.
    return i ? i->startOrder : 0;
}

void Registry::SceneEnded() const {
    for (auto& [name, info] : classes_)
        if (info.sceneEnded) info.sceneEnded();
}

}  // namespace eng
