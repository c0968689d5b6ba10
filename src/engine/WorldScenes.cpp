// The scene list, and a scene read, shown and its pictures fetched ahead; the old scene goes first.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "ContentJson.h"
#include "ContentPath.h"
#include "Platform.h"
#include "Reflect.h"
#include "SceneFile.h"
#include "SceneLoader.h"
#include "Utf8.h"
#include "Widgets.h"
#include "World.h"

namespace eng {

void World::Boot() {
    // A scene list the game cannot use, or a first scene it cannot read, ends the program: there is no screen
    // to go on with. RunApp prints the fault and exits with status 1.
    const std::string kList = "scenes/scenes.json";
    nlohmann::json list = assets.ReadJson(kList);
    if (!list.is_array()) throw ContentFault(kList, "", "a list of scene file paths is needed, " + Got(list));
    if (list.empty()) throw ContentFault(kList, "", "no scenes; a list of scene file paths is needed");
    std::vector<std::string> files;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = "[" + std::to_string(i) + "]";
        if (!list[i].is_string())
            throw ContentFault(kList, at, "a scene file path is needed, " + Got(list[i]));
        const std::string& f = list[i].get_ref<const std::string&>();
        if (auto problem = ContentPathProblem(f))
            throw ContentFault(kList, at, "\"" + ValidUtf8(f.substr(0, 200)) + "\": " + *problem);
        files.push_back(f);
    }
    sceneFiles_ = std::move(files);
    ShowScene(0, ReadScene(sceneFiles_[0]));
}

void World::LoadScene(int index) {
    if (index < 0 || index >= sceneCount()) {
        ReportFault("scenes/scenes.json", "", "no scene " + std::to_string(index));
        return;
    }
    pendingScene_ = index;
}

bool World::LoadSceneNow(int index, const std::string* text) {
    MakeCurrent();
    if (locked()) {
        ReportFault("scenes/scenes.json", "",
                    "scene " + std::to_string(index) + " not loaded: the world is walking its objects");
        return false;
    }
    if (index < 0 || index >= sceneCount()) {
        ReportFault("scenes/scenes.json", "", "no scene " + std::to_string(index));
        return false;
    }
    const std::string& file = sceneFiles_[index];
    nlohmann::json scene;
    try {
        scene = text ? ExpandScene(ParseContentJson(*text, file), file) : ReadScene(file);
    } catch (const ContentFault& f) {
        ReportFault(f.what());
        return false;
    }
    ShowScene(index, scene);
    return true;
}

nlohmann::json World::ExpandScene(const nlohmann::json& raw, const std::string& file) {
    if (!raw.is_object()) throw ContentFault(file, "", "a scene object is needed, " + Got(raw));
    return ExpandSceneIncludes(raw, file, [this](const std::string& part) { return assets.ReadJson(part); });
}

nlohmann::json World::ReadScene(const std::string& file) {
    if (auto kept = assets.TakeKeptScene(file)) return std::move(*kept);
    return ExpandScene(assets.ReadJson(file), file);
}

void World::DoLoadScene(int index) {
    const std::string& file = sceneFiles_.at(index);
    nlohmann::json scene;
    try {
        scene = ReadScene(file);
    } catch (const ContentFault& f) {
        ReportFault(f.what());
        return;  // the current scene stays
    }
    ShowScene(index, scene);
}

void World::ShowScene(int index, const nlohmann::json& scene) {
    const std::string& file = sceneFiles_.at(index);
    assets.DropFontsOfEarlierScreens();
    // A press that belongs to the screen that goes reaches nothing on the new one: neither the finger still
    // down nor the rest of a double tap.
    pressedButton_ = nullptr;
    if (sceneIndex_ >= 0) input.Settle(clock_.time + Input::kSettleSeconds);
    // Pending removals in the old scene go with it; those under a persistent root still happen.
    auto rootOf = [](Object* o) {
        while (o->parent_) o = o->parent_;
        return o;
    };
    pendingDestroy_.erase(std::remove_if(pendingDestroy_.begin(), pendingDestroy_.end(),
                                         [&](Object* o) { return !rootOf(o)->persistent_; }),
                          pendingDestroy_.end());
    {
        // A root that an ending object makes joins once they have all gone.
        Lock lock(*this);
        for (auto it = roots_.begin(); it != roots_.end();) {
            if ((*it)->persistent_) {
                ++it;
                continue;
            }
            DropSequencesOf(it->get());
            std::unique_ptr<Object> dead = std::move(*it);
            it = roots_.erase(it);
            EndLifeOf(std::move(dead));
        }
    }
    // Class-wide state of the old scene's classes goes with it.
    Registry::Get().SceneEnded();
    // Components queued to start whose objects went with the old scene are never read again.
    ForgetDeadStarts();
    sceneIndex_ = index;
    background_ = Color{255, 244, 222, 255};
    if (auto bg = scene.find("background"); bg != scene.end() && !bg->is_null()) {
        bool ok = bg->is_array() && bg->size() == 3;
        unsigned char c[3] = {};
        for (size_t i = 0; ok && i < 3; ++i) {
            auto n = IntegerIn((*bg)[i], 0, 255);
            ok = n.has_value();
            if (ok) c[i] = static_cast<unsigned char>(*n);
        }
        if (ok)
            background_ = Color{c[0], c[1], c[2], 255};
        else
            ReportFault(file, "background", "three whole numbers from 0 to 255 are needed, " + Got(*bg));
    }
    backgroundImage_ = nullptr;
    if (auto bi = scene.find("backgroundImage"); bi != scene.end() && !bi->is_null()) {
        if (!bi->is_string())
            ReportFault(file, "backgroundImage", "a picture path is needed, " + Got(*bi));
        else if (auto problem = ContentPathProblem(bi->get_ref<const std::string&>()))
            ReportFault(file, "backgroundImage", *problem);
        else
            backgroundImage_ = assets.GetSprite(bi->get<std::string>());
    }
    CallSafely(file.c_str(), [&] { SceneLoader::LoadScene(*this, file, scene); });
    // The application's controllers live from the first scene on: without them no later screen works.
    if (index == 0)
        for (const std::string& name : startSceneClasses) {
            bool found = false;
            ForEachComponent(
                [&](Component& c) { found |= name == c.ClassName() && !c.object()->PendingDestroy(); });
            if (!found) ReportFault(file, name, "the start scene has no " + name);
        }
    if (onSceneBuilt) CallSafely(file.c_str(), [&] { onSceneBuilt(*this, index); });
    RunStarts(true);
    PrefetchShownPictures();
}

