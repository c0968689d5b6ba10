#pragma once
// Shared by the record kinds: reading record fields from JSON and checked list access.
#include <Assets.h>
#include <Fault.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace brumelka::record_json {

// Throws ContentFault unless j is a JSON object whose "kind" is kind.
void ExpectKind(const nlohmann::json& j, const std::string& file, std::string_view kind);

// A missing or null field is an empty list / none / 0; any other wrong type throws ContentFault.
std::vector<eng::Sprite> Sprites(const nlohmann::json& j, const std::string& file, const char* field,
                                 eng::Assets& assets);
std::vector<eng::Clip> Clips(const nlohmann::json& j, const std::string& file, const char* field,
                             eng::Assets& assets);
eng::Sprite OneSprite(const nlohmann::json& j, const std::string& file, const char* field,
                      eng::Assets& assets);
eng::Clip OneClip(const nlohmann::json& j, const std::string& file, const char* field, eng::Assets& assets);
float Number(const nlohmann::json& j, const std::string& file, const char* field);

int Count(std::size_t size);

[[noreturn]] void ThrowOutOfRange(const std::string& file, const char* field, int index, std::size_t count);

template <class V>
const typename V::value_type& At(const V& list, const std::string& file, const char* field, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        ThrowOutOfRange(file, field, index, list.size());
    return list[static_cast<std::size_t>(index)];
}

// A recording by picture index: the recording when there is one, none past the end; a negative index throws.
template <class V>
typename V::value_type ClipAt(const V& list, const std::string& file, const char* field, int index) {
    if (index < 0) ThrowOutOfRange(file, field, index, list.size());
    if (static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(index)];
}

}  // namespace brumelka::record_json
