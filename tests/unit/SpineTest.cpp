// The application spine played headless on the real scenes: start screen, menus, navigation, the one
// application controller and the click sound of every scene change.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "ContentRecords/Games.h"
#include "Managers/GameManager.h"
#include "Managers/MenuGloskiManager.h"
#include "Managers/StartManager.h"
#include "TestSupport.h"

using brumelka::GameManager;

namespace {

constexpr const char* kClick = "snd/click.ogg";

TEST(Spine, GloskaNamesFollowThePhonemeTable) {
    struct Case {
        int index;
        const char* name;
    };
    for (Case c :
         {Case{0, "Ś"}, Case{1, "Ź"}, Case{2, "Ć"}, Case{3, "DŹ"}, Case{8, "SZ"}, Case{9, "Ż"},
          Case{11, "DŻ"}, Case{12, "R"}, Case{13, "error"}, Case{-1, "error"}, Case{1 << 30, "error"}})
        EXPECT_EQ(GameManager::GetGloskaName(c.index), c.name) << c.index;
    EXPECT_EQ(GameManager::GetGloskaName(0), "\u015A");
    EXPECT_EQ(GameManager::GetGloskaName(3).size(), std::string("D\u0179").size());
}

TEST(Spine, StartScreenShowsVersionAndStartButtonWithTheMessagesPanelHidden) {
    test::GameRun g;
    EXPECT_EQ(g.world.sceneIndex(), 0);
    EXPECT_EQ(g.TextOf("txtVersion"), "1.2");
    EXPECT_TRUE(g.Shown("btnAppStart"));
    EXPECT_FALSE(g.Shown("panelMessages"));
}

TEST(Spine, FromStartThroughPhonemeAndGameAndBackToThePhonemeMenu) {
    test::GameRun g;
    g.Tap("btnAppStart");
    ASSERT_EQ(g.world.sceneIndex(), 1);
    for (int i = 0; i < 13; ++i) {
        auto* b = g.Must("btnGloska" + std::to_string(i)).Get<eng::Button>();
        EXPECT_TRUE(b->interactable && b->Clickable()) << i;
    }
    g.Tap("btnGloska8");
    ASSERT_EQ(g.world.sceneIndex(), 2);
    EXPECT_EQ(g.TextOf("txtGloskaName"), "Głoska SZ");
    EXPECT_FALSE(g.Shown("imgLoad")) << "the loading picture shows before a game is chosen";

    for (const brumelka::GameInfo& game : brumelka::kGames) {
        const std::string button(game.menuButton);
        const int scene = game.scene;
        // The loading picture shows in the frame the game is chosen, until the game's scene replaces the
        // menu.
        g.Controller<brumelka::MenuGloskiManager>().LoadSelectedScene(scene);
        EXPECT_TRUE(g.Shown("imgLoad")) << button;
        g.driver.Frames(1);
        ASSERT_EQ(g.world.sceneIndex(), scene) << button;
        EXPECT_EQ(g.TextOf("txtGloskaName"), "Głoska SZ") << scene;
        g.Tap("btnGloskaMainMenu");
        ASSERT_EQ(g.world.sceneIndex(), 2);
        EXPECT_EQ(g.TextOf("txtGloskaName"), "Głoska SZ");
    }
    // Through the real button too.
    g.Tap("btnGameMemo");
    EXPECT_EQ(g.world.sceneIndex(), 3);
}

// The table of games says what the scenes hold: each row's button in the phoneme menu opens the scene file
// it names, at its index, with its controller, and the corner's microphone comes on the screens it says.
TEST(Spine, EveryGameOfTheTableOpensFromItsButtonWithItsController) {
    for (const brumelka::GameInfo& game : brumelka::kGames) {
        test::GameRun g;
        g.world.FindObjectOfType<GameManager>()->settings.echo = true;
        g.Open(8, std::string(game.menuButton));
        ASSERT_EQ(g.world.sceneIndex(), game.scene) << game.key;
        EXPECT_EQ(g.world.currentSceneFile(), game.sceneFile) << game.key;
        int managers = 0;
        g.world.ForEachComponent([&](eng::Component& c) { managers += c.ClassName() == game.manager; });
        EXPECT_EQ(managers, 1) << game.key;
        EXPECT_EQ(g.Find("btnEcho") != nullptr, game.echo) << game.key;
    }
}

TEST(Spine, EachSceneChangeClicksOnceAndQuittingIsSilent) {
    test::GameRun g;
    int changes = 0;
    auto expectClicks = [&] {
        EXPECT_EQ(g.Plays(kClick), changes) << "after " << changes << " scene changes";
    };
    g.Tap("btnAppStart"), ++changes, expectClicks();
    g.Tap("btnGloska0"), ++changes, expectClicks();
    EXPECT_EQ(g.TextOf("txtGloskaName"), "Głoska Ś");
    g.Tap("btnGameSylaby"), ++changes, expectClicks();
    g.Tap("btnMainMenu"), ++changes, expectClicks();
    EXPECT_EQ(g.world.sceneIndex(), 1);
    g.Tap("btnGloska12"), ++changes, expectClicks();
    EXPECT_EQ(g.TextOf("txtGloskaName"), "Głoska R");
    g.Tap("btnStartMenu"), ++changes, expectClicks();
    EXPECT_EQ(g.world.sceneIndex(), 0);
    size_t sounds = g.world.audio.log().size();
    g.Tap("btnCloseApp");
    EXPECT_TRUE(g.world.quitRequested());
    EXPECT_EQ(g.world.audio.log().size(), sounds) << "the quit button made a sound";
}

// A child's quick taps on one spot: a press every `everyFrames` frames, each held for three frames.
void TapsInARow(test::GameRun& g, const std::string& name, int taps, int everyFrames) {
    g.driver.AwaitSettledPointer();
    g.world.LayoutPass();
    eng::Vec3 p = g.Must(name).WorldPosition();
    for (int i = 0; i < taps; ++i) {
        uint64_t pressedAt = g.world.frame();
        g.driver.Press({p.x, p.y});
        g.driver.Frames(2);
        g.driver.Release();
        if (i + 1 < taps) g.driver.Frames(static_cast<int>(pressedAt + everyFrames - g.world.frame()));
    }
    g.driver.Frames(30);
}

TEST(Spine, QuickTapsAfterASceneChangeDoNotFallThroughToTheNextScreen) {
    struct Case {
        const char* what;
        const char* game;  // opened first, through the menus; null: the main menu
        const char* button;
        int taps, everyFrames;
        int scene;  // where the taps end
    };
    for (Case c : {
             // About 130 ms between the taps: the taps after the first land in the settle time.
             Case{"double tap on \u015A", nullptr, "btnGloska0", 2, 8, 2},
             Case{"triple tap on back", "btnGameMemo", "btnGloskaMainMenu", 3, 8, 2},
             Case{"triple tap on back in the phrases", "btnGameZwroty", "btnGloskaMainMenu", 3, 8, 2},
             // Taps a person means, once the new screen has settled, each land.
             Case{"two slow taps on back", "btnGameMemo", "btnGloskaMainMenu", 2, 24, 1},
             Case{"three slow taps on back", "btnGameSlowa", "btnGloskaMainMenu", 3, 24, 0},
         }) {
        test::GameRun g;
        g.Tap("btnAppStart");
        if (c.game) {
            g.Tap("btnGloska0");
            g.Tap(c.game);
        }
        int before = g.Plays(kClick);
        TapsInARow(g, c.button, c.taps, c.everyFrames);
        EXPECT_EQ(g.world.sceneIndex(), c.scene) << c.what;
        int changes = c.scene == 2 ? 1 : c.taps;
        EXPECT_EQ(g.Plays(kClick), before + changes) << c.what << ": a swallowed tap still clicked";
        // The screen it ended on answers a tap.
        g.Tap(c.scene == 2 ? "btnGameMemo" : c.scene == 1 ? "btnGloska3" : "btnAppStart");
        EXPECT_NE(g.world.sceneIndex(), c.scene) << c.what;
    }
}

TEST(Spine, APressHeldAcrossASceneChangeReachesNothingOnTheNewScreen) {
    test::GameRun g;
    g.Tap("btnAppStart");
    g.world.LayoutPass();
    // The finger rests where the phoneme menu has its memory game button.
    g.world.LoadScene(2);
    g.driver.Frames(1);
    g.world.LayoutPass();
    eng::Vec3 memo = g.Must("btnGameMemo").WorldPosition();
    g.world.LoadScene(1);
    g.driver.Frames(30);
    g.driver.Press({memo.x, memo.y});
    g.world.LoadScene(2);  // the scene changes under the finger, as a timed move would change it
    g.driver.Frames(60);
    auto* button = g.Must("btnGameMemo").Get<eng::Button>();
    EXPECT_FALSE(button->pressed);
    EXPECT_FALSE(g.world.input.held());
    g.driver.Release();
    g.driver.Frames(10);
    EXPECT_EQ(g.world.sceneIndex(), 2) << "the press from the old screen clicked on the new one";
    // The next press is the user's own.
    g.driver.Press({memo.x, memo.y});
    EXPECT_TRUE(button->pressed);
    g.driver.Release();
    g.driver.Frames(1);
    EXPECT_EQ(g.world.sceneIndex(), 3);
}

TEST(Spine, LoadingTheStartSceneAgainKeepsTheFirstControllerAndItsPhoneme) {
    test::GameRun g;
    GameManager* first = &g.Controller<GameManager>();
    g.Tap("btnAppStart");
    g.Tap("btnGloska9");
    EXPECT_EQ(first->selectedGloska, 9);
    ASSERT_TRUE(first->imgPlanszaTlo);
    EXPECT_EQ(first->imgPlanszaTlo->path(), first->imgPlanszaNr.at(9)->path());
    g.Tap("btnStartMenu");
    ASSERT_EQ(g.world.sceneIndex(), 0);
    // The newcomer is still there, waiting for its removal; lookups find the first one.
    EXPECT_EQ(g.world.FindObjectOfType<GameManager>(), first);
    g.driver.Frames(1);
    int live = 0;
    g.world.ForEachComponent([&](eng::Component& c) { live += dynamic_cast<GameManager*>(&c) != nullptr; });
    EXPECT_EQ(live, 1);
    EXPECT_EQ(&g.Controller<GameManager>(), first);
    EXPECT_EQ(first->selectedGloska, 9);
    // The start screen found the surviving controller.
    EXPECT_EQ(g.Controller<brumelka::StartManager>().gameManager, first);
}

TEST(Spine, SetUpFaultsEndTheOperationWithoutChangingScene) {
    test::GameRun g;
    GameManager& gm = g.Controller<GameManager>();
    size_t sounds = g.world.audio.log().size();
    g.world.CallSafely("test", [&] { gm.SelectGloskaLoadGloskaMenu(13); });
    EXPECT_EQ(gm.selectedGloska, 13) << "the index is recorded before the picture fails";
    EXPECT_FALSE(gm.imgPlanszaTlo);
    g.world.CallSafely("test", [&] { gm.PlaySound(4); });
    g.driver.Frames(1);
    EXPECT_EQ(g.world.sceneIndex(), 0);
    EXPECT_EQ(g.world.audio.log().size(), sounds) << "a failed operation played a sound";
    EXPECT_EQ(GameManager::GetGloskaName(gm.selectedGloska), "error");
}

TEST(Spine, ScreenshotsDrawEveryScreenAndTearDownCleanly) {
    auto file =
        std::filesystem::temp_directory_path() / ("brumelka-shot-" + std::to_string(::getpid()) + ".png");
    {
        test::GameRun g;
        for (int scene = 0; scene < 8; ++scene) {
            g.world.LoadScene(scene);
            g.driver.Frames(30);
            ASSERT_TRUE(g.driver.Screenshot(file.string())) << scene;
            SDL_Surface* shot = IMG_Load(file.string().c_str());
            ASSERT_NE(shot, nullptr);
            EXPECT_EQ(shot->w, 1920);
            EXPECT_EQ(shot->h, 1080);
            SDL_FreeSurface(shot);
        }
        EXPECT_TRUE(g.world.faults().empty()) << g.world.faults().front();
    }  // the driver's renderer and every texture go here, in order
    std::filesystem::remove(file);
}

TEST(Spine, PlayingNoClipSilencesAndIsLogged) {
    test::GameRun g;
    g.Controller<GameManager>().PlaySelectedClip(nullptr);
    ASSERT_FALSE(g.world.audio.log().empty());
    EXPECT_FALSE(g.world.audio.log().back().clip.has_value());
    EXPECT_FALSE(g.world.audio.playing());
}

TEST(Spine, SpriteAnimationMovesUpRightThenRightOnly) {
    test::GameRun g;
    eng::Object& bee = g.Must("spriteAnim");
    // The scene starts the animation: its first step has run already.
    EXPECT_FLOAT_EQ(bee.localPosition.x, -14.9f);
    EXPECT_FLOAT_EQ(bee.localPosition.y, -14.9f);
    EXPECT_FLOAT_EQ(bee.localPosition.z, -1);
    eng::Vec3 last = bee.localPosition;
    for (int i = 0; i < 700; ++i) {
        g.driver.Frames(1);
        EXPECT_GE(bee.localPosition.x, last.x);
        EXPECT_GE(bee.localPosition.y, last.y);
        last = bee.localPosition;
    }
    EXPECT_FLOAT_EQ(bee.localPosition.x, 20.000061f);
    EXPECT_FLOAT_EQ(bee.localPosition.y, 2.1000211f);
}

}  // namespace