void World::PrefetchNewlyShownPictures() {
    if (sceneIndex_ < 0 || !assets.decodeAhead || !platform::HasThreads()) return;
    bool any = false;
    ForEachObject([&](Object& o) {
        auto* img = o.Get<Image>();
        if (any) return;
        any = img && img->enabled && img->sprite && !img->sprite->Ready() &&
              !assets.Prefetching(img->sprite->path()) && o.ActiveInHierarchy() && !o.PendingDestroy();
    });
    if (any) PrefetchShownPictures();
}

void World::PrefetchShownPictures() {
    // The screen as built, laid out: its pictures decode on worker threads, each at the size the renderer
    // will ask for (Renderer::DrawImage: at rest), so that no picture waits at full size for its turn.
    LayoutPass();
    const float cs = camera.Scale();
    std::vector<std::string> paths;
    std::map<std::string, SDL_Point> drawn;
    std::set<std::string> whole;  // nine-slices keep every pixel
    std::map<std::string, DrawnRect> fills;
    std::set<std::string> mixed;         // drawn at more than one size
    std::map<std::string, Sprite> made;  // made already, for an earlier screen
    ForEachObject([&](Object& o) {
        auto* img = o.Get<Image>();
        if (!img || !img->enabled || !img->sprite || !o.ActiveInHierarchy() || o.PendingDestroy()) return;
        const std::string& path = img->sprite->path();
        if (img->sprite->Ready()) {
            if (!img->sprite->Made() || img->sprite->heldElsewhere || img->slice > 0) return;
            made[path] = img->sprite;
        } else {
            paths.push_back(path);
        }
        if (img->slice > 0) {
            whole.insert(path);
            return;
        }
        const Vec2 ws = DetailScale(o);
        int w = static_cast<int>(std::ceil(o.size.x * ws.x * cs));
        int h = static_cast<int>(std::ceil(o.size.y * ws.y * cs));
        SDL_Point& at = drawn[path];
        at = {std::max(at.x, w), std::max(at.y, h)};
        // Scaled ahead to the pixels it covers, where every use covers the same.
        DrawnRect rest = RestRect(o, *img, cs);
        // In its colour, unless a button's press or state changes it.
        if (auto* b = o.Get<Button>(); !b || b->image() != img) rest.tint = img->color;
        if (!fills.count(path))
            fills[path] = rest;
        else if (!(fills[path] == rest))
            mixed.insert(path);
    });
    for (const std::string& p : mixed) fills.erase(p);
    // A picture a game keeps from screen to screen (a pack's) was made at the size an earlier screen drew it
    // at: made again for this one, rather than scaled at every frame it is drawn (a dragged piece at 4K:
    // a millisecond a frame).
    for (auto& [path, sprite] : made) {
        auto fill = fills.find(path);
        const SDL_Point want =
            fill == fills.end() ? SDL_Point{0, 0} : ExactSize(fill->second, sprite->PixelSize());
        const SDL_Point has = sprite->MadeExact();
        if (want.x > 0 && (has.x != want.x || has.y != want.y)) {
            sprite->DropTexture();
            paths.push_back(path);
        } else {
            drawn.erase(path);
            fills.erase(path);
        }
    }
    if (backgroundImage_ && !backgroundImage_->Ready()) whole.insert(backgroundImage_->path());
    paths.insert(paths.end(), whole.begin(), whole.end());
    for (const std::string& p : whole) drawn.erase(p);
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    // The background first: the largest picture, and the first the frame draws, so that a worker has begun
    // it before the main thread would have to decode it itself.
    if (backgroundImage_ && !backgroundImage_->Ready())
        if (auto it = std::find(paths.begin(), paths.end(), backgroundImage_->path()); it != paths.end())
            std::rotate(paths.begin(), it, it + 1);
    for (const std::string& p : whole) fills.erase(p);
    assets.Prefetch(paths, drawn, fills);
}

}  // namespace eng
