// The canvas and layout the engine gives every screen shape, and scene parts included into a scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TestSupport.h"

namespace {

// The canvas reaches past its reference area on a screen of another shape; edge controls go with the edges.
TEST(Canvas, GrowsToTheWindowAndItsChildrenFollowTheirEdges) {
    test::TempContent content;
    content.Write("scenes/scenes.json", R"(["scenes/a.json"])");
    content.Write("scenes/a.json", R"({"objects": [{"name": "Canvas", "size": [3840, 2160], "children": [
      {"name": "topLeft", "pos": [-1720, 880], "size": [300, 300]},
      {"name": "title", "pos": [0, 900], "size": [1800, 200]},
      {"name": "board", "pos": [0, -70], "size": [3640, 1400], "layout": {"type": "grid"}},
      {"name": "pinned", "pos": [-1720, 880], "size": [300, 300], "anchor": [0, 0]},
      {"name": "centre", "pos": [100, 100], "size": [300, 300]}]}]})");
    struct Case {
        int w, h;
        float dx, dy;  // how far the canvas reaches past the reference area on each side
    };
    for (Case c : {Case{1920, 1080, 0, 0}, Case{1024, 768, 0, 360}, Case{2400, 1080, 480, 0},
                   Case{1280, 800, 0, 120}}) {
        eng::World world(content.path());
        eng::Headless driver(world, c.w, c.h);
        world.Boot();
        driver.Frames(1);
        auto at = [&](const char* n) { return world.FindByNameOrPath(n)->WorldPosition(); };
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_NEAR(at("topLeft").x, -1720 - c.dx, 0.5);
        EXPECT_NEAR(at("topLeft").y, 880 + c.dy, 0.5);
        EXPECT_NEAR(at("title").x, 0, 0.5);
        EXPECT_NEAR(at("title").y, 900 + c.dy, 0.5);
        EXPECT_NEAR(at("pinned").x, -1720, 0.5);
        EXPECT_NEAR(at("centre").y, 100, 0.5);
        eng::Object* board = world.FindByNameOrPath("board");
        EXPECT_NEAR(board->size.x, 3640 + 2 * c.dx, 0.5);
        EXPECT_NEAR(board->size.y, 1400 + 2 * c.dy, 0.5);
        EXPECT_NEAR(board->WorldPosition().y, -70, 0.5);
        // Moving an anchored object by its world position keeps it where it is put.
        world.FindByNameOrPath("topLeft")->SetWorldPosition({10, 20, 0});
        EXPECT_NEAR(at("topLeft").x, 10, 0.01);
        EXPECT_NEAR(at("topLeft").y, 20, 0.01);
    }
}

