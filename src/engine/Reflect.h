#pragma once
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "Assets.h"
#include "ContentJson.h"
#include "ContentPath.h"
#include "Object.h"
#include "Utf8.h"
#include "Widgets.h"
#include "World.h"

namespace eng {

// What a scene file's field values are read against.
struct LoadContext {
    World& world;
    std::string sceneFile;
    std::string where;  // the object path and field, for faults
    std::function<Object*(const std::string&)> findObject;
    std::function<TemplateRef(const std::string&)> findTemplate;
    [[noreturn]] void Fail(const std::string& why) const { throw ContentFault(sceneFile, where, why); }
};

// A class's own name without its namespace ("Button"), for faults.
std::string ReadableTypeName(const char* mangled);
template <class T>
std::string ClassNameOf() {
    return ReadableTypeName(typeid(T).name());
}

template <class T, class = void>
struct FieldIO;

template <>
struct FieldIO<int> {
    static void Read(const nlohmann::json& j, LoadContext& c, int& v) {
        auto n = IntegerIn(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        if (!n) c.Fail("a whole number is needed, " + Got(j));
        v = *n;
    }
};
template <>
struct FieldIO<float> {
    static void Read(const nlohmann::json& j, LoadContext& c, float& v) {
        // Beyond float's range the conversion would be undefined.
        auto n = NumberIn(j, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
        if (!n)
            c.Fail(j.is_number() ? "a number within the range of a float is needed, " + Got(j)
                                 : "a number is needed, " + Got(j));
        v = static_cast<float>(*n);
    }
};
template <>
struct FieldIO<bool> {
    static void Read(const nlohmann::json& j, LoadContext& c, bool& v) {
        if (!j.is_boolean()) c.Fail("true or false is needed, " + Got(j));
        v = j.get<bool>();
    }
};
template <>
struct FieldIO<std::string> {
    static void Read(const nlohmann::json& j, LoadContext& c, std::string& v) {
        if (!j.is_string()) c.Fail("a text is needed, " + Got(j));
        const std::string& s = j.get_ref<const std::string&>();
        if (s.size() > kMaxTextBytes)
            c.Fail("a text of " + std::to_string(s.size()) + " bytes, more than the " +
                   std::to_string(kMaxTextBytes) + " a text may have");
        v = s;
    }
};
// A path in the content folder, checked as every read checks it.
inline std::string ContentPathField(const nlohmann::json& j, LoadContext& c, const char* what) {
    if (!j.is_string()) c.Fail(std::string(what) + " is needed, " + Got(j));
    const std::string& path = j.get_ref<const std::string&>();
    if (auto problem = ContentPathProblem(path))
        c.Fail("\"" + ValidUtf8(path.substr(0, 200)) + "\": " + *problem);
    return path;
}
template <>
struct FieldIO<Object*> {
    static void Read(const nlohmann::json& j, LoadContext& c, Object*& v) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (!j.is_string()) c.Fail("an object name is needed, " + Got(j));
        std::string name;
        FieldIO<std::string>::Read(j, c, name);
        v = c.findObject(name);
        if (!v) c.Fail("no object named \"" + name + "\"");
    }
};
template <class T>
struct FieldIO<Ref<T>> {
    static void Read(const nlohmann::json& j, LoadContext& c, Ref<T>& v) {
        T* raw = nullptr;
        FieldIO<T*>::Read(j, c, raw);
        v = raw;
    }
};
// A widget reference names the object that carries it.
template <class W>
struct FieldIO<W*, std::enable_if_t<std::is_base_of_v<Component, W>>> {
    static void Read(const nlohmann::json& j, LoadContext& c, W*& v) {
        Object* o = nullptr;
        FieldIO<Object*>::Read(j, c, o);
        v = o ? o->Get<W>() : nullptr;
        if (o && !v) c.Fail("object \"" + o->Path() + "\" has no " + ClassNameOf<W>());
    }
};
template <>
struct FieldIO<Sprite> {
    static void Read(const nlohmann::json& j, LoadContext& c, Sprite& v) {
        v = j.is_null() ? nullptr : c.world.assets.GetSprite(ContentPathField(j, c, "a picture path"));
    }
};
template <>
struct FieldIO<Clip> {
    static void Read(const nlohmann::json& j, LoadContext& c, Clip& v) {
        v = j.is_null() ? nullptr : c.world.assets.GetClip(ContentPathField(j, c, "a recording path"));
    }
};
template <>
struct FieldIO<TemplateRef> {
    static void Read(const nlohmann::json& j, LoadContext& c, TemplateRef& v) {
        std::string name;
        FieldIO<std::string>::Read(j, c, name);
        v = c.findTemplate(name);
        if (!v) c.Fail("no template named \"" + name + "\"");
    }
};
template <>
struct FieldIO<nlohmann::json> {
    static void Read(const nlohmann::json& j, LoadContext&, nlohmann::json& v) { v = j; }
};
// A content record, read once by its type's FromJson and shared by path.
template <class R>
struct FieldIO<std::shared_ptr<const R>, std::void_t<decltype(R::FromJson)>> {
    static void Read(const nlohmann::json& j, LoadContext& c, std::shared_ptr<const R>& v) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        v = c.world.assets.GetRecord<R>(ContentPathField(j, c, "a record path"));
    }
};
// A list is a JSON array, or the path of a JSON file that holds the array (ReadListSource). An entry that
// cannot be read is a fault of its own, named where the entry is written, and stays empty, so that the others
// keep their places.
template <class E>
struct FieldIO<std::vector<E>> {
    static void Read(const nlohmann::json& j, LoadContext& c, std::vector<E>& v) {
        const ListSource list = ReadListSource(
            j, c.sceneFile, c.where, [&](const std::string& path) { return c.world.assets.ReadJson(path); });
        v.clear();
        const std::string file = c.sceneFile, where = c.where;
        c.sceneFile = list.file;
        for (size_t i = 0; i < list.entries.size(); ++i) {
            c.where = list.At(i);
            E e{};
            try {
                FieldIO<E>::Read(list.entries[i], c, e);
            } catch (const ContentFault& f) {
                c.world.ReportFault(f.what());
            }
            v.push_back(std::move(e));
        }
        c.sceneFile = file;
        c.where = where;
    }
};

// Arguments of a method bound to a button: plain values only, range-checked as fields are.
template <class A>
A ArgFrom(const nlohmann::json& args, size_t i) {
    if (!args.is_array() || i >= args.size())
        throw std::runtime_error("missing argument " + std::to_string(i + 1));
    const nlohmann::json& a = args[i];
    auto fail = [&](const std::string& why) -> A {
        throw std::runtime_error("argument " + std::to_string(i + 1) + ": " + why + ", " + Got(a));
    };
    if constexpr (std::is_same_v<A, int>) {
        auto n = IntegerIn(a, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        return n ? *n : fail("a whole number is needed");
    } else if constexpr (std::is_same_v<A, float> || std::is_same_v<A, double>) {
        auto n = NumberIn(a, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
        return n ? static_cast<A>(*n) : fail("a number is needed");
    } else if constexpr (std::is_same_v<A, bool>) {
        return a.is_boolean() ? a.get<bool>() : fail("true or false is needed");
    } else if constexpr (std::is_same_v<A, std::string>) {
        return a.is_string() && a.get_ref<const std::string&>().size() <= kMaxTextBytes
                   ? a.get<std::string>()
                   : fail("a text of at most " + std::to_string(kMaxTextBytes) + " bytes is needed");
    } else {
        return a.get<A>();
    }
}

// A list field that needs at least `count` entries (the indices the class plays or shows by number).
struct AtLeast {
    size_t count;
};
// A field the scene must set (a template the class copies, an object it cannot do without).
struct Required {};

struct ClassInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> make;
    std::map<std::string, std::function<void(Component&, const nlohmann::json&, LoadContext&)>> fields;
    std::map<std::string, std::function<void(Component&, const nlohmann::json&)>> methods;
    int startOrder = 0;                      // lower starts first at a scene load
    std::map<std::string, size_t> required;  // fields the scene must set, with the fewest entries of a list
    std::function<void()> sceneEnded;        // clears the class-wide state that belongs to a scene
};

// Components are registered in one table by class name. A class reads and behaves the same in every world, so
// the table is the process's; what a world's scenes must hold is the world's (World::startSceneClasses).
class Registry {
  public:
    static Registry& Get();
    const ClassInfo* Find(const std::string& name) const;
    int StartOrder(const Component& c) const;
    // A public operation as a scene, a script or OnStart names it ("Component.Method"): the component of
    // `object` of class `type` (the first whose class has `method` when type is empty) and its operation.
    // Null `invoke` when there is none; `known` says whether such an operation exists at all (the class is
    // registered and has it), so that the caller can say "no operation X.Y" or "O has no X".
    struct Operation {
        Component* component = nullptr;
        const std::function<void(Component&, const nlohmann::json&)>* invoke = nullptr;
        bool known = false;
    };
    Operation FindOperation(Object& object, const std::string& type, const std::string& method) const;
    // A scene has ended: every class forgets the state its objects shared.
    void SceneEnded() const;
    // Every class registered, by name.
    const std::map<std::string, ClassInfo>& classes() const { return classes_; }
    void Add(ClassInfo info) { classes_[info.name] = std::move(info); }

  private:
    std::map<std::string, ClassInfo> classes_;
};

template <class T>
class ClassDef {
  public:
    ClassDef() {
        info_.name = T::kClassName;
        info_.make = [] { return std::make_unique<T>(); };
    }
    ~ClassDef() { Registry::Get().Add(std::move(info_)); }
    template <class F, class C>
    ClassDef& field(const std::string& name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        info_.fields[name] = [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            FieldIO<F>::Read(j, ctx, static_cast<T&>(c).*member);
        };
        return *this;
    }
    template <class E, class C>
    ClassDef& field(const std::string& name, std::vector<E> C::*member, AtLeast least) {
        static_assert(std::is_base_of_v<C, T>);
        info_.required[name] = least.count;
        info_.fields[name] = [member, least](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            auto& list = static_cast<T&>(c).*member;
            FieldIO<std::vector<E>>::Read(j, ctx, list);
            if (list.size() < least.count)
                ctx.Fail(std::to_string(list.size()) + " entries, at least " + std::to_string(least.count) +
                         " needed");
        };
        return *this;
    }
    template <class F, class C>
    ClassDef& field(const std::string& name, F C::*member, Required) {
        info_.required[name] = 0;
        return field(name, member);
    }
    template <class C, class... A>
    ClassDef& method(const std::string& name, void (C::*fn)(A...)) {
        static_assert(std::is_base_of_v<C, T>);
        info_.methods[name] = [fn](Component& c, const nlohmann::json& args) {
            Invoke(static_cast<T&>(c), fn, args, std::index_sequence_for<A...>{});
        };
        return *this;
    }
    // An operation with a body of its own, for operations that are not plain member functions.
    ClassDef& action(const std::string& name, std::function<void(T&, const nlohmann::json&)> fn) {
        info_.methods[name] = [fn](Component& c, const nlohmann::json& args) {
            fn(static_cast<T&>(c), args);
        };
        return *this;
    }
    ClassDef& startOrder(int order) {
        info_.startOrder = order;
        return *this;
    }
    ClassDef& sceneEnded(std::function<void()> clear) {
        info_.sceneEnded = std::move(clear);
        return *this;
    }

  private:
    template <class C, class... A, size_t... I>
    static void Invoke(T& t, void (C::*fn)(A...), const nlohmann::json& args, std::index_sequence<I...>) {
        (t.*fn)(ArgFrom<std::decay_t<A>>(args, I)...);
    }
    ClassInfo info_;
};

}  // namespace eng
