#include "World.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <set>

#include "ContentJson.h"
#include "ContentPath.h"
#include "Reflect.h"
#include "SceneFile.h"
#include "SceneLoader.h"
#include "Utf8.h"
#include "Widgets.h"

namespace eng {

namespace {
World* g_world = nullptr;
SequenceClock g_fallbackClock;
}  // namespace

SequenceClock& CurrentClock() {
    return g_world ? g_world->clock_ : g_fallbackClock;
}
World* CurrentWorld() {
    return g_world;
}

World::World(std::string contentRoot) : assets(std::move(contentRoot)), rng_(std::random_device{}()) {
    g_world = this;
    assets.onFault = [this](const std::string& m) { ReportFault(m); };
}

World::~World() {
    for (auto& s : sequences_) s.handle.destroy();
    sequences_.clear();
    roots_.clear();
    if (g_world == this) g_world = nullptr;
}

int World::RandomRange(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    std::uniform_int_distribution<int> d(min, maxExclusive - 1);
    return d(rng_);
}

void World::Log(const std::string& line) {
    log_.push_back(line);
    SDL_Log("%s", line.c_str());
}

void World::ReportFault(const std::string& raw) {
    // Faults quote content: keep them short and valid UTF-8, so that the log and the dump can hold them.
    constexpr size_t kMaxFault = 1000;
    std::string what = ValidUtf8(raw.size() > kMaxFault ? raw.substr(0, kMaxFault) + "..." : raw);
    if (!faultSeen_.insert(what).second) return;
    faults_.push_back(what);
    if (faultsToStderr) std::cerr << "fault: " << what << "\n";
}

bool World::OpenURL(const std::string& url) {
    std::string lower = url;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) {
        ReportFault("link refused, not http or https: " + url);
        return false;
    }
    openedUrls_.push_back(url);
    if (!headless) SDL_OpenURL(url.c_str());
    return true;
}

// ---------------------------------------------------------------- scenes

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
        ReportFault("scenes/scenes.json: no scene " + std::to_string(index));
        return;
    }
    pendingScene_ = index;
}

bool World::LoadSceneNow(int index, const std::string* text) {
    g_world = this;
    if (index < 0 || index >= sceneCount()) {
        ReportFault("scenes/scenes.json: no scene " + std::to_string(index));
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
    assets.DropFonts();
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
            ReportFault(file + ": background: three whole numbers from 0 to 255 are needed, " + Got(*bg));
    }
    backgroundImage_ = nullptr;
    if (auto bi = scene.find("backgroundImage"); bi != scene.end() && !bi->is_null()) {
        if (!bi->is_string())
            ReportFault(file + ": backgroundImage: a picture path is needed, " + Got(*bi));
        else if (auto problem = ContentPathProblem(bi->get_ref<const std::string&>()))
            ReportFault(file + ": backgroundImage: " + *problem);
        else
            backgroundImage_ = assets.GetSprite(bi->get<std::string>());
    }
    CallSafely(file.c_str(), [&] { SceneLoader::LoadScene(*this, file, scene); });
    // The application's controllers live from the first scene on: without them no later screen works.
    if (index == 0)
        for (auto& [className, info] : Registry::Get().classes()) {
            if (!info.inStartScene) continue;
            const std::string& name = className;  // a lambda takes a name, not a binding (clang 14)
            bool found = false;
            ForEachComponent(
                [&](Component& c) { found |= name == c.ClassName() && !c.object()->PendingDestroy(); });
            if (!found) ReportFault(file + ": " + name + ": the start scene has no " + name);
        }
    RunStarts(true);
    PrefetchShownPictures();
}

