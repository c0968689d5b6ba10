// The phrases game played headless on the real scene, with the mouse (press, move, release) and with a
// finger: with the default content, and with small packs of its own written over the built content.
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

using brumelka::Draggable;
using brumelka::ZwrotyManager;
using nlohmann::json;

namespace {

constexpr int kSz = 8;  // the phoneme these tests play, unless they play them all
const eng::Color kSpotEmpty{204, 225, 226, 250};
const eng::Color kShown{250, 250, 250, 250};

bool Same(eng::Color a, eng::Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The built content with the phrases pack of one phoneme replaced by records written here, and the scene's
// controller fields edited as a test needs.
class ZwrotyContent {
  public:
    ZwrotyContent(int gloska, const std::vector<json>& records, const json& fields = json::object()) {
        namespace fs = std::filesystem;
        const fs::path built = BRUMELKA_CONTENT;
        for (const char* d : {"fonts", "img", "snd", "ui", "packs"})
            fs::create_directory_symlink(built / d, dir.dir / d);
        fs::copy(built / "scenes", dir.dir / "scenes", fs::copy_options::recursive);
        json list = json::array();
        for (size_t i = 0; i < records.size(); ++i) {
            // A record given as a string names a record written before it: the same file twice.
            if (records[i].is_string()) {
                list.push_back(records[i]);
                continue;
            }
            std::string path = "test/Zwroty_" + std::to_string(i + 1) + ".json";
            dir.Write(path, records[i].dump());
            list.push_back(path);
        }
        const fs::path file = dir.dir / "scenes" / "zwroty.json";
        json scene = json::parse(std::ifstream(file));
        for (auto& object : scene["objects"])
            if (object.contains("components"))
                for (auto& c : object["components"])
                    if (c["type"] == "ZwrotyManager") {
                        c["fields"]["zwroty_" + std::to_string(gloska)] = list;
                        c["fields"].merge_patch(fields);
                    }
        std::ofstream(file) << scene.dump();
    }
    std::string path() const { return dir.path(); }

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
    test::TempContent dir;
};

class Zwroty : public ::testing::Test {
  protected:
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
        EXPECT_EQ(Draggable::matchDragObj, 0);
        EXPECT_FALSE(Draggable::machOne);
    }

    test::GameRun g;
    uint64_t openedAt = 0;
};

TEST_F(Zwroty, TheSceneStartsOnTheFirstBoardOfThePackDealtAndSpoken) {
    EXPECT_EQ(g.TextOf("txtGloskaName"), "Głoska SZ");
    EXPECT_EQ(g.TextOf("txtPlanszaNr"), "1 / " + std::to_string(z().taskCount));
    EXPECT_EQ(z().taskCount, static_cast<int>(z().selectedZwroty.size()));
    EXPECT_EQ(z().selectedZwroty, z().zwroty_8);
    EXPECT_FALSE(g.Shown("txtBrawo"));
    EXPECT_FALSE(g.Shown("btnLeft"));
    EXPECT_TRUE(g.Shown("btnRight"));
    EXPECT_EQ(ImageOf(*z().imgTxt->object()).sprite, Board().GetTxtImage());
    EXPECT_EQ(z().txtClip, Board().GetClip());
    EXPECT_FALSE(z().isReScale);
    EXPECT_EQ(Draggable::nowDragObj, "null");
    ExpectAFairDeal();
    g.driver.Seconds(2);
    EXPECT_EQ(g.LastPlay("snd/games/zwroty_nazwa.ogg"), openedAt + 30);
    EXPECT_EQ(g.LastPlay("snd/games/zwroty_opis.ogg"), openedAt + 102);
    // The phrase picture says the phrase.
    ASSERT_TRUE(Board().GetClip());
    const std::string phrase = Board().GetClip()->path();
    EXPECT_EQ(g.Plays(phrase), 0);
    g.Tap("imgTxt");
    EXPECT_EQ(g.Plays(phrase), 1);
    g.Tap("btnOpis");
    EXPECT_EQ(g.Plays("snd/games/zwroty_opis.ogg"), 2);
}

// What one drop onto a spot does on a fresh board: only "1" on spot 1 stays.
struct Drop {
    const char* piece;  // "decoy": a decoy piece
    int spot;
    bool locks;
};

TEST_F(Zwroty, OnAFreshBoardOnlyTheFirstAnswerOnTheFirstSpotStays) {
    const Drop drops[] = {{"2", 2, false},     {"1", 2, false},     {"2", 1, false},
                          {"decoy", 1, false}, {"decoy", 2, false}, {"1", 1, true}};
    for (const Drop& drop : drops) {
        SCOPED_TRACE(std::string(drop.piece) + " on spot " + std::to_string(drop.spot));
        Draggable& d = std::string(drop.piece) == "decoy" ? Decoy() : Piece(drop.piece);
        DragTo(d, At(Spot(drop.spot)));
        g.driver.Frames(1);
        EXPECT_EQ(d.onPosicion, drop.locks);
        EXPECT_TRUE(drop.locks ? Near(At(d), At(Spot(drop.spot))) : AtHome(d));
        EXPECT_TRUE(d.canByDragged != drop.locks) << "the pointer was released";
        EXPECT_EQ(Draggable::nowDragObj, "null");
    }
    // Locked: invisible on its spot, and the spot shows the grey picture and takes no more pieces.
    Draggable& one = Piece("1");
    EXPECT_FALSE(ImageOf(*one.object()).sprite);
    EXPECT_TRUE(Same(ImageOf(*one.object()).color, eng::Color{0, 0, 0, 0}));
    EXPECT_EQ(ImageOf(Spot(1)).sprite, Board().GetDragSpriteGrey(0));
    EXPECT_TRUE(Same(ImageOf(Spot(1)).color, kShown));
    EXPECT_FALSE(Spot(1).Get<eng::Collider>()->isTrigger);
    EXPECT_TRUE(SpotEmpty(2));
    EXPECT_EQ(Draggable::matchDragObj, 1);
    EXPECT_TRUE(Draggable::machOne);
    EXPECT_EQ(Matches(), 0);
    EXPECT_FALSE(g.Shown("txtBrawo"));
    // A decoy let go on the filled spot goes home too: the spot is no longer a trigger, and it is no home.
    DragTo(Decoy(), At(Spot(1)));
    g.driver.Frames(1);
    EXPECT_TRUE(AtHome(Decoy()));
}

TEST_F(Zwroty, TheSecondAnswerAfterTheFirstFinishesTheBoardAndTheNextOneFollowsByItself) {
    Place("2", 2);
    g.driver.Frames(1);
    EXPECT_TRUE(AtHome(Piece("2"))) << "the second answer before the first";
    Place("1", 1);
    EXPECT_EQ(Matches(), 0);
    Place("2", 2);
    g.driver.Frames(1);
    EXPECT_TRUE(Piece("2").onPosicion);
    EXPECT_EQ(ImageOf(Spot(2)).sprite, Board().GetDragSpriteGrey(1));
    EXPECT_EQ(Matches(), 1);
    EXPECT_EQ(Draggable::matchDragObj, 0);
    EXPECT_FALSE(Draggable::machOne);
    // "Brawo!" for a second; the arrows wait with the board.
    EXPECT_TRUE(g.Shown("txtBrawo"));
    EXPECT_FALSE(z().btnRight->interactable);
    EXPECT_FALSE(z().btnLeft->interactable);
    g.driver.Seconds(1);
    EXPECT_FALSE(g.Shown("txtBrawo"));
    EXPECT_EQ(g.TextOf("txtPlanszaNr"), "1 / " + std::to_string(z().taskCount));
    int clicks = Clicks();
    g.driver.Seconds(2.5);
    EXPECT_EQ(g.TextOf("txtPlanszaNr"), "2 / " + std::to_string(z().taskCount));
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_TRUE(z().btnRight->interactable);
    EXPECT_TRUE(z().btnLeft->interactable);
    EXPECT_TRUE(g.Shown("btnLeft"));
    EXPECT_EQ(Matches(), 1) << "once per board";
    Settle();
    ExpectAFairDeal();
    // The next board plays the same way and sounds once more.
    Place("1", 1);
    Place("2", 2);
    g.driver.Frames(1);
    EXPECT_EQ(Matches(), 2);
}

TEST_F(Zwroty, APieceLetGoOffItsSpotIsHomeOnTheNextFrame) {
    Draggable& d = Piece("1");
    eng::Vec2 off{0, -300};  // between the spots, over nothing
    PressAndMove(At(d), off);
    EXPECT_TRUE(d.isDragged);
    EXPECT_EQ(Draggable::nowDragObj, "1");
    EXPECT_TRUE(Near(At(d), off)) << "a dragged piece is drawn at the pointer";
    g.driver.Release();
    EXPECT_EQ(Draggable::nowDragObj, "null");
    // Home from the next frame on at the latest (in the frame of the release itself, when another piece
    // heard the release first).
    g.driver.Frames(1);
    EXPECT_TRUE(AtHome(d));
    EXPECT_FALSE(d.isDragged);
}

TEST_F(Zwroty, APieceLetGoAwayFromHomeKeepsTheWindowAwakeUntilItIsBack) {
    g.driver.Seconds(2);  // the spoken clips are done
    ASSERT_TRUE(g.world.Idle());
    Draggable& d = Decoy();
    PressAndMove(At(d), {0, -300});
    g.driver.Release();
    EXPECT_EQ(g.world.Idle(), AtHome(d)) << "a piece away from home needs the next frame";
    g.driver.Frames(1);
    EXPECT_TRUE(AtHome(d));
    EXPECT_TRUE(g.world.Idle());
}

// The frame-by-frame drawing of a drag leaves on screen what a full redraw would.
TEST_F(Zwroty, DrawingOnlyWhatChangedShowsTheDragAsAFullRedrawWould) {
    g.driver.drawFrames = true;
    auto shot = [&](const std::string& tag, bool redraw) {
        auto file = std::filesystem::temp_directory_path() /
                    ("brumelka-zwroty-" + std::to_string(::getpid()) + "-" + tag + ".png");
        EXPECT_TRUE(g.driver.Screenshot(file.string(), redraw));
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(file);
        return bytes;
    };
    g.driver.Frames(2);
    // Mid-drag over another piece (the dragged one drawn on top), then locked, then another let go.
    Draggable& one = Piece("1");
    Draggable* other = nullptr;
    for (Draggable* p : Pieces())
        if (p != &one && (!other || std::abs(At(*p).x - At(one).x) < std::abs(At(*other).x - At(one).x)))
            other = p;
    PressAndMove(At(one), {At(*other).x + 60, At(*other).y + 40});
    EXPECT_EQ(shot("a", false), shot("a", true));
    for (int i = 1; i <= 10; ++i) {
        eng::Vec2 a = At(one), b = At(Spot(1));
        g.driver.Move({a.x + (b.x - a.x) / (11 - i), a.y + (b.y - a.y) / (11 - i)});
    }
    g.driver.Release();
    g.driver.Frames(1);
    ASSERT_TRUE(one.onPosicion);
    EXPECT_EQ(shot("b", false), shot("b", true));
    DragTo(*other, {0, -300});
    g.driver.Frames(2);
    EXPECT_EQ(shot("c", false), shot("c", true));
}

TEST_F(Zwroty, APieceDraggedOntoItsSpotLocksWhileThePointerIsHeldAndNothingElseMovesUntilRelease) {
    Draggable& one = Piece("1");
    PressAndMove(At(one), At(Spot(1)));
    g.driver.Frames(1);
    ASSERT_TRUE(g.world.input.held());
    EXPECT_TRUE(one.onPosicion) << "the test is made at the contact, not at the release";
    // Still held: the pointer passes over another piece, which stays home.
    Draggable& two = Piece("2");
    for (int i = 1; i <= 10; ++i) {
        eng::Vec2 a = At(Spot(1)), b = At(two);
        g.driver.Move({a.x + (b.x - a.x) * i / 10, a.y + (b.y - a.y) * i / 10});
    }
    g.driver.Move({At(two).x + 40, At(two).y});
    EXPECT_TRUE(AtHome(two));
    EXPECT_FALSE(two.isDragged);
    EXPECT_TRUE(Near(At(one), At(Spot(1)))) << "a locked piece ignores the pointer";
    g.driver.Release();
    // Released, it can be picked up.
    PressAndMove(At(two), {0, -300});
    EXPECT_TRUE(two.isDragged);
    EXPECT_TRUE(Near(At(two), {0, -300}));
    g.driver.Release();
}

TEST_F(Zwroty, APieceSentHomeWhileThePointerIsHeldStaysThereButAnotherCanBePickedUp) {
    Draggable& two = Piece("2");
    PressAndMove(At(two), At(Spot(2)));
    g.driver.Frames(1);
    EXPECT_TRUE(AtHome(two));
    EXPECT_FALSE(two.canByDragged);
    EXPECT_EQ(Draggable::nowDragObj, "null");
    // Over its own home, still held: it does not come along.
    eng::Vec2 home = At(two);
    for (int i = 1; i <= 5; ++i) g.driver.Move({home.x, home.y + 10.0f * i});
    EXPECT_FALSE(two.isDragged);
    EXPECT_TRUE(AtHome(two));
    // Over another piece, still held: that one is picked up.
    Draggable& decoy = Decoy();
    g.driver.Move(At(decoy));
    g.driver.Move({At(decoy).x + 50, At(decoy).y + 50});
    EXPECT_TRUE(decoy.isDragged);
    EXPECT_EQ(Draggable::nowDragObj, decoy.objName);
    g.driver.Release();
    EXPECT_TRUE(two.canByDragged) << "a release makes every piece pickable again";
    g.driver.Frames(1);
    EXPECT_TRUE(AtHome(decoy));
}

TEST_F(Zwroty, ALockedPieceIgnoresThePointerUntilTheNextLayout) {
    Place("1", 1);
    Draggable& one = Piece("1");
    ASSERT_TRUE(one.onPosicion);
    PressAndMove(At(Spot(1)), {0, -300});
    EXPECT_FALSE(one.isDragged);
    EXPECT_TRUE(Near(At(one), At(Spot(1))));
    EXPECT_EQ(Draggable::nowDragObj, "null");
    g.driver.Release();
    g.driver.Frames(3);
    EXPECT_TRUE(one.onPosicion);
    EXPECT_FALSE(ImageOf(*one.object()).sprite);
}

TEST_F(Zwroty, PiecesAreNotPulledHomeWhileTheBoardPopsIn) {
    g.Tap("btnRight");
    ASSERT_TRUE(z().isReScale);
    // The panel grows from nothing; its pieces grow with it, away from their homes.
    g.driver.Frames(4);
    Draggable& d = Piece("1");
    EXPECT_FALSE(AtHome(d));
    EXPECT_TRUE(z().isReScale);
    // A piece let go during the pop-in waits where it is until the board has its full size.
    PressAndMove(At(d), {0, -300}, 3);
    g.driver.Release();
    g.driver.Frames(2);
    ASSERT_TRUE(z().isReScale);
    EXPECT_FALSE(AtHome(d));
    g.driver.Frames(25);
    EXPECT_FALSE(z().isReScale);
    EXPECT_EQ(z().panelDragDrop->localScale.x, 1.0f);
    for (Draggable* p : Pieces()) EXPECT_TRUE(AtHome(*p)) << p->objName;
    EXPECT_FALSE(d.onPosicion) << "nothing touched a spot while the board grew";
}

TEST_F(Zwroty, ABoardLeftHalfDoneIsDealtAnewWhenVisitedAgain) {
    Place("1", 1);
    ASSERT_TRUE(Piece("1").onPosicion);
    g.Tap("btnRight");
    g.Tap("btnLeft");
    Settle();
    EXPECT_EQ(g.TextOf("txtPlanszaNr"), "1 / " + std::to_string(z().taskCount));
    ExpectAFairDeal();
    // The first answer is no longer placed: the second is sent home.
    Place("2", 2);
    g.driver.Frames(1);
    EXPECT_TRUE(AtHome(Piece("2")));
    EXPECT_EQ(Matches(), 0);
}

TEST_F(Zwroty, AFingerDragsAsTheMouseDoesAndASecondFingerChangesNothing) {
    const int w = g.world.camera.screenW, h = g.world.camera.screenH;
    // What the window would get: finger events, and SDL's mouse copy of the first finger.
    auto feed = [&](Uint32 type, SDL_FingerID finger, eng::Vec2 world) {
        eng::Vec2 s = g.world.camera.WorldToScreen(world.x, world.y);
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = finger;
        e.tfinger.x = s.x / w;
        e.tfinger.y = s.y / h;
        g.world.input.HandleEvent(e, w, h);
        if (finger == 1) {
            SDL_Event m{};
            if (type == SDL_FINGERMOTION) {
                m.type = SDL_MOUSEMOTION;
                m.motion.which = SDL_TOUCH_MOUSEID;
                m.motion.x = static_cast<int>(s.x);
                m.motion.y = static_cast<int>(s.y);
            } else {
                m.type = type == SDL_FINGERDOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                m.button.which = SDL_TOUCH_MOUSEID;
                m.button.button = SDL_BUTTON_LEFT;
                m.button.x = static_cast<int>(s.x);
                m.button.y = static_cast<int>(s.y);
            }
            g.world.input.HandleEvent(m, w, h);
        }
        g.driver.Frames(1);
    };
    Draggable& one = Piece("1");
    Draggable& two = Piece("2");
    eng::Vec2 from = At(one), to = At(Spot(1)), halfway{(from.x + to.x) / 2, (from.y + to.y) / 2};
    feed(SDL_FINGERDOWN, 1, from);
    feed(SDL_FINGERMOTION, 1, halfway);
    EXPECT_TRUE(one.isDragged);
    EXPECT_TRUE(Near(At(one), halfway));
    // A second finger on another piece, moving: nothing of it reaches the board.
    feed(SDL_FINGERDOWN, 2, At(two));
    feed(SDL_FINGERMOTION, 2, {0, -300});
    feed(SDL_FINGERUP, 2, {0, -300});
    EXPECT_TRUE(AtHome(two));
    EXPECT_FALSE(two.isDragged);
    EXPECT_TRUE(one.isDragged);
    EXPECT_TRUE(Near(At(one), halfway));
    for (int i = 1; i <= 5; ++i)
        feed(SDL_FINGERMOTION, 1,
             {halfway.x + (to.x - halfway.x) * i / 5, halfway.y + (to.y - halfway.y) * i / 5});
    feed(SDL_FINGERUP, 1, to);
    g.driver.Frames(1);
    EXPECT_TRUE(one.onPosicion);
    EXPECT_EQ(ImageOf(Spot(1)).sprite, Board().GetDragSpriteGrey(0));
    // And the second answer with the finger finishes the board.
    feed(SDL_FINGERDOWN, 7, At(two));
    for (int i = 1; i <= 10; ++i) {
        eng::Vec2 a = At(Piece("2")), b = At(Spot(2));
        feed(SDL_FINGERMOTION, 7, {a.x + (b.x - a.x) / (11 - i), a.y + (b.y - a.y) / (11 - i)});
    }
    feed(SDL_FINGERUP, 7, At(Spot(2)));
    g.driver.Frames(1);
    EXPECT_TRUE(two.onPosicion);
    EXPECT_EQ(Matches(), 1);
}

TEST_F(Zwroty, RandomDragsNeverBreakTheBoard) {
    std::mt19937 rng(20261224);
    std::uniform_real_distribution<float> x(-1900, 1900), y(-1060, 1060);
    auto somewhere = [&]() -> eng::Vec2 {
        switch (rng() % 4) {
            case 0:
                return At(*Pieces()[rng() % 4]);
            case 1:
                return At(Spot(1 + static_cast<int>(rng() % 2)));
            default:
                return {x(rng), y(rng)};
        }
    };
    int locks = 0;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        eng::Vec2 from = somewhere(), to = somewhere();
        int steps = 1 + static_cast<int>(rng() % 8);
        PressAndMove(from, to, steps);
        if (rng() % 4 != 0) g.driver.Release();
        g.driver.Frames(static_cast<int>(rng() % 3));
        // One piece at most is dragged, and locked pieces sit invisible on their own spots.
        int dragged = 0;
        for (Draggable* d : Pieces()) {
            dragged += d->isDragged;
            if (!d->onPosicion) continue;
            ASSERT_TRUE(d->objName == "1" || d->objName == "2") << d->objName;
            EXPECT_TRUE(Near(At(*d), At(Spot(std::stoi(d->objName)))));
            EXPECT_FALSE(ImageOf(*d->object()).sprite);
            EXPECT_TRUE(ImageOf(Spot(std::stoi(d->objName))).sprite);
        }
        EXPECT_LE(dragged, 1);
        if (!SpotEmpty(2)) {
            EXPECT_FALSE(SpotEmpty(1)) << "the second spot filled before the first";
        }
        EXPECT_TRUE(Draggable::matchDragObj == 0 || Draggable::matchDragObj == 1);
        // Let go, every piece not on a spot is home by the next frame once the board stands still.
        if (g.world.input.held()) g.driver.Release();
        g.driver.Frames(1);
        if (!z().isReScale)
            for (Draggable* d : Pieces()) {
                if (!d->onPosicion) {
                    EXPECT_TRUE(AtHome(*d)) << d->objName;
                }
                locks += d->onPosicion;
            }
        EXPECT_EQ(Draggable::nowDragObj, "null");
    }
    EXPECT_GT(locks, 0) << "no piece ever reached its spot";
    EXPECT_GT(Matches(), 0) << "no board was ever finished";
    EXPECT_TRUE(g.world.faults().empty()) << ::testing::PrintToString(g.world.faults());
}