// A fitting layout scales what its children show as one block to fill its rectangle, centred; inside a
// stretching panel, children that name an anchor or a stretch follow the panel's growth.
TEST(Canvas, FittedBlocksAndNestedChildrenUseTheRoomOfEveryShape) {
    test::TempContent content;
    std::string menu;
    for (int i = 0; i < 13; ++i)
        menu += std::string(i ? "," : "") + R"({"name": "m)" + std::to_string(i) + R"(", "size": [440, 440],
          "image": {}, "children": [{"name": "m)" +
                std::to_string(i) + R"(Txt", "size": [380, 350],
          "text": {"text": "Ś"}}]})";
    content.Write("scenes/scenes.json", R"(["scenes/a.json"])");
    content.Write("scenes/a.json", R"({"objects": [{"name": "Canvas", "size": [3840, 2160], "children": [
      {"name": "board", "pos": [0, -60], "size": [3000, 1360], "stretch": true,
       "image": {},
       "layout": {"type": "free", "fit": true, "padding": 50, "hug": true}, "children": [
        {"name": "row", "pos": [0, 200], "size": [2000, 300], "layout": {"type": "row", "spacing": [100, 0]},
         "children": [{"name": "a", "size": [600, 300], "image": {}}, {"name": "b", "size": [600, 300], "image": {}},
                      {"name": "c", "size": [600, 300], "image": {}, "active": false}]},
        {"name": "under", "pos": [-350, -200], "size": [600, 300], "image": {}}]},
      {"name": "panel", "pos": [0, 0], "size": [3000, 1400], "stretch": true, "children": [
        {"name": "top", "pos": [0, 400], "size": [2400, 600], "anchor": [0, 1], "image": {}},
        {"name": "left", "pos": [-1000, 400], "size": [100, 100], "image": {}},
        {"name": "tiles", "pos": [0, -375], "size": [3000, 620], "anchor": [0, 0], "stretch": true,
         "layout": {"type": "free", "fit": true, "maxScale": 1.6}, "children": [
          {"name": "t1", "pos": [-350, 0], "size": [620, 620], "image": {}},
          {"name": "t2", "pos": [350, 0], "size": [620, 620], "image": {}}]}]},
      {"name": "menu", "pos": [0, -100], "size": [3600, 1600],
       "layout": {"type": "grid", "cell": [440, 440], "spacing": [70, 90], "fit": true}, "children": [)" +
                                       menu + "]}]}]}");
    struct Case {
        int w, h;
        float dx, dy;  // how far the canvas reaches past the reference area on each side
        int menuRows;
    };
    for (Case c : {Case{1920, 1080, 0, 0, 2}, Case{1024, 768, 0, 360, 3}, Case{1280, 800, 0, 120, 3},
                   Case{2400, 1080, 480, 0, 2}, Case{800, 480, 0, 72, 3}}) {
        eng::World world(content.path());
        eng::Headless driver(world, c.w, c.h);
        world.Boot();
        driver.Frames(1);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto box = [&](const char* n) {
            eng::Object* o = world.FindByNameOrPath(n);
            eng::Vec3 p = o->WorldPosition();
            eng::Vec2 s = o->WorldScale();
            struct {
                float l, b, r, t;
            } b{p.x - o->size.x * s.x / 2, p.y - o->size.y * s.y / 2, p.x + o->size.x * s.x / 2,
                p.y + o->size.y * s.y / 2};
            return b;
        };
        // The block of a, b and under fills the board less its padding along one axis, centred on it.
        {
            // A child popping in or flipping does not move the block.
            world.FindByNameOrPath("a")->localScale = {0.3f, 0.3f, 1};
            world.LayoutPass();
            world.FindByNameOrPath("a")->localScale = {1, 1, 1};
            auto a = box("a"), b = box("b"), u = box("under");
            float l = std::min({a.l, b.l, u.l}), r = std::max({a.r, b.r, u.r});
            float bottom = std::min({a.b, b.b, u.b}), t = std::max({a.t, b.t, u.t});
            const float W = 2900 + 2 * c.dx, H = 1260 + 2 * c.dy;
            EXPECT_NEAR((l + r) / 2, 0, 0.5);
            EXPECT_NEAR((bottom + t) / 2, -60, 0.5);
            EXPECT_LE(r - l, W + 0.5);
            EXPECT_LE(t - bottom, H + 0.5);
            EXPECT_TRUE(std::fabs(r - l - W) < 0.5 || std::fabs(t - bottom - H) < 0.5);
            // The row keeps its shape inside the block: b to the right of a, under below a.
            EXPECT_NEAR(a.t - a.b, b.t - b.b, 0.01);
            EXPECT_GT(b.l, a.r);
            EXPECT_LT(u.t, a.b);
            // The board's picture hugs the block and its padding, and stays so pass after pass.
            eng::Object* board = world.FindByNameOrPath("board");
            for (int pass = 0; pass < 2; ++pass) {
                EXPECT_NEAR(board->size.x, r - l + 100, 0.5);
                EXPECT_NEAR(board->size.y, t - bottom + 100, 0.5);
                world.LayoutPass();
            }
            // A block that grows takes its room back.
            world.FindByNameOrPath("c")->SetActive(true);
            world.LayoutPass();
            EXPECT_GT(box("c").l, box("b").r);
            EXPECT_LE(board->size.x, W + 100 + 0.5);
            EXPECT_NEAR(box("c").r - box("a").l + 100, board->size.x, 0.5);
        }
        // Inside the growing panel: the card goes with the top, the tiles' block grows up to 1.6.
        EXPECT_NEAR(world.FindByNameOrPath("top")->WorldPosition().y, 400 + c.dy, 0.5);
        EXPECT_NEAR(world.FindByNameOrPath("left")->WorldPosition().x, -1000, 0.5)
            << "a child naming nothing";
        EXPECT_NEAR(world.FindByNameOrPath("tiles")->size.y, 620 + 2 * c.dy, 0.5);
        const float tileScale = std::min({1.6f, (3000 + 2 * c.dx) / 1320, (620 + 2 * c.dy) / 620});
        EXPECT_NEAR(box("t1").r - box("t1").l, 620 * tileScale, 0.5);
        EXPECT_NEAR(world.FindByNameOrPath("t2")->WorldPosition().x, 350 * tileScale, 0.5);
        EXPECT_NEAR(world.FindByNameOrPath("t2")->WorldPosition().y, -375, 0.5);
        // Fixed cells in a fitted grid: the column count whose block grows most (7 + 6 on a wide screen,
        // 5 + 5 + 3 where it is taller), and the labels grow with their buttons.
        std::set<int> rows;
        for (int i = 0; i < 13; ++i)
            rows.insert(static_cast<int>(
                std::lround(world.FindByNameOrPath("m" + std::to_string(i))->WorldPosition().y)));
        EXPECT_EQ(static_cast<int>(rows.size()), c.menuRows);
        auto m = box("m0"), label = box("m0Txt");
        EXPECT_NEAR((label.r - label.l) / (m.r - m.l), 380.0 / 440, 1e-3);
        EXPECT_GE(m.r - m.l, 440 - 0.5);
        for (int i = 0; i < 13; ++i) {
            auto k = box(("m" + std::to_string(i)).c_str());
            EXPECT_GE(k.l, -1800 - c.dx - 0.5);
            EXPECT_LE(k.r, 1800 + c.dx + 0.5);
            EXPECT_GE(k.b, -900 - c.dy - 0.5);
            EXPECT_LE(k.t, 700 + c.dy + 0.5);
        }
        EXPECT_NEAR(world.FindByNameOrPath("t2")->WorldScale().x, tileScale, 1e-4);
    }
}

