// The phrases game on content it cannot fully play, and on every board of every phoneme's pack.
#include "ZwrotyFixture.h"

namespace zwroty_test {

// Content the game cannot fully play: it never hangs, logs the fault once, and plays what it can.
struct ShortContent {
    const char* name;
    // One entry for each board of the pack.
    std::vector<json> records;
    // Further fields to change in the content; an empty object changes none.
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
    // Counts the faults that contain the expected text. It reads the list anew on each call, so it
    // serves both before and after the board change.
    auto faults = [&] {
        int n = 0;
        for (const std::string& f : g.world.faults()) n += f.find(c.fault) != std::string::npos;
        return n;
    };
    EXPECT_EQ(faults(), 1) << ::testing::PrintToString(g.world.faults());
    // Gathered before the board change below. find reads objName when it is called, so it goes by
    // the names the pieces carry at that moment.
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
    // Without a piece named 1 there is nothing to drag, so the case ends here.
    if (!c.winnable) {
        EXPECT_EQ(find("1"), nullptr);
        return;
    }
    // Spot 1 comes first because the second spot is not filled before it.
    for (int spot = 1; spot <= 2; ++spot) {
        Draggable* d = find(std::to_string(spot));
        ASSERT_NE(d, nullptr);
        eng::Vec3 from = d->object()->WorldPosition();
        eng::Vec3 to = (spot == 1 ? m.spot1 : m.spot2)->WorldPosition();
        // The pointer goes in ten equal moves, as a hand would, instead of jumping. From x = 0 to
        // x = 500 the third move is at 150.
        g.driver.Press({from.x, from.y});
        for (int i = 1; i <= 10; ++i)
            g.driver.Move({from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
        g.driver.Release();
        g.driver.Frames(1);
        EXPECT_TRUE(d->onPosicion) << spot;
        EXPECT_TRUE((spot == 1 ? m.spot1 : m.spot2)->Get<eng::Image>()->sprite) << "the spot shows a picture";
    }
    // The sound belongs to the finished board, so two placed pieces give one play, not two.
    EXPECT_EQ(g.Plays("snd/match.ogg"), 1);
}

// Pieces dealt follow the scarcest supply. Five pictures fill the usual four pieces, three or two
// pictures fill as many, and three pieces in the scene hold it to three. A single grey picture
// does not lower the number.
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

// The name becomes part of the test's name, so GoogleTest needs it unique and made of letters,
// digits and underscores.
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
            // One more match for each board finished, counted over the whole visit.
            EXPECT_EQ(g.Plays("snd/match.ogg"), board + 1);
            // The board number indexes the pack directly, so these boards come in the order of the
            // pack. The first two pictures of a record are its answers.
            EXPECT_EQ(m.spot1->Get<eng::Image>()->sprite, m.selectedZwroty[board]->GetDragSprite(0));
            EXPECT_EQ(m.spot2->Get<eng::Image>()->sprite, m.selectedZwroty[board]->GetDragSprite(1));
            EXPECT_TRUE(g.Shown("txtBrawo"));
            // No arrow is tapped. The next board has to arrive within this time, and the 30 frames
            // after it let it settle before the next drag.
            g.driver.Seconds(3.5);
            g.driver.Frames(30);
        }
        // After the last board the game stays there and does not start again from the first.
        EXPECT_EQ(m.taskNr, m.taskCount - 1);
        EXPECT_TRUE(g.world.faults().empty()) << ::testing::PrintToString(g.world.faults());
    }
}

}  // namespace zwroty_test
