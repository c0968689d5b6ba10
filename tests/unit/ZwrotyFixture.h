// The phrases game's test fixture: the real scene played headless with the mouse and with a finger, with the
// default content or with small packs written over the built content.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "Collider.h"
#include "Draggable.h"
#include "Managers/ZwrotyManager.h"
#include "TestSupport.h"

namespace zwroty_test {

using brumelka::Draggable;
using brumelka::ZwrotyManager;
using nlohmann::json;

constexpr int kSz = 8;  // the phoneme these tests play, unless they play them all
const eng::Color kSpotEmpty{204, 225, 226, 250};
const eng::Color kShown{250, 250, 250, 250};

inline bool Same(eng::Color a, eng::Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The built content with the phrases pack of one phoneme replaced by records written here, and the scene's
// controller fields edited as a test needs.
class ZwrotyContent {
  public:
    ZwrotyContent(int gloska, const std::vector<json>& records, const json& fields = json::object()) {
        json f{{"zwroty_" + std::to_string(gloska), content.WriteRecords("Zwroty", records)}};
        f.merge_patch(fields);
        content.EditFields("zwroty.json", "ZwrotyManager", f);
    }
    std::string path() const { return content.path(); }

    // A board of the sz pack's pictures: `pieces` piece pictures and `grey` grey ones.
    static json Record(int pieces, int grey = 2) {
        static const char* const kPieces[] = {"mysz", "szafa", "kapelusz", "szalik", "koszula", "szyszka"};
        json r{{"kind", "Zwroty"}, {"imageTxt", "img/zwroty/sz/1.png"}, {"txtClip", "snd/zwroty/sz/1.ogg"}};
        r["DragImage"] = json::array();
        r["DragImageGrey"] = json::array();
        for (int i = 0; i < pieces; ++i)
            r["DragImage"].push_back(std::string("img/words/sz/") + kPieces[i] + ".png");
        for (int i = 0; i < grey; ++i)
            r["DragImageGrey"].push_back(std::string("img/zwroty/sz/") + kPieces[i] + "_grey.png");
        return r;
    }

  private:
    test::EditedContent content;
};

class Zwroty : public ::testing::Test {
  protected:
    // A piece let go or refused glides home in Draggable::kGlideSeconds (9 frames), then rests there.
    void GlideHome() { g.driver.Frames(10); }
    explicit Zwroty(const std::string& content = BRUMELKA_CONTENT, uint64_t seed = 3, int gloska = kSz)
        : g(content, seed) {
        g.Open(gloska, "btnGameZwroty");
        openedAt = g.world.frame();
        Settle();
    }
    ZwrotyManager& z() { return g.Controller<ZwrotyManager>(); }
    // The 25 frames of the pop-in, and the pointer's settling after the scene change.
    void Settle() { g.driver.Frames(30); }

    std::vector<Draggable*> Pieces() {
        std::vector<Draggable*> out;
        for (auto& o : z().Drag) out.push_back(o->Get<Draggable>());
        return out;
    }
    // The piece dealt that name ("1", "2", or a decoy's "3" and up).
    Draggable& Piece(const std::string& name) {
        for (Draggable* d : Pieces())
            if (d->objName == name) return *d;
        throw std::runtime_error("no piece " + name);
    }
    Draggable& Decoy() {
        for (Draggable* d : Pieces())
            if (d->objName != "1" && d->objName != "2") return *d;
        throw std::runtime_error("no decoy");
    }
    static eng::Vec2 At(const eng::Object& o) {
        eng::Vec3 p = o.WorldPosition();
        return {p.x, p.y};
    }
    static eng::Vec2 At(const Draggable& d) { return At(*d.object()); }
    eng::Object& Spot(int n) { return *(n == 1 ? z().spot1 : z().spot2); }
    static bool AtHome(const Draggable& d) {
        eng::Vec3 p = d.object()->WorldPosition();
        return p.x == d.startPosition.x && p.y == d.startPosition.y;
    }
    static bool Near(eng::Vec2 a, eng::Vec2 b) {
        return std::abs(a.x - b.x) < 0.5f && std::abs(a.y - b.y) < 0.5f;
    }

    // Press, then move the held pointer in `steps` frames to `to`.
    void PressAndMove(eng::Vec2 from, eng::Vec2 to, int steps = 10) {
        g.driver.Press(from);
        for (int i = 1; i <= steps; ++i)
            g.driver.Move({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    }
    void DragTo(const Draggable& d, eng::Vec2 to) {
        PressAndMove(At(d), to);
        g.driver.Release();
    }
    void Place(const std::string& name, int spot) { DragTo(Piece(name), At(Spot(spot))); }

    eng::Image& ImageOf(const eng::Object& o) { return *o.Get<eng::Image>(); }
    const brumelka::Zwroty& Board() { return *z().selectedZwroty.at(z().taskNr); }
    bool SpotEmpty(int n) {
        eng::Object& s = Spot(n);
        return !ImageOf(s).sprite && Same(ImageOf(s).color, kSpotEmpty) && s.Get<eng::Collider>()->isTrigger;
    }
    int Matches() const { return g.Plays("snd/match.ogg"); }
    int Clicks() const { return g.Plays("snd/click.ogg"); }
    int FaultsWith(const std::string& part) const {
        auto& f = g.world.faults();
        return static_cast<int>(std::count_if(
            f.begin(), f.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; }));
    }
    // The names dealt to the pieces are "1", "2" and two different decoys, each showing its picture.
    void ExpectAFairDeal() {
        std::vector<std::string> names;
        const brumelka::Zwroty& r = Board();
        for (Draggable* d : Pieces()) {
            names.push_back(d->objName);
            int picture = std::stoi(d->objName) - 1;
            ASSERT_GE(picture, 0);
            ASSERT_LT(picture, r.GetDragSpriteCount());
            EXPECT_EQ(ImageOf(*d->object()).sprite, r.GetDragSprite(picture)) << d->objName;
            EXPECT_TRUE(AtHome(*d));
            EXPECT_FALSE(d->onPosicion);
            EXPECT_TRUE(d->canByDragged);
            EXPECT_TRUE(Same(ImageOf(*d->object()).color, kShown));
            EXPECT_EQ(d->object()->name, "piece" + d->objName) << "a dump names the deal";
        }
        std::sort(names.begin(), names.end(), [](auto& a, auto& b) { return std::stoi(a) < std::stoi(b); });
        ASSERT_EQ(names.size(), 4u);
        EXPECT_EQ(names[0], "1");
        EXPECT_EQ(names[1], "2");
        EXPECT_NE(names[2], names[3]) << "the two decoys show the same picture";
        EXPECT_GE(std::stoi(names[2]), 3);
        EXPECT_TRUE(SpotEmpty(1));
        EXPECT_TRUE(SpotEmpty(2));
        EXPECT_EQ(z().Placed(), 0);
        EXPECT_FALSE(z().FirstPlaced());
    }

    test::GameRun g;
    uint64_t openedAt = 0;
};

// A small pack of records written by the test, made before the game that plays it.
struct WrittenPack {
    explicit WrittenPack(const std::vector<json>& records) : content(kSz, records) {}
    ZwrotyContent content;
};

}  // namespace zwroty_test
