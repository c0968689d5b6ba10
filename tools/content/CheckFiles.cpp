// The files the content names: paths that may be used, and pictures, recordings, fonts and JSON that decode.
#include <Codecs.h>
#include <ContentJson.h>
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <tuple>

#include <ContentPath.h>
#include "Checker.h"

namespace brumelka::content::check {

namespace {

std::optional<json> Parse(const fs::path& full, std::string& why) {
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        why = "cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // As the game parses it: depth, size and numbers beyond a double are faults in the same words.
    return eng::TryParseContentJson(text.str(), why);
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
    if (!fs::exists(full, ec)) return "no such file";
    if (!fs::is_regular_file(full, ec)) return "not a file";
    if (kind == AssetKind::Json) return Decoded(path, kind);
    using Key = std::tuple<std::string, AssetKind, std::uintmax_t, fs::file_time_type::rep>;
    static std::map<Key, std::optional<std::string>> decoded;
    const Key key{fs::canonical(full, ec).string(), kind, fs::file_size(full, ec),
                  fs::last_write_time(full, ec).time_since_epoch().count()};
    if (auto it = decoded.find(key); it != decoded.end()) return it->second;
    return decoded[key] = Decoded(path, kind);
}

std::optional<std::string> Checker::Decoded(const std::string& path, AssetKind kind) {
    const fs::path full = Full(path);
    if (kind == AssetKind::Json) {
        std::string why;
        if (!Parse(full, why)) return why;
        return std::nullopt;
    }
    SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
    if (!rw) return std::string("cannot be read: ") + SDL_GetError();
    switch (kind) {
        case AssetKind::Picture: {
            eng::DecodedPicture picture = eng::DecodePicture(rw);
            if (!picture.surface) return picture.problem;
            SDL_FreeSurface(picture.surface);
            return std::nullopt;
        }
        case AssetKind::Recording: {
            unsigned char head[12] = {};
            const size_t got = SDL_RWread(rw, head, 1, sizeof head);
            const bool ogg = got >= 4 && std::equal(head, head + 4, "OggS");
            const bool wav =
                got == 12 && std::equal(head, head + 4, "RIFF") && std::equal(head + 8, head + 12, "WAVE");
            if (!ogg && !wav) {
                SDL_RWclose(rw);
                return "not an OGG or WAV recording";
            }
            SDL_RWseek(rw, 0, RW_SEEK_SET);
            std::string why;
            const std::vector<Sint16> samples = eng::DecodeRecording(eng::ReadAll(rw), why);
            if (!why.empty()) return "recording cannot be decoded: " + why;
            if (samples.empty()) return "recording holds no sound";
            return std::nullopt;
        }
        case AssetKind::Font: {
            if (!media_.fonts) {
                SDL_RWclose(rw);
                return std::nullopt;
            }
            TTF_Font* font = TTF_OpenFontRW(rw, 1, 16);
            if (!font) return std::string("font cannot be read: ") + TTF_GetError();
            TTF_CloseFont(font);
            return std::nullopt;
        }
        case AssetKind::Json:
            break;
    }
    SDL_RWclose(rw);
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
    std::error_code ec;
    const fs::path full = Full(path);
    if (!fs::is_regular_file(full, ec)) {
        const std::string why = fs::exists(full, ec) ? "not a file" : "no such file";
        if (file.empty())
            Fault(path, "", why);
        else
            Fault(file, field, path + ": " + why);
        return std::nullopt;
    }
    std::string why;
    auto j = Parse(full, why);
    if (!j) Fault(path, "", why);
    return j;
}

}  // namespace brumelka::content::check
