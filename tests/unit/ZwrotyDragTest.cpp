// The phrases game's pieces under the mouse and a finger: what a drag, a hold and a release do, and what
// random drags never break.
#include "ZwrotyFixture.h"

namespace zwroty_test {

TEST_F(Zwroty, APieceLetGoOffItsSpotGlidesHomeWithASoftSound) {
    Draggable& d = Piece("1");
    const eng::Vec2 home = At(d);
    eng::Vec2 off{0, -300};  // between the spots, over nothing
    PressAndMove(At(d), off);
    EXPECT_TRUE(d.isDragged);
    EXPECT_EQ(Draggable::nowDragObj, "1");
    EXPECT_TRUE(Near(At(d), off)) << "a dragged piece is drawn at the pointer";
    const size_t playsBefore = g.world.audio.log().size();
    g.driver.Release();
    EXPECT_EQ(Draggable::nowDragObj, "null");
    EXPECT_EQ(g.world.audio.log().size(), playsBefore + 1) << "a let-go piece says so";
    // On its way home, nearer each frame, and never past it.
    float last = std::hypot(At(d).x - home.x, At(d).y - home.y);
    int frames = 0;
    while (!AtHome(d) && frames < 30) {
        g.driver.Frames(1);
        ++frames;
        const float now = std::hypot(At(d).x - home.x, At(d).y - home.y);
        EXPECT_LT(now, last) << frames;
        last = now;
    }
    EXPECT_TRUE(AtHome(d));
    EXPECT_GE(frames, 5) << "it glides, it does not jump";
    EXPECT_LE(frames, 10) << "about 0.15 s";
    EXPECT_FALSE(d.isDragged);
}

// The board grows into the room of the window it is in; a piece's home is its place on the board, so a
// window that changes shape (a tablet turned, a window resized) moves the homes with the board.
TEST_F(Zwroty, AHomeFollowsTheBoardWhenTheWindowChangesShape) {
    Draggable& d = Piece("1");
    const eng::Vec2 wide = At(d);
    g.world.camera.screenW = 1024;
    g.world.camera.screenH = 768;
    g.driver.Frames(2);
    const eng::Vec2 tablet = At(d);
    EXPECT_FALSE(Near(tablet, wide)) << "the board grew into the taller window";
    EXPECT_TRUE(AtHome(d));
    PressAndMove(At(d), {0, -300});
    g.driver.Release();
    GlideHome();
    EXPECT_TRUE(AtHome(d));
    EXPECT_TRUE(Near(At(d), tablet)) << "it glides to where its board now holds it";
    EXPECT_TRUE(g.world.faults().empty());
}

TEST_F(Zwroty, APieceLetGoAwayFromHomeKeepsTheWindowAwakeUntilItIsBack) {
    g.driver.Seconds(2);  // the spoken clips are done
    ASSERT_TRUE(g.world.Idle());
    Draggable& d = Decoy();
    PressAndMove(At(d), {0, -300});
    g.driver.Release();
    EXPECT_EQ(g.world.Idle(), AtHome(d)) << "a piece away from home needs the next frame";
    GlideHome();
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
    GlideHome();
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
    GlideHome();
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
    EXPECT_EQ(ImageOf(Spot(1)).sprite, Board().GetDragSprite(0));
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
        EXPECT_TRUE(z().Placed() == 0 || z().Placed() == 1);
        // Let go, every piece not on a spot has glided home once the board stands still.
        if (g.world.input.held()) g.driver.Release();
        GlideHome();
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

// The first answer carried home to its spot along curved paths that keep the held point clear of the other
// spot's circle is never refused: a piece is judged by where the child holds it, not by its collider
// brushing a spot on the way. Every home is tried (boards are dealt anew).
TEST_F(Zwroty, TheFirstAnswerCarriedClearOfTheOtherSpotIsNeverRefused) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> bend(-900, 900), unit(0, 1);
    std::set<std::pair<int, int>> homes;
    int refused = 0, tried = 0;
    for (int drag = 0; drag < 240 && tried < 200; ++drag) {
        if (drag % 12 == 0) {
            // A new deal: another board, its pieces shuffled over the homes.
            if (z().taskNr + 1 < z().taskCount)
                z().BtnRightClick();
            else
                z().BtnLeftClick();
            g.driver.Seconds(1.5);
        }
        z().ResetPieces();
        Draggable& one = Piece("1");
        const eng::Vec2 home = At(one), spot = At(Spot(1)), other = At(Spot(2));
        const float clear = 150 * Spot(2).WorldScale().x + 10;
        // A quadratic curve from home to the spot, bent to one side.
        const eng::Vec2 mid{(home.x + spot.x) / 2, (home.y + spot.y) / 2};
        const float len = std::hypot(spot.x - home.x, spot.y - home.y);
        const float b = bend(rng);
        const eng::Vec2 ctrl{mid.x - (spot.y - home.y) / len * b, mid.y + (spot.x - home.x) / len * b};
        const int steps = 8 + static_cast<int>(unit(rng) * 16);
        std::vector<eng::Vec2> path;
        bool clearOfOther = true;
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / steps, u = 1 - t;
            eng::Vec2 p{u * u * home.x + 2 * u * t * ctrl.x + t * t * spot.x,
                        u * u * home.y + 2 * u * t * ctrl.y + t * t * spot.y};
            clearOfOther = clearOfOther && std::hypot(p.x - other.x, p.y - other.y) > clear;
            path.push_back(p);
        }
        if (!clearOfOther) continue;
        ++tried;
        homes.insert({static_cast<int>(home.x), static_cast<int>(home.y)});
        g.driver.Press(home);
        for (eng::Vec2 p : path) g.driver.Move(p);
        g.driver.Frames(1);
        refused += !one.onPosicion;
        EXPECT_TRUE(one.onPosicion) << "drag " << drag << " from " << home.x << "," << home.y << " bent "
                                    << b;
        g.driver.Release();
    }
    EXPECT_GE(tried, 200);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(homes.size(), 4u) << "every home tried";
    EXPECT_TRUE(g.world.faults().empty()) << ::testing::PrintToString(g.world.faults());
}

}  // namespace zwroty_test