TEST_F(Zwroty, TheSharedPlacementStateStartsAfreshWithEveryVisitOfTheScene) {
    // Leave in the middle of a drag, the first answer placed.
    Place("1", 1);
    PressAndMove(At(Decoy()), {0, -300});
    ASSERT_NE(Draggable::nowDragObj, "null");
    g.world.LoadScene(2);
    g.driver.Frames(1);
    g.driver.Release();
    g.Tap("btnGameZwroty");
    Settle();
    EXPECT_EQ(Draggable::nowDragObj, "null");
    ExpectAFairDeal();
    Place("2", 2);
    g.driver.Frames(1);
    EXPECT_TRUE(AtHome(Piece("2"))) << "the first answer of the last visit counted";
    Place("1", 1);
    Place("2", 2);
    g.driver.Frames(1);
    EXPECT_EQ(Matches(), 1);
}

TEST_F(Zwroty, TheDealIsFairOverManySeedsAndBoards) {
    std::set<std::pair<std::string, std::string>> decoys;
    std::set<std::string> firstPlaces;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        test::GameRun run(BRUMELKA_CONTENT, seed);
        run.Open(kSz, "btnGameZwroty");
        run.driver.Frames(30);
        auto& m = run.Controller<ZwrotyManager>();
        for (int board = 0; board < m.taskCount; ++board) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", board " + std::to_string(board + 1));
            std::vector<std::string> names;
            for (auto& o : m.Drag) names.push_back(o->Get<Draggable>()->objName);
            std::vector<std::string> sorted = names;
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(sorted[0], "1");
            ASSERT_EQ(sorted[1], "2");
            ASSERT_NE(sorted[2], sorted[3]);
            int n = m.selectedZwroty[board]->GetDragSpriteCount();
            for (auto& o : m.Drag) {
                auto* d = o->Get<Draggable>();
                int picture = std::stoi(d->objName) - 1;
                ASSERT_LT(picture, n);
                EXPECT_EQ(o->Get<eng::Image>()->sprite, m.selectedZwroty[board]->GetDragSprite(picture));
            }
            if (board == 0) {
                decoys.insert({sorted[2], sorted[3]});
                firstPlaces.insert(names[0]);
            }
            m.BtnRightClick();
            run.driver.Frames(1);
        }
    }
    EXPECT_GT(decoys.size(), 1u) << "the decoys are drawn";
    EXPECT_GT(firstPlaces.size(), 2u) << "the pictures are dealt to the pieces at random";
}

