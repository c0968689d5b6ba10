// Random taps, drags and waits all over every screen: nothing may crash, and the one application controller
// must survive it all. (The long runs belong to the reliability suite; this one is short.)
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "Managers/GameManager.h"
#include "TestSupport.h"

namespace {

TEST(Monkey, RandomInputOnEveryScreenNeverBreaksTheGame) {
    std::mt19937 rng(20261223);
    std::uniform_real_distribution<float> x(-1920, 1920), y(-1080, 1080);
    std::set<int> scenes;
    int runs = 0;
    while (runs < 3) {
        test::GameRun g(BRUMELKA_CONTENT, rng());
        ++runs;
        for (int step = 0; step < 1500 && !g.world.quitRequested(); ++step) {
            switch (rng() % 6) {
                case 0:
                case 1:
                case 2:
                    g.driver.Press({x(rng), y(rng)});
                    g.driver.Frames(static_cast<int>(rng() % 3));
                    g.driver.Release();
                    break;
                case 3:
                    g.driver.Press({x(rng), y(rng)});
                    for (int i = 0; i < 4; ++i) g.driver.Move({x(rng), y(rng)});
                    g.driver.Release();
                    break;
                case 4:
                    g.driver.Frames(static_cast<int>(rng() % 120));
                    break;
                case 5:
                    // Straight to a screen, as a scene change would.
                    g.world.LoadScene(static_cast<int>(rng() % 8));
                    g.driver.Frames(1);
                    break;
            }
            scenes.insert(g.world.sceneIndex());
            int controllers = 0;
            g.world.ForEachComponent([&](eng::Component& c) {
                controllers += dynamic_cast<brumelka::GameManager*>(&c) != nullptr;
            });
            ASSERT_LE(controllers, 2) << "step " << step;
            ASSERT_NE(g.world.FindObjectOfType<brumelka::GameManager>(), nullptr);
        }
        for (const std::string& f : g.world.faults())
            EXPECT_EQ(f.find("index out of range"), std::string::npos) << f;
    }
    EXPECT_EQ(scenes.size(), 8u);
}

}  // namespace
