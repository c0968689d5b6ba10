#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "Assets.h"
#include "Object.h"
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

template <class T, class = void>
struct FieldIO;

template <>
struct FieldIO<int> {
    static void Read(const nlohmann::json& j, LoadContext& c, int& v) {
        if (!j.is_number()) c.Fail("a number is needed");
        v = j.get<int>();
    }
};
template <>
struct FieldIO<float> {
    static void Read(const nlohmann::json& j, LoadContext& c, float& v) {
        if (!j.is_number()) c.Fail("a number is needed");
        v = j.get<float>();
    }
};
template <>
struct FieldIO<bool> {
    static void Read(const nlohmann::json& j, LoadContext& c, bool& v) {
        if (!j.is_boolean()) c.Fail("true or false is needed");
        v = j.get<bool>();
    }
};
template <>
struct FieldIO<std::string> {
    static void Read(const nlohmann::json& j, LoadContext& c, std::string& v) {
        if (!j.is_string()) c.Fail("a text is needed");
        v = j.get<std::string>();
    }
};
template <>
struct FieldIO<Object*> {
    static void Read(const nlohmann::json& j, LoadContext& c, Object*& v) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (!j.is_string()) c.Fail("an object name is needed");
        v = c.findObject(j.get<std::string>());
        if (!v) c.Fail("no object named \"" + j.get<std::string>() + "\"");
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
        if (o && !v) c.Fail("object \"" + o->Path() + "\" has no " + typeid(W).name());
    }
};
template <>
struct FieldIO<Sprite> {
    static void Read(const nlohmann::json& j, LoadContext& c, Sprite& v) {
        if (!j.is_null() && !j.is_string()) c.Fail("a picture path is needed");
        v = j.is_null() ? nullptr : c.world.assets.GetSprite(j.get<std::string>());
    }
};
template <>
struct FieldIO<Clip> {
    static void Read(const nlohmann::json& j, LoadContext& c, Clip& v) {
        if (!j.is_null() && !j.is_string()) c.Fail("a recording path is needed");
        v = j.is_null() ? nullptr : c.world.assets.GetClip(j.get<std::string>());
    }
};
template <>
struct FieldIO<TemplateRef> {
    static void Read(const nlohmann::json& j, LoadContext& c, TemplateRef& v) {
        if (!j.is_string()) c.Fail("a template name is needed");
        v = c.findTemplate(j.get<std::string>());
        if (!v) c.Fail("no template named \"" + j.get<std::string>() + "\"");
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
        if (!j.is_string()) c.Fail("a record path is needed");
        v = c.world.assets.GetRecord<R>(j.get<std::string>());
    }
};
// A list is a JSON array, or the path of a JSON file that holds the array (a pack list).
template <class E>
struct FieldIO<std::vector<E>> {
    static void Read(const nlohmann::json& j, LoadContext& c, std::vector<E>& v) {
        nlohmann::json list = j;
        if (j.is_string()) list = c.world.assets.ReadJson(j.get<std::string>());
        if (!list.is_array()) c.Fail("a list is needed");
        v.clear();
        std::string where = c.where;
        for (size_t i = 0; i < list.size(); ++i) {
            c.where = where + "[" + std::to_string(i) + "]";
            E e{};
            FieldIO<E>::Read(list[i], c, e);
            v.push_back(std::move(e));
        }
        c.where = where;
    }
};

// Arguments of a method bound to a button: plain values only.
template <class A>
A ArgFrom(const nlohmann::json& args, size_t i) {
    if (i >= args.size()) throw std::runtime_error("missing argument " + std::to_string(i + 1));
    return args[i].get<A>();
}

struct ClassInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> make;
    std::map<std::string, std::function<void(Component&, const nlohmann::json&, LoadContext&)>> fields;
    std::map<std::string, std::function<void(Component&, const nlohmann::json&)>> methods;
    int startOrder = 0;                // lower starts first at a scene load
    std::function<void()> sceneEnded;  // clears the class-wide state that belongs to a scene
};

// Components are registered in one table by class name.
class Registry {
  public:
    static Registry& Get();
    const ClassInfo* Find(const std::string& name) const;
    int StartOrder(const Component& c) const;
    // A scene has ended: every class forgets the state its objects shared.
    void SceneEnded() const;
    void Add(ClassInfo info) { classes_[info.name] = std::move(info); }

  private:
    std::map<std::string, ClassInfo> classes_;
};

template <class T>
class ClassDef {
  public:
    explicit ClassDef(std::string name) {
        info_.name = std::move(name);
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