TEST(SceneParts, AnIncludedPartStandsForItsObjectsWithTheChangesNamed) {
    test::TempContent content;
    content.Write("scenes/scenes.json", R"(["scenes/a.json", "scenes/b.json"])");
    content.Write("scenes/parts/header.json", R"({"objects": [
      {"name": "txtGameName", "text": {"text": "?"}}, {"name": "btnBack", "pos": [-1720, 880]}]})");
    content.Write("scenes/parts/loop.json", R"({"objects": [{"include": "scenes/parts/loop.json"}]})");
    content.Write("scenes/a.json", R"({"objects": [{"name": "Canvas", "children": [
      {"include": "scenes/parts/header.json", "set": {"txtGameName": {"text": {"text": "Memo"}}}},
      {"name": "own"}]}]})");
    content.Write("scenes/b.json", R"({"objects": [{"include": "scenes/parts/loop.json"}]})");
    eng::World world(content.path());
    eng::Headless driver(world);
    world.Boot();
    EXPECT_EQ(world.FindByNameOrPath("Canvas/txtGameName")->Get<eng::Text>()->text(), "Memo");
    EXPECT_EQ(world.FindByNameOrPath("Canvas/btnBack")->localPosition.x, -1720);
    EXPECT_NE(world.FindByNameOrPath("Canvas/own"), nullptr);
    world.LoadScene(1);
    driver.Frames(1);
    EXPECT_EQ(world.sceneIndex(), 0) << "a scene whose part includes itself replaced the one on screen";
    ASSERT_FALSE(world.faults().empty());
    EXPECT_NE(world.faults().back().find("includes itself"), std::string::npos) << world.faults().back();
}

}  // namespace
