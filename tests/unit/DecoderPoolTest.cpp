// The decoders are a fixed few threads shared by every screen: quick round trips between screens that each
// prefetch their pictures leave no threads behind, and the pictures still show once a screen stays.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "DecoderPool.h"
#include "TestSupport.h"

namespace {

int Threads() {
    int n = 0;
    for ([[maybe_unused]] const auto& t : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

TEST(DecoderPool, RoundTripsBetweenScreensStartNoMoreThreads) {
    test::GameRun g;
    auto roundTrips = [&](int n) {
        for (int i = 0; i < n; ++i) {
            g.world.LoadScene(1);
            g.driver.Frames(1);
            g.world.LoadScene(0);
            g.driver.Frames(1);
        }
    };
    roundTrips(3);
    const int settled = Threads();
    roundTrips(100);
    EXPECT_LE(Threads(), settled) << "threads were left behind by screens gone before their pictures decoded";
    // What each screen asked for and then left is dropped or freed; what stays is drawn.
    g.world.LoadScene(1);
    g.driver.Frames(30);
    EXPECT_EQ(g.world.sceneIndex(), 1);
    EXPECT_TRUE(g.world.faults().empty()) << g.world.faults().front();
}

// A decoding nobody has begun is made by the one who needs it; one cancelled never runs or is released.
TEST(DecoderPool, ADecodingIsMadeOnceAndReleasedWhenNotWanted) {
    std::atomic<int> made{0}, released{0};
    for (int i = 0; i < 50; ++i) {
        eng::Decoding<int> wanted([&] { return ++made, 7; });
        eng::Decoding<int> dropped([&] { return ++made, 8; });
        EXPECT_EQ(wanted.Get(), 7);
        dropped.Cancel([&](int& v) { released += v == 8; });
        dropped.Wait();
    }
    // Every dropped one either never ran or was released; none was lost with its result unreleased.
    EXPECT_EQ(made - 50, released.load());
}

}  // namespace
