// Where the sentences tiles stand on the canvas, from their scene's objects and their records' positions.
#include <Camera.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "Checker.h"

namespace brumelka::content::check {

namespace {

// A scene object as its scene places it at the reference size: its parent's origin and scale along x on
// the canvas, and its own width there.
struct Placed {
    float parentX = 0, parentScale = 1, width = 0;
};

float Coordinate(const json& object, const char* key, float fallback) {
    const json* v = Member(object, key);
    return v && v->is_array() && !v->empty() && (*v)[0].is_number() ? (*v)[0].get<float>() : fallback;
}

// The first object named `key` (a name or a path), depth first, as the scene's references find it.
std::optional<Placed> FindPlaced(const json& objects, const std::string& key, const std::string& parent,
                                 float parentX, float parentScale, int depth) {
    if (!objects.is_array() || depth > kMaxDepth) return std::nullopt;
    for (const json& o : objects) {
        const json* name = Member(o, "name");
        if (!name || !name->is_string()) continue;
        const std::string path =
            parent.empty() ? name->get<std::string>() : parent + "/" + name->get<std::string>();
        const float scale = parentScale * Coordinate(o, "scale", 1);
        if (*name == key || path == key)
            return Placed{parentX, parentScale, scale * Coordinate(o, "size", 100)};
        if (const json* children = Member(o, "children"))
            if (auto found = FindPlaced(*children, key, path, parentX + parentScale * Coordinate(o, "pos", 0),
                                        scale, depth + 1))
                return found;
    }
    return std::nullopt;
}

std::string Units(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

}  // namespace

// Each sentences board's tiles, at their record's x positions in the scene's tiles btnImg1 … btnImg4,
// stay apart and inside the reference area, which every screen shape shows whole.
void Checker::CheckTilePlaces(const ManagerUse& use,
                              const std::vector<std::shared_ptr<const Zdania>>& records) {
    auto scene = scenes_.find(use.scene);
    if (scene == scenes_.end()) return;
    std::array<std::optional<Placed>, 4> tiles;
    for (int i = 0; i < 4; ++i) {
        const json* ref = Member(use.fields, ("btnImg" + std::to_string(i + 1)).c_str());
        if (ref && ref->is_string())
            tiles[i] = FindPlaced(scene->second.value("objects", json::array()), ref->get<std::string>(), "",
                                  0, 1, 0);
    }
    const float edge = eng::Camera::kWidth / 2;
    for (const auto& record : records) {
        if (!record) continue;
        const float x[] = {record->xPozChange1, record->xPozChange2, record->xPozChange3,
                           record->xPozChange4};
        const bool shown[] = {record->GetImage1() != nullptr, record->GetImage2() != nullptr,
                              record->GetImage3() != nullptr, record->GetImage4() != nullptr};
        float centre[4] = {};
        for (int i = 0; i < 4; ++i) {
            if (!shown[i] || !tiles[i]) continue;
            centre[i] = tiles[i]->parentX + tiles[i]->parentScale * x[i];
            const float half = tiles[i]->width / 2;
            if (std::abs(centre[i]) + half > edge)
                Fault(record->file(), "xPozChange" + std::to_string(i + 1),
                      "tile " + std::to_string(i + 1) +
                          " reaches past the edge of the screen (its centre at " + Units(centre[i]) +
                          " on the canvas, " + Units(half) + " either side; the screen shows " +
                          Units(-edge) + " to " + Units(edge) + ") " +
                          Scope(use, ("btnImg" + std::to_string(i + 1)).c_str()));
            for (int j = 0; j < i; ++j) {
                if (!shown[j] || !tiles[j]) continue;
                const float needed = (tiles[i]->width + tiles[j]->width) / 2;
                if (std::abs(centre[i] - centre[j]) < needed)
                    Fault(record->file(), "xPozChange" + std::to_string(i + 1),
                          "tile " + std::to_string(i + 1) + " overlaps tile " + std::to_string(j + 1) +
                              " (centres " + Units(std::abs(centre[i] - centre[j])) + " apart, " +
                              Units(needed) + " needed) " +
                              Scope(use, ("btnImg" + std::to_string(i + 1)).c_str()));
            }
        }
    }
}

}  // namespace brumelka::content::check
