// The pointer from SDL's events: fingers (a resting palm, a drag with a second finger down) and positions
// kept inside the window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Camera.h"
#include "Input.h"

namespace {

constexpr int kW = 800, kH = 480;

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x / kW;
    e.tfinger.y = y / kH;
    return e;
}

struct Frame {
    bool pressed, released, cancelled, held;
};

class Fingers : public ::testing::Test {
  protected:
    // One frame: the events, then what the frame reads.
    Frame Step(std::initializer_list<SDL_Event> events) {
        in.BeginFrame();
        for (const SDL_Event& e : events) in.HandleEvent(e, kW, kH);
        return {in.pressedThisFrame(), in.releasedThisFrame(), in.cancelled(), in.held()};
    }
    eng::Input in;
};

TEST_F(Fingers, ATapBesideARestingPalmActsAndThePalmClicksNothing) {
    Frame f = Step({Finger(SDL_FINGERDOWN, 1, 50, 400)});  // the palm
    EXPECT_TRUE(f.pressed);
    Step({Finger(SDL_FINGERMOTION, 1, 52, 401)});  // it rests (a palm trembles a little)
    f = Step({Finger(SDL_FINGERDOWN, 2, 600, 100)});
    EXPECT_TRUE(f.released && f.cancelled) << "the palm's press ends without a click";
    EXPECT_FALSE(f.held);
    f = Step({});
    EXPECT_TRUE(f.pressed && f.held) << "the new finger presses on the next frame";
    EXPECT_FLOAT_EQ(in.position().x, 600);
    f = Step({Finger(SDL_FINGERUP, 2, 600, 100)});
    EXPECT_TRUE(f.released && !f.cancelled) << "its release is a tap's";
    // The palm still lies there; the next finger presses at once.
    f = Step({Finger(SDL_FINGERDOWN, 3, 300, 200)});
    EXPECT_TRUE(f.pressed);
    EXPECT_FLOAT_EQ(in.position().x, 300);
}

TEST_F(Fingers, AQuickTapBesideAPalmInOneFrameStillPressesThenReleases) {
    Step({Finger(SDL_FINGERDOWN, 1, 50, 400)});
    Frame f = Step({Finger(SDL_FINGERDOWN, 2, 600, 100), Finger(SDL_FINGERUP, 2, 600, 100)});
    EXPECT_TRUE(f.cancelled);
    f = Step({});
    EXPECT_TRUE(f.pressed);
    f = Step({});
    EXPECT_TRUE(f.released && !f.cancelled);
    EXPECT_FALSE(in.held());
}

TEST_F(Fingers, ASecondFingerDuringADragChangesNothing) {
    Step({Finger(SDL_FINGERDOWN, 1, 100, 100)});
    Step({Finger(SDL_FINGERMOTION, 1, 200, 150)});  // a drag under way
    Frame f = Step({Finger(SDL_FINGERDOWN, 2, 700, 400), Finger(SDL_FINGERMOTION, 2, 650, 400)});
    EXPECT_FALSE(f.pressed || f.released);
    EXPECT_TRUE(f.held);
    EXPECT_FLOAT_EQ(in.position().x, 200) << "the pointer stays with the dragging finger";
    f = Step({Finger(SDL_FINGERUP, 2, 650, 400)});
    EXPECT_FALSE(f.released) << "the other finger's lift ends nothing";
    f = Step({Finger(SDL_FINGERUP, 1, 220, 160)});
    EXPECT_TRUE(f.released && !f.cancelled);
}

// A position from outside the window, however far, stands at its edge; one that is not a number keeps the
// last: the world point it maps to is always finite (a world coordinate of 3.4e38 at 7680 x 4320 would
// otherwise be infinite, and a held piece's place NaN).
TEST(InputBounds, PositionsStayInsideTheWindow) {
    eng::Input in;
    eng::Camera cam;
    cam.screenW = 7680;
    cam.screenH = 4320;
    in.SetBounds(7680, 4320);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    const float big = 3.4e38f;
    const eng::Vec2 far = cam.WorldToScreen(big, -big);
    for (eng::Vec2 p : {far, eng::Vec2{inf, -inf}, eng::Vec2{-big, big}, eng::Vec2{nan, 10}}) {
        in.Press(p);
        in.Move(p);
        const eng::Vec2 s = in.position();
        EXPECT_TRUE(s.x >= 0 && s.x <= 7680 && s.y >= 0 && s.y <= 4320) << s.x << "," << s.y;
        const eng::Vec2 w = cam.ScreenToWorld(s.x, s.y);
        EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y));
        in.Release();
    }
    in.Move({100, 200});
    in.Move({nan, nan});
    EXPECT_FLOAT_EQ(in.position().x, 100);
    EXPECT_FLOAT_EQ(in.position().y, 200);
}

}  // namespace
