// Every screen's own controls grow towards 48 dp on the screens children use, with a phone's density guessed
// from the window where the platform gives none, and none grows over another. The header's buttons reach
// 48 dp everywhere; an arrow or speaker that would grow over the board or its neighbour stops short, at no
// less than 40 dp (it was 35 at 800 x 480).
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"

namespace {

struct Size {
    int w, h;
};

class TouchSize : public ::testing::TestWithParam<Size> {};

TEST_P(TouchSize, ControlsAreAtLeast48DpAndKeepApart) {
    const Size s = GetParam();
    for (const char* game :
         {"btnGameMemo", "btnGameSlowa", "btnGameSylaby", "btnGameZdania", "btnGameZwroty"}) {
        SCOPED_TRACE(std::string(game) + " at " + std::to_string(s.w) + "x" + std::to_string(s.h));
        test::GameRun g(BRUMELKA_CONTENT, 1, 1.0 / 60, "https://127.0.0.1:1/register.php", s.w, s.h);
        g.Open(8, game);
        g.driver.Seconds(1);
        g.world.LayoutPass();
        const eng::Camera& cam = g.world.camera;
        const float need = eng::Camera::kMinTouchDp * cam.PixelsPerDp() - 0.5f;
        const float atLeast = 40 * cam.PixelsPerDp() - 0.5f;
        struct Rect {
            float x, y, hw, hh;
        };
        std::vector<std::pair<std::string, Rect>> seen;
        for (const char* name : {"btnGloskaMainMenu", "btnMainMenu", "btnSlowaMenu", "btnLeft", "btnRight",
                                 "btnOpis", "btnPlay"}) {
            eng::Object* o = g.Find(name);
            if (!o || !o->ActiveInHierarchy()) continue;
            const eng::Vec2 sc = o->WorldScale();
            const float w = std::fabs(o->size.x * sc.x) * cam.Scale(),
                        h = std::fabs(o->size.y * sc.y) * cam.Scale();
            const bool header = std::string(name).find("Menu") != std::string::npos;
            EXPECT_GE(std::min(w, h), header ? need : atLeast) << name;
            const eng::Vec3 p = o->WorldPosition();
            const Rect r{p.x, p.y, std::fabs(o->size.x * sc.x) / 2, std::fabs(o->size.y * sc.y) / 2};
            // Inside the window.
            const eng::Vec2 vis = cam.VisibleSize();
            EXPECT_LE(std::fabs(r.x) + r.hw, vis.x / 2 + 1) << name;
            EXPECT_LE(std::fabs(r.y) + r.hh, vis.y / 2 + 1) << name;
            for (const auto& [other, q] : seen)
                EXPECT_FALSE(std::fabs(r.x - q.x) < r.hw + q.hw && std::fabs(r.y - q.y) < r.hh + q.hh)
                    << name << " over " << other;
            seen.push_back({name, r});
        }
        EXPECT_GE(seen.size(), 2u);
        EXPECT_TRUE(g.world.faults().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TouchSize,
                         ::testing::Values(Size{800, 480}, Size{1024, 768}, Size{1920, 1080},
                                           Size{2400, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
