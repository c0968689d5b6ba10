#pragma once
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Driver.h"
#include "Registration.h"
#include "Widgets.h"
#include "World.h"

namespace test {

// The game run headless in-process, with the real scenes and content, a fixed seed and 60 frames a second.
class GameRun {
  public:
    explicit GameRun(
        const std::string& content = BRUMELKA_CONTENT, uint64_t seed = 1, double dt = 1.0 / 60,
        const std::string& endpoint = "https://127.0.0.1:1/register.php",  // nothing listens there
        int width = 1920, int height = 1080)
        : world(content), driver(world, width, height, dt) {
        brumelka::SetUpGameWorld(world);
        world.Seed(seed);
        world.http.endpointOverride = endpoint;
        world.audio.Open();
        world.Boot();
    }
    ~GameRun() { world.audio.Close(); }

    eng::Object* Find(const std::string& name) const { return world.FindByNameOrPath(name); }
    eng::Object& Must(const std::string& name) const {
        eng::Object* o = Find(name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }
    std::string TextOf(const std::string& name) const {
        auto* t = Must(name).Get<eng::Text>();
        return t ? t->text() : "<no text>";
    }
    bool Shown(const std::string& name) const { return Must(name).ActiveInHierarchy(); }
    void Tap(const std::string& name) {
        if (!driver.Tap(name)) throw std::runtime_error("cannot tap " + name);
    }
    void Tap(eng::Object* o) {
        driver.AwaitSettledPointer();
        world.LayoutPass();
        eng::Vec3 p = o->RestWorldPosition();
        driver.TapAt({p.x, p.y});
    }
    // The frame of the last play of a clip, or 0.
    uint64_t LastPlay(const std::string& clip) const {
        uint64_t f = 0;
        for (auto& s : world.audio.log())
            if (s.clip && *s.clip == clip) f = s.frame;
        return f;
    }
    // Opens a scene with a phoneme chosen, through the menus as a user would.
    void Open(int gloska, const std::string& gameButton) {
        Tap("btnAppStart");
        Tap("btnGloska" + std::to_string(gloska));
        Tap(gameButton);
    }
    // How many times a clip (by path) was played since start.
    int Plays(const std::string& clip) const {
        int n = 0;
        for (auto& s : world.audio.log())
            if (s.clip && *s.clip == clip) ++n;
        return n;
    }
    // The last play of a clip ran whole: no other play came before its samples ran out (in frames of 1/60 s).
    // Empty when it did, else what cut it.
    std::string PlayedWhole(const std::string& clip) {
        const auto& log = world.audio.log();
        size_t at = log.size();
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].clip && *log[i].clip == clip) at = i;
        if (at == log.size()) return "never played";
        const std::vector<Sint16>* samples = world.assets.GetClip(clip)->Samples();
        if (!samples) return "no samples";
        const double ends = static_cast<double>(log[at].frame) + samples->size() * 60.0 / 44100;
        for (size_t i = at + 1; i < log.size(); ++i)
            if (static_cast<double>(log[i].frame) < ends)
                return "cut at frame " + std::to_string(log[i].frame) + " (ends at " + std::to_string(ends) +
                       ") by " + log[i].clip.value_or("silence");
        return "";
    }
    template <class T>
    T& Controller() {
        T* t = world.FindObjectOfType<T>();
        if (!t) throw std::runtime_error("no controller");
        return *t;
    }

    eng::World world;
    eng::Headless driver;
};

// A content folder made by a test, removed with it.
class TempContent {
  public:
    TempContent() {
        dir = std::filesystem::temp_directory_path() /
              ("brumelka-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(dir / "scenes");
    }
    ~TempContent() { std::filesystem::remove_all(dir); }
    void Write(const std::string& rel, const std::string& text) const {
        std::filesystem::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
    }
    std::string path() const { return dir.string(); }
    std::filesystem::path dir;

  private:
    static inline int counter_ = 0;
};

// The built content with its pictures, sounds and packs linked and its scenes copied, for a test that gives a
// game records of its own.
class EditedContent {
  public:
    EditedContent() {
        namespace fs = std::filesystem;
        const fs::path built = BRUMELKA_CONTENT;
        for (const char* d : {"fonts", "img", "snd", "ui", "packs"})
            fs::create_directory_symlink(built / d, dir.dir / d);
        fs::copy(built / "scenes", dir.dir / "scenes", fs::copy_options::recursive);
    }
    // Writes the records as test/KIND_N.json and returns the list of their paths; a record given as a string
    // names one written before it (the same file twice).
    nlohmann::json WriteRecords(const std::string& kind, const std::vector<nlohmann::json>& records) const {
        nlohmann::json list = nlohmann::json::array();
        for (size_t i = 0; i < records.size(); ++i) {
            if (records[i].is_string()) {
                list.push_back(records[i]);
                continue;
            }
            std::string path = "test/" + kind + "_" + std::to_string(i + 1) + ".json";
            Write(path, records[i].dump());
            list.push_back(path);
        }
        return list;
    }
    // Merges `fields` into the fields of the scene's components of that type.
    void EditFields(const std::string& scene, const std::string& type, const nlohmann::json& fields) const {
        const std::filesystem::path file = dir.dir / "scenes" / scene;
        nlohmann::json j = nlohmann::json::parse(std::ifstream(file));
        for (auto& object : j["objects"])
            if (object.contains("components"))
                for (auto& c : object["components"])
                    if (c["type"] == type) c["fields"].merge_patch(fields);
        std::ofstream(file) << j.dump();
    }
    void Write(const std::string& rel, const std::string& text) const { dir.Write(rel, text); }
    std::string path() const { return dir.path(); }

  private:
    TempContent dir;
};

}  // namespace test
