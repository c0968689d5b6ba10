// The headless driver ends: after the game's own quit, and (tests/e2e/driver_signal.sh) on a signal. Its dump
// shows what a tap can find, and pictures that cannot be used are faults, never leaks or gigabytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Managers/GameManager.h"
#include "TestSupport.h"

namespace {

TEST(Driver, FramesAndSecondsAfterTheGamesOwnQuitEnd) {
    test::GameRun g;
    g.Tap("btnCloseApp");
    ASSERT_TRUE(g.world.quitRequested());
    const uint64_t frame = g.world.frame();
    EXPECT_EQ(g.driver.Run("seconds 5"), "");
    EXPECT_EQ(g.driver.Run("frames 100"), "");
    EXPECT_EQ(g.driver.Run("wait-network 1"), "");
    EXPECT_EQ(g.world.frame(), frame) << "no frame runs once the program has ended";
    EXPECT_TRUE(g.driver.Ended());
    EXPECT_TRUE(g.driver.Dump()["quit"].get<bool>()) << "the script may still dump";
}

TEST(Driver, TheDumpLeavesOutObjectsWaitingForRemoval) {
    test::GameRun g;
    // Loading the start scene again makes a second controller, which removes itself at the end of the frame.
    g.world.LoadScene(0);
    g.driver.Frames(1);
    ASSERT_EQ(g.world.CountObjectsOfType<brumelka::GameManager>(), 1);
    int inTree = 0;
    g.world.ForEachObject([&](eng::Object& o) { inTree += o.name == "GameManager"; });
    ASSERT_EQ(inTree, 2) << "the copy waits for its removal";
    const nlohmann::json dump = g.driver.Dump();
    int dumped = 0;
    for (const auto& o : dump["objects"]) dumped += o["name"] == "GameManager";
    EXPECT_EQ(dumped, 1);
}

// A PNG signature and header chunk claiming the given size, with no pixels behind them.
std::string PngHeader(uint32_t w, uint32_t h) {
    std::string s = "\x89PNG\r\n\x1a\n";
    s += std::string("\0\0\0\x0dIHDR", 8);
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
    s += std::string("\x08\x06\0\0\0", 5);
    s += std::string(4, '\0');  // the chunk's check sum, never read
    return s;
}

// Pictures decoded ahead on worker threads and on the main thread: each broken one is one fault naming the
// file and why, and nothing it held is left behind (the sanitizer build checks for leaks).
TEST(Driver, PicturesThatCannotBeUsedAreFaultsOnEveryThread) {
    test::TempContent c;
    c.Write("scenes/scenes.json", R"(["scenes/a.json"])");
    c.Write("scenes/a.json", R"({"backgroundImage": "bg.png", "objects": [
        {"name": "broken", "size": [200, 200], "image": {"sprite": "broken.png"}},
        {"name": "huge", "size": [200, 200], "image": {"sprite": "huge.png"}},
        {"name": "gif", "size": [200, 200], "image": {"sprite": "gif.png"}}]})");
    c.Write("bg.png", PngHeader(16000, 16000) + std::string(1000, 'x'));
    c.Write("broken.png", PngHeader(64, 64) + "not deflated pixels");
    c.Write("huge.png", PngHeader(5000, 4000));
    c.Write("gif.png", "GIF89a not a PNG");
    eng::World world(c.path());
    eng::Headless driver(world, 320, 180);
    world.assets.Prefetch({"bg.png", "broken.png", "huge.png", "gif.png"});
    world.Boot();
    ASSERT_TRUE(driver.Screenshot(c.path() + "/shot.png"));
    std::vector<std::string> expected = {
        "bg.png: picture: 16000 x 16000 pixels, more than the 16777216 a picture may have",
        "broken.png: picture: PNG cannot be decoded",
        "huge.png: picture: 5000 x 4000 pixels, more than the 16777216 a picture may have",
        "gif.png: picture: not a PNG picture"};
    ASSERT_EQ(world.faults().size(), expected.size());
    for (const std::string& e : expected) {
        bool found = false;
        for (const std::string& f : world.faults()) found |= f.rfind(e, 0) == 0;
        EXPECT_TRUE(found) << e;
    }
}

}  // namespace
