#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Assets.h"
#include "Audio.h"
#include "Camera.h"
#include "Http.h"
#include "Input.h"
#include "Microphone.h"
#include "Object.h"
#include "Physics.h"
#include "Template.h"

namespace eng {

class Button;

class World {
  public:
    explicit World(std::string contentRoot);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- services ----
    Assets assets;
    Audio audio;
    Microphone microphone;
    Input input;
    Http http;
    Physics physics;
    Camera camera;

    // Game time in seconds: the sum of the frame steps so far.
    double time() const { return clock_.time; }
    uint64_t frame() const { return clock_.frame; }
    float lastDeltaTime() const { return lastDt_; }

    int RandomRange(int min, int maxExclusive);  // min when the range is empty
    void Seed(uint64_t seed) { rng_.seed(seed); }
    void Log(const std::string& line);
    const std::vector<std::string>& logLines() const { return log_; }
    const std::vector<std::string>& faults() const { return faults_; }
    // A fault met and gone past, kept once per distinct text (at most 1000 bytes, valid UTF-8) and written
    // to stderr: `what` as a caught ContentFault says it, or where and why (FaultText).
    void ReportFault(const std::string& what);
    void ReportFault(const std::string& file, const std::string& field, const std::string& why) {
        ReportFault(FaultText(file, field, why));
    }
    bool faultsToStderr = true;  // each new fault is also written to stderr
    // False: scenes are built and awake but nothing starts (a tool that reads scenes as the game does).
    bool startComponents = true;
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Opens http and https links only; anything else is refused and logged as a fault.
    bool OpenURL(const std::string& url);
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    bool headless = false;
    // Child-safe: the quit button needs a long press, links open nothing.
    bool kiosk = false;

    // ---- scenes ----
    // Reads the scene list (scenes/scenes.json) and loads scene 0.
    void Boot();
    // The classes the first scene of this world's scene list must hold, one component each (the application's
    // controllers, without which no later screen works): a start scene without one is a fault. Set by the
    // program that plays the scenes, before Boot.
    std::vector<std::string> startSceneClasses;
    // Once a scene's objects are made, before they start: the program may add its own to every screen.
    std::function<void(World&, int)> onSceneBuilt;
    int sceneCount() const { return static_cast<int>(sceneFiles_.size()); }
    int sceneIndex() const { return sceneIndex_; }
    // The scene with that index replaces the current one at the end of this frame.
    void LoadScene(int index);
    // Loads scene `index` at once, outside a frame, as a scene change would: for tools that read every scene
    // as the game does. `text`, when given, stands for the scene file's content. False (and a fault) when the
    // scene cannot be read; the current scene then stays.
    bool LoadSceneNow(int index, const std::string* text = nullptr);
    Color background() const { return background_; }
    // Drawn to cover the whole window, margins included, behind the canvas.
    const Sprite& backgroundImage() const { return backgroundImage_; }

    // ---- objects ----
    Object* CreateObject(const std::string& name, Object* parent = nullptr);
    // Copies a template as the last child of parent (or as a root); creation handlers run at once.
    Object* Instantiate(const TemplateRef& t, Object* parent);
    void Destroy(Object* o);  // takes effect at the end of the frame
    void MarkPersistent(Object* o);
    const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
    Object* FindByNameOrPath(const std::string& nameOrPath, bool activeOnly = false) const;
    void ForEachObject(const std::function<void(Object&)>& f) const;

    // The oldest live component of class T (not waiting for removal), or null.
    template <class T>
    T* FindObjectOfType() const {
        T* best = nullptr;
        ForEachComponent([&](Component& c) {
            if (auto* t = dynamic_cast<T*>(&c))
                if (!c.object()->PendingDestroy() && (!best || c.serial_ < best->serial_)) best = t;
        });
        return best;
    }
    template <class T>
    int CountObjectsOfType() const {
        int n = 0;
        ForEachComponent([&](Component& c) {
            if (dynamic_cast<T*>(&c) && !c.object()->PendingDestroy()) ++n;
        });
        return n;
    }
    void ForEachComponent(const std::function<void(Component&)>& f) const;
    // True while the world walks its own objects (as Box2D's `locked`): within ForEachObject and
    // ForEachComponent, and while ending lives (OnDestroy). A root made then joins the roots when the walk
    // ends; no object leaves the tree then (DetachChild and LoadSceneNow refuse, with a fault), as removals
    // happen at the end of the frame.
    bool locked() const { return locked_ > 0; }

    // ---- sequences ----
    Coroutine StartCoroutine(Component& owner, Task task, std::initializer_list<Life> targets = {});
    size_t runningSequences() const { return sequences_.size(); }
    bool SequenceRunning(uint64_t id) const;
    void StopSequence(uint64_t id);

