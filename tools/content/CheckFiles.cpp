// The files the content names: paths that may be used, and pictures, recordings, fonts and JSON that decode.
#include <Codecs.h>
#include <ContentFile.h>
#include <ContentJson.h>
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <tuple>

#include <ContentPath.h>
#include "Checker.h"

namespace brumelka::content::check {

namespace {

// As the game reads it: the file (a regular one, within its cap, never waited on), then its depth, size
// and numbers beyond a double, in the same words. Nullopt with why; read says whether it was read at all.
std::optional<json> Parse(const fs::path& full, std::string& why, bool& read) {
    std::vector<unsigned char> bytes;
    read = eng::ReadContentFile(full.string(), eng::ContentKind::Json, bytes, why);
    if (!read) return std::nullopt;
    return eng::TryParseContentJson(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), why);
}

eng::ContentKind ReadAs(AssetKind kind) {
    switch (kind) {
        case AssetKind::Picture:
            return eng::ContentKind::Picture;
        case AssetKind::Recording:
            return eng::ContentKind::Recording;
        case AssetKind::Font:
            return eng::ContentKind::Font;
        case AssetKind::Json:
            break;
    }
    return eng::ContentKind::Json;
}

}  // namespace

Media::Media() {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    fonts = TTF_Init() == 0;
}

Media::~Media() {
    if (fonts) TTF_Quit();
}

std::optional<AssetKind> KindByExtension(std::string_view path) {
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot))
        return std::nullopt;
    std::string ext(path.substr(dot + 1));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "png") return AssetKind::Picture;
    if (ext == "ogg" || ext == "wav") return AssetKind::Recording;
    if (ext == "ttf" || ext == "otf") return AssetKind::Font;
    if (ext == "json") return AssetKind::Json;
    return std::nullopt;
}

// A path read at (file, field): faults there and returns false when it may not be used.
bool Checker::Usable(const std::string& path, const std::string& file, const std::string& field) {
    if (auto problem = eng::ContentPathProblem(path)) {
        Fault(file, field, "\"" + path + "\": " + *problem);
        return false;
    }
    return true;
}

// Why the file at path does not serve as kind, or nullopt when it does. A picture, recording or font is
// decoded once per run of the program whatever folder or link names it (the same file, size and time).
std::optional<std::string> Checker::Problem(const std::string& path, AssetKind kind) {
    std::error_code ec;
    const fs::path full = Full(path);
    // Only a regular file is worth remembering; what anything else is the reader says.
    if (kind == AssetKind::Json || !fs::is_regular_file(full, ec)) return Decoded(path, kind);
    using Key = std::tuple<std::string, AssetKind, std::uintmax_t, fs::file_time_type::rep>;
    static std::map<Key, std::optional<std::string>> decoded;
    const Key key{fs::canonical(full, ec).string(), kind, fs::file_size(full, ec),
                  fs::last_write_time(full, ec).time_since_epoch().count()};
    if (auto it = decoded.find(key); it != decoded.end()) return it->second;
    return decoded[key] = Decoded(path, kind);
}

std::optional<std::string> Checker::Decoded(const std::string& path, AssetKind kind) {
    const fs::path full = Full(path);
    std::string why;
    if (kind == AssetKind::Json) {
        bool read = false;
        if (!Parse(full, why, read)) return why;
        return std::nullopt;
    }
    std::vector<unsigned char> bytes;
    if (!eng::ReadContentFile(full.string(), ReadAs(kind), bytes, why)) return why;
    switch (kind) {
        case AssetKind::Picture: {
            eng::DecodedPicture picture = eng::DecodePicture(bytes);
            if (!picture.surface) return picture.problem;
            SDL_FreeSurface(picture.surface);
            return std::nullopt;
        }
        case AssetKind::Recording: {
            if (eng::DecodeRecording(bytes, why).empty()) return why;
            return std::nullopt;
        }
        case AssetKind::Font: {
            why = eng::FontProblem(bytes);
            if (!why.empty()) return why;
            if (!media_.fonts) return std::nullopt;
            TTF_Font* font = TTF_OpenFontRW(eng::RWFromBytes(std::move(bytes)), 1, 16);
            if (!font) return std::string("cannot be opened: ") + TTF_GetError();
            TTF_CloseFont(font);
            return std::nullopt;
        }
        case AssetKind::Json:
            break;
    }
    return std::nullopt;
}

void Checker::CheckAsset(const std::string& path, AssetKind kind, const std::string& file,
                         const std::string& field) {
    if (!Usable(path, file, field)) return;
    const auto key = std::make_pair(Normal(path), kind);
    auto it = assetProblems_.find(key);
    if (it == assetProblems_.end()) it = assetProblems_.emplace(key, Problem(path, kind)).first;
    if (it->second) Fault(file, field, path + ": " + *it->second);
}

// The JSON file at path, named at (file, field); a missing file is a fault there, a malformed one in
// itself. An empty file means path is the root of the check.
std::optional<json> Checker::LoadJson(const std::string& path, const std::string& file,
                                      const std::string& field) {
    std::string why;
    bool read = false;
    auto j = Parse(Full(path), why, read);
    if (!read) {
        if (file.empty())
            Fault(path, "", why);
        else
            Fault(file, field, path + ": " + why);
    } else if (!j) {
        Fault(path, "", why);
    }
    return j;
}

}  // namespace brumelka::content::check