// A small pack of records written by the test, made before the game that plays it.
struct WrittenPack {
    explicit WrittenPack(const std::vector<json>& records) : content(kSz, records) {}
    ZwrotyContent content;
};

class ZwrotyFourPictures : private WrittenPack, public Zwroty {
  protected:
    ZwrotyFourPictures()
        : WrittenPack({ZwrotyContent::Record(4), "test/Zwroty_1.json"}), Zwroty(content.path()) {}
};

TEST_F(ZwrotyFourPictures, ARecordOfFourPicturesAlwaysShowsAllFourOnlyPlacedDifferently) {
    std::set<std::string> places;
    for (int layout = 0; layout < 16; ++layout) {
        std::set<std::string> names;
        for (Draggable* d : Pieces()) names.insert(d->objName);
        EXPECT_EQ(names, (std::set<std::string>{"1", "2", "3", "4"}));
        places.insert(Pieces()[0]->objName);
        ExpectAFairDeal();
        layout % 2 ? g.Tap("btnLeft") : g.Tap("btnRight");
        Settle();
    }
    EXPECT_GT(places.size(), 2u);
    EXPECT_TRUE(g.world.faults().empty());
}

class ZwrotyOneBoard : private WrittenPack, public Zwroty {
  protected:
    ZwrotyOneBoard() : WrittenPack(std::vector<json>{ZwrotyContent::Record(5)}), Zwroty(content.path()) {}
};

