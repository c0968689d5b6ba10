#pragma once
#include <Assets.h>
#include <Fault.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <ContentPath.h>
#include <Reflect.h>

namespace brumelka {

// The records of one phoneme's game, in board order. value is a scene's pack field (field of sceneFile):
// a pack-list path (a JSON file holding an array of record paths) or an inline array of record paths.
// Throws ContentFault for an unset field, a wrong shape, an unsafe path or a broken record.
template <class T>
std::vector<std::shared_ptr<const T>> LoadPack(const nlohmann::json& value, const std::string& sceneFile,
                                               const std::string& field, eng::Assets& assets) {
    auto checkedPath = [](const std::string& path, const std::string& file, const std::string& where) {
        if (auto problem = eng::ContentPathProblem(path))
            throw eng::ContentFault(file, where, path + ": " + *problem);
        return path;
    };
    std::string listFile = sceneFile;
    std::string listField = field;
    nlohmann::json list;
    if (value.is_string()) {
        listFile = checkedPath(value.get<std::string>(), sceneFile, field);
        listField.clear();
        list = assets.ReadJson(listFile);
        if (!list.is_array())
            throw eng::ContentFault(
                listFile, "pack list",
                std::string("expected an array of record paths, got ") + list.type_name());
    } else if (value.is_array()) {
        list = value;
    } else if (value.is_null()) {
        throw eng::ContentFault(sceneFile, field, "not set");
    } else {
        throw eng::ContentFault(
            sceneFile, field,
            std::string("expected a pack-list path or an array of record paths, got ") + value.type_name());
    }
    std::vector<std::shared_ptr<const T>> records;
    records.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string where = listField + "[" + std::to_string(i) + "]";
        if (!list[i].is_string())
            throw eng::ContentFault(listFile, where,
                                    std::string("expected a record path, got ") + list[i].type_name());
        records.push_back(assets.GetRecord<T>(checkedPath(list[i].get<std::string>(), listFile, where)));
    }
    return records;
}

}  // namespace brumelka

namespace eng {

// A game's pack field in a scene is read as a pack, with faults that name the pack list and the index.
template <class R>
struct FieldIO<std::vector<std::shared_ptr<const R>>> {
    static void Read(const nlohmann::json& j, LoadContext& c, std::vector<std::shared_ptr<const R>>& v) {
        v = brumelka::LoadPack<R>(j, c.sceneFile, c.where, c.world.assets);
    }
};

}  // namespace eng