    // ---- the frame ----
    // One frame, in this order:
    //   1. input (the caller has fed this frame's events to `input`)
    //   2. physics: colliders synced from their objects, step, trigger-enter callbacks
    //   3. UI clicks: a released press over the pressed button fires it
    //   4. Start of components created since the last frame, then per-frame updates in creation order
    //   5. web requests polled, then sequences whose wait has ended resume
    //   6. end of frame: removals take effect; a requested scene load happens, and the pointer settles
    //      (Input::Settle): the press held then and those of the next 0.3 s reach nothing
    //   7. render, by the caller once Frame has returned: what is drawn is the frame's end state, so that
    //      an object removed in this frame is never drawn again and a new scene shows in its first frame
    void Frame(float dt);
    // Lays out every layout group (also done inside Frame; exposed for the driver and the renderer).
    void LayoutPass();
    // The canvas grows to the window's shape and its children follow their edges (see Object::anchorX).
    void FitCanvas();
    // True when the next frame would change nothing unless an event arrives.
    bool Idle() const;
    // True when only time can change the world: no scene load, start or removal pending, every sequence in
    // a timed wait, the pointer up, no web request in flight, no component needing frames. The next change
    // then comes with an event or at NextWaitDeadline (the pointer's settle included).
    bool IdleButForTimedWaits() const;
    // Textures die with their renderer: call before destroying it.
    void ReleaseTextures();
    // Game time at which the earliest timed wait, or the pointer's settle, ends (infinity when none).
    double NextWaitDeadline() const;

    // The topmost button under a world point, for pointer presses.
    Button* HitButton(Vec2 world) const;

    // The file of the scene on screen ("" before the first), which faults name.
    std::string currentSceneFile() const { return sceneIndex_ >= 0 ? sceneFiles_[sceneIndex_] : ""; }

    // For the scene loader: new objects get their serials and wait for their Start; a call whose fault is
    // logged once and ends there; the current scene's templates.
    void RegisterNew(Object* o);
    void CallSafely(const char* what, const std::function<void()>& f);
    std::map<std::string, TemplateRef> templates_;
    // Which templates the copies of each template were seen to spawn, so that a cycle is refused.
    std::map<std::string, std::set<std::string>> templateSpawns_;

  private:
    friend class Component;
    friend SequenceClock& CurrentClock();
    friend class SceneLoader;
    // Held while the world walks its objects; the last one to go lets the roots made meanwhile in.
    class Lock {
      public:
        explicit Lock(const World& w);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

      private:
        World& world_;
    };
    struct Sequence {
        Task::Handle handle;
        Component* owner;
        Life ownerLife;
        std::vector<Life> targets;  // objects it acts on but does not own
        uint64_t id = 0;
        bool stopped = false;
    };

    // This world becomes the one CurrentWorld and CurrentClock answer for.
    void MakeCurrent();
    void RunStarts(bool sceneStart);
    // Nothing queued to start outlives its component.
    void ForgetDeadStarts();
    void ProcessClicks();
    void RunSequences();
    void EndOfFrame();
    void DoLoadScene(int index);
    void PrefetchShownPictures();
    // Pictures that came into view during a screen (a board's next round) decode on the workers side by
    // side before the frame that shows them, instead of one after another on this thread as it draws them.
    void PrefetchNewlyShownPictures();
    // The scene file read and its parts put in place; throws ContentFault when it cannot be used at all.
    nlohmann::json ReadScene(const std::string& file);
    nlohmann::json ExpandScene(const nlohmann::json& raw, const std::string& file);
    void ShowScene(int index, const nlohmann::json& scene);
    void DropSequencesOf(Object* o);
    // Every component of the tree hears its end of life, then the tree goes.
    void EndLifeOf(std::unique_ptr<Object> o);
    void ResumeSequence(std::list<Sequence>::iterator it);
    bool SequenceGone(const Sequence& s) const;

    SequenceClock clock_;
    float lastDt_ = 1.0f / 60;
    std::mt19937_64 rng_;
    std::vector<std::string> log_, faults_, openedUrls_;
    std::set<std::string> faultSeen_;
    bool quitRequested_ = false;

    std::vector<std::string> sceneFiles_;
    int sceneIndex_ = -1;
    int pendingScene_ = -1;
    Color background_{255, 244, 222, 255};
    Sprite backgroundImage_;

    std::vector<std::unique_ptr<Object>> roots_;
    mutable int locked_ = 0;
    std::vector<std::unique_ptr<Object>> lockedRoots_;  // made while locked, in the order made
    std::vector<Object*> pendingDestroy_;
    std::vector<std::pair<Component*, std::weak_ptr<void>>> pendingStart_;
    std::list<Sequence> sequences_;
    uint64_t nextSerial_ = 1;
    uint64_t nextSequenceId_ = 1;
    Button* pressedButton_ = nullptr;
    std::weak_ptr<void> pressedLife_;
};

// The world whose frame is running (for awaiters and helpers that have no component at hand).
World* CurrentWorld();

}  // namespace eng
