/*
 * Keeps the tree of game objects consistent while handlers run in the middle of a walk or a
 * removal. New roots go into the root list, or into a side list while a walk holds the lock;
 * Destroy only marks a tree and queues its top, and EndLifeOf later tells the components and frees
 * it. CallSafely turns exceptions from handlers into faults, which ReportFault shortens and keeps
 * once each. One global pointer names the current world for code that has none at hand.
 */
#include "World.h"

#include <SDL.h>

#include <algorithm>
#include <iostream>

#include "Platform.h"
#include "SceneLoader.h"
#include "Utf8.h"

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

void World::MakeCurrent() {
    g_world = this;
}

World::World(std::string contentRoot) : assets(std::move(contentRoot)), rng_(std::random_device{}()) {
    MakeCurrent();
    assets.onFault = [this](const std::string& m) { ReportFault(m); };
}

World::~World() {
    // Coroutine frames go first, while the objects they may point to still exist; g_world is
    // cleared last, so CurrentWorld still answers during the teardown.
    for (auto& s : sequences_) s.handle.destroy();
    sequences_.clear();
    roots_.clear();
    if (g_world == this) g_world = nullptr;
}

int World::RandomRange(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // The distribution includes both ends, hence the - 1: (2, 5) gives 2, 3 or 4.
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
    // Cutting can split a multi-byte character, so the repair comes after it. Duplicates are
    // judged on the result: two long faults that differ only past byte 1000 count as one.
    std::string what = ValidUtf8(raw.size() > kMaxFault ? raw.substr(0, kMaxFault) + "..." : raw);
    if (!faultSeen_.insert(what).second) return;
    faults_.push_back(what);
    if (faultsToStderr) std::cerr << "fault: " << what << "\n";
}

bool World::OpenURL(const std::string& url) {
    // The lowered copy serves the scheme test alone; the link is opened as given, since paths can
    // be case-sensitive.
    std::string lower = url;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) {
        ReportFault("link refused, not http or https: " + url);
        return false;
    }
    if (kiosk) {
        // A child in the kiosk never leaves the game for a browser.
        Log("kiosk: link not opened: " + url);
        return false;
    }
    openedUrls_.push_back(url);
    if (!headless) platform::OpenUrl(url);
    return true;
}

void World::CallSafely(const char* what, const std::function<void()>& f) {
    try {
        f();
    } catch (const ContentFault& e) {
        ReportFault(e.what());
    } catch (const std::exception& e) {
        ReportFault(std::string(what) + ": " + e.what());
    }
}

// ---------------------------------------------------------------- objects

World::Lock::Lock(const World& w) : world_(const_cast<World&>(w)) {
    ++world_.locked_;
}

World::Lock::~Lock() {
    // Locks nest, so only the outermost one moves the waiting roots over.
    if (--world_.locked_ > 0) return;
    for (auto& o : world_.lockedRoots_) world_.roots_.push_back(std::move(o));
    world_.lockedRoots_.clear();
}

Object* World::CreateObject(const std::string& name, Object* parent) {
    auto o = std::make_unique<Object>(*this, name);
    o->serial_ = nextSerial_++;
    // A child joins its parent at once even under a lock, so a walk still to pass that parent's
    // children reaches it.
    if (parent) return parent->AddChild(std::move(o));
    auto& roots = locked() ? lockedRoots_ : roots_;
    roots.push_back(std::move(o));
    return roots.back().get();
}

Object* World::Instantiate(const TemplateRef& t, Object* parent) {
    if (!t) throw ContentFault(currentSceneFile(), "template", "none");
    return SceneLoader::Instantiate(*this, t, parent);
}

void World::RegisterNew(Object* o) {
    for (auto& c : o->components_) {
        c->serial_ = nextSerial_++;
        // The Life beside the raw pointer lets the queue tell when the component has gone.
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
    // Destroying a child and then its parent queues both, the child first; the reverse order
    // queues only the parent.
    pendingDestroy_.push_back(o);
}

void World::MarkPersistent(Object* o) {
    while (o && o->parent_) o = o->parent_;  // only a root survives a scene load
    if (o) o->persistent_ = true;
}

void World::ForEachObject(const std::function<void(Object&)>& f) const {
    Lock lock(*this);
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
        // The walk cannot stop early, so after the first match the rest are passed over.
        if (found || o.pendingDestroy_ || (activeOnly && !o.ActiveInHierarchy())) return;
        if (o.name == key || o.Path() == key) found = &o;
    });
    return found;
}

void World::EndLifeOf(std::unique_ptr<Object> dead) {
    if (!dead) return;
    Lock lock(*this);
    // By index: a handler may add a component or a child to the tree that is ending.
    std::function<void(Object&)> hear = [&](Object& o) {
        for (size_t i = 0; i < o.components_.size(); ++i) {
            Component* c = o.components_[i].get();
            CallSafely(c->ClassName(), [&] { c->OnDestroy(); });
        }
        for (size_t i = 0; i < o.children_.size(); ++i) hear(*o.children_[i]);
    };
    hear(*dead);
    // Freed here because a parameter outlives the local lock: destructors still run under it.
    dead.reset();
}

}  // namespace eng