void World::PrefetchShownPictures() {
    // The screen as built, laid out: its pictures decode on worker threads, each at the size the renderer
    // will ask for (Renderer::DrawImage: at rest), so that no picture waits at full size for its turn.
    LayoutPass();
    const float cs = camera.Scale();
    std::vector<std::string> paths;
    std::map<std::string, SDL_Point> drawn;
    std::set<std::string> whole;  // nine-slices keep every pixel
    ForEachObject([&](Object& o) {
        auto* img = o.Get<Image>();
        if (!img || !img->enabled || !img->sprite || img->sprite->Ready() || !o.ActiveInHierarchy() ||
            o.PendingDestroy())
            return;
        const std::string& path = img->sprite->path();
        paths.push_back(path);
        if (img->slice > 0) {
            whole.insert(path);
            return;
        }
        Vec2 ws = o.WorldScale();
        int w = static_cast<int>(std::ceil(o.size.x * std::max(1.0f, std::fabs(ws.x)) * cs));
        int h = static_cast<int>(std::ceil(o.size.y * std::max(1.0f, std::fabs(ws.y)) * cs));
        SDL_Point& at = drawn[path];
        at = {std::max(at.x, w), std::max(at.y, h)};
    });
    if (backgroundImage_ && !backgroundImage_->Ready()) whole.insert(backgroundImage_->path());
    paths.insert(paths.end(), whole.begin(), whole.end());
    for (const std::string& p : whole) drawn.erase(p);
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    assets.Prefetch(paths, drawn);
}

// ---------------------------------------------------------------- objects

Object* World::CreateObject(const std::string& name, Object* parent) {
    auto o = std::make_unique<Object>(*this, name);
    o->serial_ = nextSerial_++;
    if (parent) return parent->AddChild(std::move(o));
    roots_.push_back(std::move(o));
    return roots_.back().get();
}

Object* World::Instantiate(const TemplateRef& t, Object* parent) {
    if (!t) throw ContentFault(currentSceneFile(), "template", "none");
    return SceneLoader::Instantiate(*this, t, parent);
}

void World::RegisterNew(Object* o) {
    for (auto& c : o->components_) {
        c->serial_ = nextSerial_++;
        pendingStart_.emplace_back(c.get(), c->Life());
    }
}

void World::Destroy(Object* o) {
    if (!o || o->pendingDestroy_) return;
    std::function<void(Object*)> mark = [&](Object* x) {
        x->pendingDestroy_ = true;
        for (auto& c : x->children_) mark(c.get());
    };
    mark(o);
    pendingDestroy_.push_back(o);
}

void World::MarkPersistent(Object* o) {
    while (o && o->parent_) o = o->parent_;  // only a root survives a scene load
    if (o) o->persistent_ = true;
}

void World::ForEachObject(const std::function<void(Object&)>& f) const {
    std::function<void(Object&)> walk = [&](Object& o) {
        f(o);
        for (size_t i = 0; i < o.children_.size(); ++i) walk(*o.children_[i]);
    };
    for (size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i]);
}

void World::ForEachComponent(const std::function<void(Component&)>& f) const {
    ForEachObject([&](Object& o) {
        for (size_t i = 0; i < o.components_.size(); ++i) f(*o.components_[i]);
    });
}

Object* World::FindByNameOrPath(const std::string& key, bool activeOnly) const {
    Object* found = nullptr;
    ForEachObject([&](Object& o) {
        if (found || o.pendingDestroy_ || (activeOnly && !o.ActiveInHierarchy())) return;
        if (o.name == key || o.Path() == key) found = &o;
    });
    return found;
}

void World::EndLifeOf(std::unique_ptr<Object> dead) {
    if (!dead) return;
    std::function<void(Object&)> hear = [&](Object& o) {
        for (auto& c : o.components_) CallSafely(c->ClassName(), [&] { c->OnDestroy(); });
        for (auto& ch : o.children_) hear(*ch);
    };
    hear(*dead);
    dead.reset();
}

// ---------------------------------------------------------------- the frame

void World::CallSafely(const char* what, const std::function<void()>& f) {
    try {
        f();
    } catch (const ContentFault& e) {
        ReportFault(e.what());
    } catch (const std::exception& e) {
        ReportFault(std::string(what) + ": " + e.what());
    }
}

void World::ForgetDeadStarts() {
    std::erase_if(pendingStart_, [](auto& entry) { return entry.second.expired(); });
}