TEST_F(ZwrotyOneBoard, APackOfOneBoardHasNoArrowsAndItsDelayedMoveOnlyLocksTheArrows) {
    EXPECT_EQ(g.TextOf("txtPlanszaNr"), "1 / 1");
    EXPECT_FALSE(g.Shown("btnLeft"));
    EXPECT_FALSE(g.Shown("btnRight"));
    int clicks = Clicks();
    z().BtnRightClick();
    g.driver.Frames(1);
    EXPECT_EQ(Clicks(), clicks) << "no board to move to, no sound";
    // Finished, it stays: "Brawo!", the arrows locked for 3.5 s, the same board after.
    Place("1", 1);
    Place("2", 2);
    g.driver.Frames(1);
    EXPECT_EQ(Matches(), 1);
    EXPECT_FALSE(z().btnLeft->interactable);
    g.driver.Seconds(3.4);
    EXPECT_FALSE(z().btnRight->interactable);
    g.driver.Seconds(0.2);
    EXPECT_TRUE(z().btnRight->interactable);
    EXPECT_TRUE(z().btnLeft->interactable);
    EXPECT_EQ(Clicks(), clicks);
    EXPECT_TRUE(Piece("1").onPosicion);
    EXPECT_TRUE(Piece("2").onPosicion);
    EXPECT_EQ(g.TextOf("txtPlanszaNr"), "1 / 1");
}

