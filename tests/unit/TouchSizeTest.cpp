// Every control a child taps, on every game screen, is at least 48 dp on the screens children use (a phone's
// density guessed from the window where the platform gives none), inside the window and clear of every other
// control: the header's buttons, arrows and speakers, a row of buttons (the memory game's board sizes), and
// the controls inside boards (tiles, pieces, a sentence's speaker), the boards and labels giving way. And
// every board grows into the room the screen gives it: on a 4:3 tablet it is at least as large as on 16:9
// and fills most of the height.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "ContentRecords/Games.h"
#include "Draggable.h"
#include "TestSupport.h"

namespace {

struct Size {
    int w, h;
};

// A game screen as a child reaches it: the game's button in the phoneme menu, then taps inside.
struct Screen {
    const char* name;
    const char* game;
    std::vector<const char*> taps;
};

const Screen kScreens[] = {
    {"memo", "btnGameMemo", {}},
    {"memo30", "btnGameMemo", {"btnPanel30"}},
    {"wordsMenu", "btnGameSlowa", {}},
    {"words", "btnGameSlowa", {"btnMenu0"}},
    {"syllables", "btnGameSylaby", {}},
    {"syllablesLast", "btnGameSylaby", {"btnRight", "btnRight", "btnRight"}},
    {"sentences", "btnGameZdania", {"btnRight"}},
    {"phrases", "btnGameZwroty", {}},
};

// The screens above, and the first screen of any game of the table they leave out.
std::vector<Screen> Screens() {
    std::vector<Screen> screens(std::begin(kScreens), std::end(kScreens));
    for (const brumelka::GameInfo& game : brumelka::kGames)
        if (std::none_of(std::begin(kScreens), std::end(kScreens),
                         [&](const Screen& s) { return s.game == game.menuButton; }))
            screens.push_back({game.key.data(), game.menuButton.data(), {}});
    return screens;
}

struct Rect {
    float x, y, hw, hh;  // centre and half size, in world units, at rest
};

Rect RestRect(const eng::Object& o) {
    const eng::Vec3 p = o.RestWorldPosition();
    const eng::Vec2 s = o.RestWorldScale();
    return {p.x, p.y, std::fabs(o.size.x * s.x) / 2, std::fabs(o.size.y * s.y) / 2};
}

bool Overlap(const Rect& a, const Rect& b) {
    // Half a pixel of touching is not an overlap.
    return std::fabs(a.x - b.x) < a.hw + b.hw - 1 && std::fabs(a.y - b.y) < a.hh + b.hh - 1;
}

struct Control {
    std::string path;
    Rect at;
    bool board;  // inside a board or panel rather than on the canvas itself
};

// What a child can tap or drag: every shown button and piece.
std::vector<Control> Controls(test::GameRun& g) {
    std::vector<Control> out;
    g.world.ForEachObject([&](eng::Object& o) {
        if (!o.ActiveInHierarchy() || o.PendingDestroy()) return;
        if (!o.Get<eng::Button>() && !o.Get<brumelka::Draggable>()) return;
        const eng::Object* p = o.parent();
        const bool onCanvas = p && (!p->parent() || (!p->parent()->parent() && p->Get<eng::Layout>() &&
                                                     p->Get<eng::Layout>()->kind == eng::Layout::Kind::Row));
        out.push_back({o.Path(), RestRect(o), !onCanvas});
    });
    return out;
}

struct Opened {
    std::unique_ptr<test::GameRun> g;
    std::vector<Control> controls;
};

Opened Open(const Screen& screen, Size s) {
    Opened o{std::make_unique<test::GameRun>(BRUMELKA_CONTENT, 1, 1.0 / 60,
                                             "https://127.0.0.1:1/register.php", s.w, s.h),
             {}};
    o.g->Open(8, screen.game);
    for (const char* t : screen.taps) o.g->Tap(t);
    o.g->driver.Seconds(1);  // every pop-in over
    o.g->world.LayoutPass();
    o.controls = Controls(*o.g);
    return o;
}

class TouchSize : public ::testing::TestWithParam<Size> {};

TEST_P(TouchSize, ControlsAreAtLeast48DpAndKeepApart) {
    const Size s = GetParam();
    for (const Screen& screen : Screens()) {
        SCOPED_TRACE(std::string(screen.name) + " at " + std::to_string(s.w) + "x" + std::to_string(s.h));
        Opened o = Open(screen, s);
        const eng::Camera& cam = o.g->world.camera;
        const float perDp = cam.PixelsPerDp() / cam.Scale();  // world units per dp
        const eng::Vec2 vis = cam.VisibleSize();
        ASSERT_GE(o.controls.size(), 4u);
        for (size_t i = 0; i < o.controls.size(); ++i) {
            const Control& c = o.controls[i];
            EXPECT_GE(2 * std::min(c.at.hw, c.at.hh) / perDp, eng::Camera::kMinTouchDp - 0.5f)
                << c.path << " is " << 2 * c.at.hw / perDp << " x " << 2 * c.at.hh / perDp << " dp";
            EXPECT_LE(std::fabs(c.at.x) + c.at.hw, vis.x / 2 + 1) << c.path << " leaves the window";
            EXPECT_LE(std::fabs(c.at.y) + c.at.hh, vis.y / 2 + 1) << c.path << " leaves the window";
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(Overlap(c.at, o.controls[j].at)) << c.path << " over " << o.controls[j].path;
        }
        // The labels that gave way still show their text whole, as drawn.
        const auto file = std::filesystem::temp_directory_path() /
                          ("brumelka-touch-" + std::to_string(::getpid()) + ".png");
        ASSERT_TRUE(o.g->driver.Screenshot(file.string()));
        std::filesystem::remove(file);
        for (const char* label : {"txtPuzzleMatch", "txtGloskaName", "txtPanelName"}) {
            eng::Object* l = o.g->Find(label);
            if (!l || !l->ActiveInHierarchy()) continue;
            const eng::Text* t = l->Get<eng::Text>();
            EXPECT_EQ(t->shown.Joined(), t->text()) << label;
        }
        EXPECT_TRUE(o.g->world.faults().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TouchSize,
                         ::testing::Values(Size{800, 480}, Size{1024, 768}, Size{1280, 800}, Size{1920, 1080},
                                           Size{2400, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

// The controls inside a board: their total area, in canvas units (which a 4:3 window shows as large as a
// 16:9 one does, with more height).
float BoardArea(const Opened& o) {
    float area = 0;
    for (const Control& c : o.controls)
        if (c.board) area += 4 * c.at.hw * c.at.hh;
    return area;
}

TEST(BoardRoom, EveryBoardGrowsIntoATabletsHeight) {
    // How much larger each board is on a 4:3 tablet than on 16:9, at the least. The words' menu and board
    // are as wide as the room at 16:9 already (their rows do not gain from more height); the others were
    // held by the height. The syllables stand two columns of syllables each beside its answer, where one
    // row would have kept its 16:9 size.
    const std::pair<const char*, float> kGrowth[] = {
        {"memo", 1.5f},      {"memo30", 1.4f},         {"wordsMenu", 1.0f}, {"words", 1.0f},
        {"syllables", 1.2f}, {"syllablesLast", 1.15f}, {"sentences", 1.1f}, {"phrases", 1.25f},
    };
    for (const auto& [name, growth] : kGrowth) {
        SCOPED_TRACE(name);
        const Screen* screen = nullptr;
        for (const Screen& s : kScreens)
            if (std::string(s.name) == name) screen = &s;
        ASSERT_TRUE(screen);
        const float wide = BoardArea(Open(*screen, {1920, 1080}));
        const float tablet = BoardArea(Open(*screen, {1024, 768}));
        ASSERT_GT(wide, 0);
        EXPECT_GE(tablet / wide, growth * 0.999f);
    }
}

}  // namespace