void World::RunStarts(bool sceneStart) {
    ForgetDeadStarts();
    if (!startComponents) return;
    while (!pendingStart_.empty()) {
        std::vector<std::pair<Component*, std::weak_ptr<void>>> batch;
        batch.swap(pendingStart_);
        if (sceneStart) {
            auto& reg = Registry::Get();
            std::stable_sort(batch.begin(), batch.end(), [&](auto& a, auto& b) {
                return reg.StartOrder(*a.first) < reg.StartOrder(*b.first);
            });
        }
        for (auto& [starting, life] : batch) {
            Component* c = starting;  // a lambda takes a name, not a binding (clang 14)
            // A component whose object was destroyed before its first frame never starts.
            if (life.expired() || c->object()->PendingDestroy() || c->started_) continue;
            c->started_ = true;
            CallSafely(c->ClassName(), [&] { c->Start(); });
        }
    }
}

namespace {

// The children of an object that has grown by `ext` on each side follow it: on the canvas, those in its
// outer thirds go with their edge and grids stretch unless they say otherwise; deeper down, only those that
// name an anchor or a stretch. Whatever grew passes its growth on the same way.
void FollowGrowth(Object& parent, Vec2 ext, bool canvas) {
    for (auto& child : parent.children()) {
        Object& c = *child;
        if (!canvas && c.anchorX == Object::kAuto && c.anchorY == Object::kAuto && c.stretch == Object::kAuto)
            continue;
        auto side = [&](int anchor, float at, float third) {
            if (anchor != Object::kAuto) return anchor;
            if (!canvas) return 0;
            return at > third ? 1 : at < -third ? -1 : 0;
        };
        int ax = side(c.anchorX, c.localPosition.x, (parent.size.x - parent.grown().x) / 6);
        int ay = side(c.anchorY, c.localPosition.y, (parent.size.y - parent.grown().y) / 6);
        const Layout* layout = c.Get<Layout>();
        bool stretch = c.stretch == Object::kAuto ? canvas && layout && layout->kind == Layout::Kind::Grid
                                                  : c.stretch == 1;
        c.FollowCanvas({ax * ext.x, ay * ext.y},
                       {stretch && ax == 0 ? 2 * ext.x : 0, stretch && ay == 0 ? 2 * ext.y : 0});
        if (c.grown().x > 0 || c.grown().y > 0) FollowGrowth(c, {c.grown().x / 2, c.grown().y / 2}, false);
    }
}

}  // namespace

void World::FitCanvas() {
    // A root of the reference size is the canvas: it grows to the window, and its children follow their
    // edges into the extension.
    const Vec2 ext = camera.Extension();
    for (auto& root : roots_) {
        Object& r = *root;
        Vec2 designed{r.size.x - r.grown_.x, r.size.y - r.grown_.y};
        if (r.parent_ || std::fabs(designed.x - Camera::kWidth) > 1 ||
            std::fabs(designed.y - Camera::kHeight) > 1)
            continue;
        r.FollowCanvas({0, 0}, {2 * ext.x, 2 * ext.y});
        FollowGrowth(r, ext, true);
    }
}

void World::LayoutPass() {
    FitCanvas();
    std::vector<Layout*> fits;
    ForEachObject([&](Object& o) {
        if (!o.ActiveInHierarchy()) return;
        if (auto* l = o.Get<Layout>()) {
            l->Arrange();
            fits.push_back(l);
        }
    });
    // Inner blocks first: an outer fit measures what the inner ones show.
    for (auto it = fits.rbegin(); it != fits.rend(); ++it) (*it)->Fit();
}

Button* World::HitButton(Vec2 p) const {
    Object* hit = nullptr;
    std::function<void(Object&)> walk = [&](Object& o) {
        if (!o.activeSelf() || o.pendingDestroy_) return;
        if (auto* img = o.Get<Image>(); img && img->raycastTarget) {
            Vec3 c = o.WorldPosition();
            Vec2 s = o.WorldScale();
            float hw = std::fabs(o.size.x * s.x) / 2, hh = std::fabs(o.size.y * s.y) / 2;
            if (hw > 0 && hh > 0 && p.x >= c.x - hw && p.x <= c.x + hw && p.y >= c.y - hh && p.y <= c.y + hh)
                hit = &o;
        }
        for (auto& ch : o.children_) walk(*ch);
    };
    for (auto& r : roots_) walk(*r);
    for (Object* o = hit; o; o = o->parent_)
        if (auto* b = o->Get<Button>()) return b;
    return nullptr;
}

