#include "Assets.h"

#include <algorithm>
#include <functional>
#include <set>

#include "ContentJson.h"
#include "ContentPath.h"
#include "DecoderPool.h"
#include "Math.h"
#include "Platform.h"

namespace eng {

namespace {
void Release(DecodedPicture& d) {
    if (d.surface) SDL_FreeSurface(d.surface);
    d.surface = nullptr;
}
}  // namespace

Prefetch::~Prefetch() {
    // Waited for: the program ends its decoders before SDL shuts down.
    for (auto& [path, job] : jobs_) {
        job.Cancel(Release);
        job.Wait();
    }
}

void Prefetch::Start(const std::string& root, const std::vector<std::string>& paths,
                     const std::map<std::string, SDL_Point>& drawn,
                     const std::map<std::string, DrawnRect>& fills) {
    // What the last screen asked for and never drew is not wanted any more: dropped if not begun, freed
    // once done if it is.
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (std::find(paths.begin(), paths.end(), it->first) != paths.end()) {
            ++it;
            continue;
        }
        it->second.Cancel(Release);
        it = jobs_.erase(it);
    }
    // Without worker threads each picture decodes when it is first drawn.
    if (!platform::HasThreads()) return;
    for (const std::string& p : paths) {
        if (ContentPathProblem(p) || jobs_.count(p)) continue;
        std::string full = InContent(root, p);
        auto size = drawn.find(p);
        SDL_Point at = size == drawn.end() ? SDL_Point{0, 0} : size->second;
        auto fill = fills.find(p);
        std::optional<DrawnRect> in;
        if (fill != fills.end() && size != drawn.end()) in = fill->second;
        jobs_.emplace(p, Decoding<DecodedPicture>([full, at, in] {
                          DecodedPicture d = DecodePictureFile(full);
                          // Halved here, as SpriteAsset::Texture would, so that the main thread never
                          // holds the full size.
                          for (int k = ShrinkFor(d.fullSize, at.x, at.y); d.surface && d.shrink < k;
                               d.shrink *= 2) {
                              SDL_Surface* half = Half(d.surface);
                              if (!half) break;
                              SDL_FreeSurface(d.surface);
                              d.surface = half;
                          }
                          // And scaled to the pixels it covers, as the first draw would scale it.
                          SDL_Point e = in && d.surface ? ExactSize(*in, d.fullSize) : SDL_Point{0, 0};
                          if (e.x > 0 && (e.x != d.surface->w || e.y != d.surface->h))
                              if (SDL_Surface* scaled = ScaleNearest(d.surface, e.x, e.y)) {
                                  SDL_FreeSurface(d.surface);
                                  d.surface = scaled;
                              }
                          d.exact = e.x > 0 && e.x == d.surface->w && e.y == d.surface->h;
                          // Coloured here too, as the renderer would at each copy.
                          if (d.exact && !SameColor(in->tint, Color{}) && BakeTint(d.surface, in->tint))
                              d.tint = in->tint;
                          return d;
                      }));
    }
}

std::optional<DecodedPicture> Prefetch::Take(const std::string& path) {
    auto it = jobs_.find(path);
    if (it == jobs_.end()) return std::nullopt;
    DecodedPicture d = it->second.Get();
    jobs_.erase(it);
    return d;
}

std::vector<std::string> ScenePictures(const nlohmann::json& scene) {
    std::vector<std::string> out;
    if (scene.contains("backgroundImage") && scene["backgroundImage"].is_string())
        out.push_back(scene["backgroundImage"].get<std::string>());
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
        if (!o.is_object()) return;
        if (auto img = o.find("image"); img != o.end() && img->is_object())
            if (auto sp = img->find("sprite"); sp != img->end() && sp->is_string())
                out.push_back(sp->get<std::string>());
        if (auto kids = o.find("children"); kids != o.end() && kids->is_array())
            for (auto& k : *kids) walk(k);
    };
    if (auto objs = scene.find("objects"); objs != scene.end() && objs->is_array())
        for (auto& o : *objs) walk(o);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::map<std::string, SDL_Point> ScenePictureSizes(const nlohmann::json& scene, float canvasScale) {
    std::map<std::string, SDL_Point> out;
    std::set<std::string> unknown;
    // scale: the product of the ancestors' scales; free: no ancestor lays its children out in cells.
    std::function<void(const nlohmann::json&, Vec2, bool)> walk = [&](const nlohmann::json& o, Vec2 scale,
                                                                      bool free) {
        if (!o.is_object()) return;
        // The scene is not read yet: every number is checked here as the loader checks it.
        auto number = [](const nlohmann::json& a, size_t i, float fallback) {
            std::optional<double> v =
                a.is_array() && a.size() > i ? NumberIn(a[i], -kMaxCoordinate, kMaxCoordinate) : std::nullopt;
            return v ? static_cast<float>(*v) : fallback;
        };
        const nlohmann::json none;
        const nlohmann::json& sc = o.contains("scale") ? o["scale"] : none;
        scale = {scale.x * number(sc, 0, 1), scale.y * number(sc, 1, 1)};
        if (auto img = o.find("image"); img != o.end() && img->is_object())
            if (auto sp = img->find("sprite"); sp != img->end() && sp->is_string()) {
                const std::string path = sp->get<std::string>();
                const nlohmann::json& size = o.contains("size") ? o["size"] : none;
                bool sliced = img->contains("slice") && NumberIn((*img)["slice"], 1e-9, kMaxCoordinate);
                bool stretches = o.contains("stretch") && o["stretch"] == true;
                if (!free || sliced || stretches) {
                    unknown.insert(path);
                } else {
                    // As the renderer asks for it: at rest, whatever animations do to the scale.
                    // Clamped as floats before they become pixel counts: nested scales may make any size.
                    auto pixels = [&](float extent, float k) {
                        float v = std::ceil(std::fabs(extent) * std::max(1.0f, std::fabs(k)) * canvasScale);
                        return v > 0 ? static_cast<int>(std::min(v, 16384.0f)) : 0;
                    };
                    int w = pixels(number(size, 0, 100), scale.x);
                    int h = pixels(number(size, 1, 100), scale.y);
                    SDL_Point& at = out[path];
                    at = {std::max(at.x, w), std::max(at.y, h)};
                }
            }
        if (auto l = o.find("layout"); l != o.end() && l->is_object() && l->value("type", "grid") == "grid")
            free = false;
        if (auto kids = o.find("children"); kids != o.end() && kids->is_array())
            for (auto& k : *kids) walk(k, scale, free);
    };
    if (auto objs = scene.find("objects"); objs != scene.end() && objs->is_array())
        for (auto& o : *objs) walk(o, {1, 1}, true);
    for (const std::string& p : unknown) out.erase(p);
    return out;
}

void Assets::Prefetch(const std::vector<std::string>& paths, const std::map<std::string, SDL_Point>& drawn,
                      const std::map<std::string, DrawnRect>& fills) {
    if (!decodeAhead) return;
    std::vector<std::string> needed;
    for (const std::string& p : paths) {
        auto it = sprites_.find(p);
        std::shared_ptr<SpriteAsset> live = it == sprites_.end() ? nullptr : it->second.lock();
        if (!live || !live->Ready()) needed.push_back(p);
    }
    prefetch_->Start(root_, needed, drawn, fills);
}
}  // namespace eng