// Content the game cannot fully play: it never hangs, logs the fault once, and plays what it can.
struct ShortContent {
    const char* name;
    std::vector<json> records;
    json fields;
    const char* fault;  // part of the one fault expected
    int pieces;         // pieces dealt
    bool winnable;
};

class ShortContentTest : public ::testing::TestWithParam<ShortContent> {};

TEST_P(ShortContentTest, NeverHangsLogsTheFaultOnceAndPlaysWhatItCan) {
    const ShortContent& c = GetParam();
    ZwrotyContent content(kSz, c.records, c.fields);
    test::GameRun g(content.path(), 3);
    g.Open(kSz, "btnGameZwroty");
    g.driver.Frames(30);
    auto& m = g.Controller<ZwrotyManager>();
    auto faults = [&] {
        int n = 0;
        for (const std::string& f : g.world.faults()) n += f.find(c.fault) != std::string::npos;
        return n;
    };
    EXPECT_EQ(faults(), 1) << ::testing::PrintToString(g.world.faults());
    std::vector<Draggable*> dealt;
    for (auto& o : m.Drag)
        if (o->ActiveInHierarchy()) dealt.push_back(o->Get<Draggable>());
    EXPECT_EQ(static_cast<int>(dealt.size()), c.pieces);
    if (m.taskCount > 1) {
        // Another layout meets the same fault: still logged once.
        m.BtnRightClick();
        g.driver.Frames(30);
        EXPECT_EQ(faults(), 1);
    }
    auto find = [&](const std::string& name) -> Draggable* {
        for (Draggable* d : dealt)
            if (d->objName == name) return d;
        return nullptr;
    };
    if (!c.winnable) {
        EXPECT_EQ(find("1"), nullptr);
        return;
    }
    for (int spot = 1; spot <= 2; ++spot) {
        Draggable* d = find(std::to_string(spot));
        ASSERT_NE(d, nullptr);
        eng::Vec3 from = d->object()->WorldPosition();
        eng::Vec3 to = (spot == 1 ? m.spot1 : m.spot2)->WorldPosition();
        g.driver.Press({from.x, from.y});
        for (int i = 1; i <= 10; ++i)
            g.driver.Move({from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
        g.driver.Release();
        g.driver.Frames(1);
        EXPECT_TRUE(d->onPosicion) << spot;
        EXPECT_TRUE((spot == 1 ? m.spot1 : m.spot2)->Get<eng::Image>()->sprite) << "the spot shows a picture";
    }
    EXPECT_EQ(g.Plays("snd/match.ogg"), 1);
}

const ShortContent kShortContent[] = {
    {"three_pictures",
     {ZwrotyContent::Record(3), "test/Zwroty_1.json"},
     json::object(),
     "test/Zwroty_1.json: DragImage: 3 pictures",
     3,
     true},
    {"two_pictures",
     {ZwrotyContent::Record(2), "test/Zwroty_1.json"},
     json::object(),
     "test/Zwroty_1.json: DragImage: 2 pictures",
     2,
     true},
    {"one_grey_picture",
     {ZwrotyContent::Record(5, 1), "test/Zwroty_1.json"},
     json::object(),
     "test/Zwroty_1.json: DragImageGrey: 1 picture,",
     4,
     true},
    {"three_pieces_in_the_scene",
     {ZwrotyContent::Record(5), ZwrotyContent::Record(5)},
     json{{"Drag", {"piece1", "piece2", "piece3"}}},
     "ZwrotyManager.Drag: 3 pieces",
     3,
     true},
    {"empty_pack", {}, json::object(), "ZwrotyManager.zwroty_8: no boards", 0, false},
};

INSTANTIATE_TEST_SUITE_P(Zwroty, ShortContentTest, ::testing::ValuesIn(kShortContent),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZwrotyEveryPhoneme, EveryBoardOfEveryPackIsFinishedByTheTwoAnswersAndTheNextFollowsByItself) {
    for (int gloska = 0; gloska < 13; ++gloska) {
        SCOPED_TRACE("phoneme " + std::to_string(gloska));
        test::GameRun g(BRUMELKA_CONTENT, 100 + gloska);
        g.Open(gloska, "btnGameZwroty");
        g.driver.Frames(30);
        auto& m = g.Controller<ZwrotyManager>();
        ASSERT_GT(m.taskCount, 0);
        for (int board = 0; board < m.taskCount; ++board) {
            SCOPED_TRACE("board " + std::to_string(board + 1));
            ASSERT_EQ(g.TextOf("txtPlanszaNr"),
                      std::to_string(board + 1) + " / " + std::to_string(m.taskCount));
            // As the script driver would: by the names the dump shows.
            ASSERT_TRUE(g.driver.Drag("piece1", "spot1"));
            ASSERT_TRUE(g.driver.Drag("piece2", "spot2"));
            g.driver.Frames(1);
            EXPECT_EQ(g.Plays("snd/match.ogg"), board + 1);
            EXPECT_EQ(m.spot1->Get<eng::Image>()->sprite, m.selectedZwroty[board]->GetDragSpriteGrey(0));
            EXPECT_EQ(m.spot2->Get<eng::Image>()->sprite, m.selectedZwroty[board]->GetDragSpriteGrey(1));
            EXPECT_TRUE(g.Shown("txtBrawo"));
            g.driver.Seconds(3.5);
            g.driver.Frames(30);
        }
        EXPECT_EQ(m.taskNr, m.taskCount - 1);
        EXPECT_TRUE(g.world.faults().empty()) << ::testing::PrintToString(g.world.faults());
    }
}

}  // namespace