void World::ProcessClicks() {
    Vec2 p = camera.ScreenToWorld(input.position().x, input.position().y);
    if (input.pressedThisFrame()) {
        Button* b = HitButton(p);
        pressedButton_ = (b && b->Clickable()) ? b : nullptr;
        pressedLife_ = pressedButton_ ? pressedButton_->Life() : std::weak_ptr<void>();
        if (pressedButton_) pressedButton_->pressed = true;
    }
    if (input.releasedThisFrame()) {
        Button* b = pressedLife_.expired() ? nullptr : pressedButton_;
        pressedButton_ = nullptr;
        if (b) {
            b->pressed = false;
            if (HitButton(p) == b && b->Clickable()) b->Click();
        }
    }
}

void World::Frame(float dt) {
    g_world = this;
    lastDt_ = dt;
    clock_.frame++;
    clock_.time += dt;
    // 1. input: the caller fed this frame's events; lay out so hit tests see where things are.
    LayoutPass();
    // 2. physics
    CallSafely("physics", [&] { physics.Step(*this, dt); });
    // 3. UI clicks
    ProcessClicks();
    // 4. starts, then updates in creation order
    RunStarts(false);
    std::vector<std::pair<Component*, std::weak_ptr<void>>> live;
    ForEachComponent([&](Component& c) {
        if (c.enabled && c.started_ && c.object()->ActiveInHierarchy() && !c.object()->PendingDestroy())
            live.emplace_back(&c, c.Life());
    });
    std::stable_sort(live.begin(), live.end(),
                     [](auto& a, auto& b) { return a.first->serial_ < b.first->serial_; });
    for (auto& [updating, life] : live) {
        Component* c = updating;  // a lambda takes a name, not a binding (clang 14)
        if (!life.expired()) CallSafely(c->ClassName(), [&] { c->Update(dt); });
    }
    // 5. web requests, then sequences
    http.Poll();
    RunSequences();
    // 6. render: the caller draws after Frame returns.
    // 7. end of frame
    EndOfFrame();
}

void World::EndOfFrame() {
    while (!pendingDestroy_.empty()) {
        std::vector<Object*> batch;
        batch.swap(pendingDestroy_);
        for (Object* o : batch) {
            DropSequencesOf(o);
            std::unique_ptr<Object> dead;
            if (o->parent_) {
                dead = o->parent_->DetachChild(o);
            } else {
                auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == o; });
                if (it != roots_.end()) {
                    dead = std::move(*it);
                    roots_.erase(it);
                }
            }
            EndLifeOf(std::move(dead));
        }
    }
    ForgetDeadStarts();
    if (pendingScene_ >= 0) {
        int index = std::exchange(pendingScene_, -1);
        DoLoadScene(index);
    }
    // The events up to the next frame arrive at this frame's time.
    input.SetTime(clock_.time);
}

bool World::Idle() const {
    // The pointer's settle ends at a deadline, as a timed wait does.
    return sequences_.empty() && !input.settling() && IdleButForTimedWaits();
}

bool World::IdleButForTimedWaits() const {
    if (pendingScene_ >= 0 || !pendingStart_.empty() || !pendingDestroy_.empty()) return false;
    for (auto& s : sequences_)
        if (Innermost(s.handle).promise().wait.kind != WaitState::Kind::Seconds) return false;
    if (input.held() || http.inFlight() > 0) return false;
    bool busy = false;
    ForEachComponent([&](Component& c) {
        if (!busy && c.enabled && c.object()->ActiveInHierarchy() && c.NeedsFrames()) busy = true;
    });
    return !busy;
}

void World::ReleaseTextures() {
    ForEachComponent([](Component& c) {
        if (auto* t = dynamic_cast<Text*>(&c)) t->DropCache();
    });
    assets.DropTextures();
}

}  // namespace eng
