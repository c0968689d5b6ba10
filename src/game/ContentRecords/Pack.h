#pragma once
#include <Assets.h>
#include <Fault.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <ContentJson.h>
#include <ContentPath.h>
#include <Reflect.h>
#include <Utf8.h>

namespace brumelka {

// Entry i of a pack as a record path; throws ContentFault where the entry is written. The content check
// reads a pack's entries with it too.
inline std::string RecordPathEntry(const eng::ListSource& list, std::size_t i) {
    const nlohmann::json& entry = list.entries[i];
    if (!entry.is_string())
        throw eng::ContentFault(list.file, list.At(i), "expected a record path, " + eng::Got(entry));
    const std::string& path = entry.get_ref<const std::string&>();
    if (auto problem = eng::ContentPathProblem(path))
        throw eng::ContentFault(list.file, list.At(i),
                                "\"" + eng::ValidUtf8(path.substr(0, 200)) + "\": " + *problem);
    return path;
}

// The records of one phoneme's game, in board order. value is a scene's pack field (field of sceneFile),
// a list of record paths or the path of a pack list holding one, read as every list field is
// (eng::ReadListSource). Throws ContentFault for an unset field, a wrong shape, an unsafe path or a broken
// record: a pack is used whole or not at all.
template <class T>
std::vector<std::shared_ptr<const T>> LoadPack(const nlohmann::json& value, const std::string& sceneFile,
                                               const std::string& field, eng::Assets& assets) {
    const eng::ListSource list = eng::ReadListSource(
        value, sceneFile, field, [&](const std::string& path) { return assets.ReadJson(path); });
    std::vector<std::shared_ptr<const T>> records;
    records.reserve(list.entries.size());
    for (std::size_t i = 0; i < list.entries.size(); ++i)
        records.push_back(assets.GetRecord<T>(RecordPathEntry(list, i)));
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
