/*
 * Checks the text format of a reply without a server: how messages become records, which messages
 * are refused and why, and how a reply is cut to a byte budget. The tests are tables run against
 * three static functions: build and buildWithin return the text, and problem returns an
 * explanation, or nothing for a valid message. Limits are taken from the constants in ReplyFormat,
 * though the refusal table also spells out their numbers as they appear in the error text.
 */
#include "ReplyFormat.h"

#include <gtest/gtest.h>

namespace brumelka::server {
namespace {

TEST(ReplyFormat, NoMessagesIsNull) {
    EXPECT_EQ(ReplyFormat::build({}), "null");
}

TEST(ReplyFormat, RecordsKeepTheirOrderAndAbsentFieldsAreNull) {
    // The absent link and label are given once as the word "null" and once as empty strings; both
    // must come out as null, so a record has four fields either way.
    const std::vector<Message> messages = {
        {"Nowa plansza", "Zagraj w łąkę!", "https://brumelka.pl/laka", "Zobacz"},
        {"Aktualizacja", "Poprawki", "null", "null"},
        {"Bez linku", "Tylko tekst", "", ""},
    };
    EXPECT_EQ(ReplyFormat::build(messages),
              "Nowa plansza;Zagraj w łąkę!;https://brumelka.pl/laka;Zobacz"
              "|Aktualizacja;Poprawki;null;null"
              "|Bez linku;Tylko tekst;null;null");
}

TEST(ReplyFormat, OneRecordHasNoSeparatorAround) {
    EXPECT_EQ(ReplyFormat::build({{"A", "B", "http://x.pl", "null"}}), "A;B;http://x.pl;null");
}

TEST(ReplyFormat, RefusesNamingTheFieldAndCharacter) {
    struct Refusal {
        Message message;
        // Only fragments are compared, so the wording of an error may change as long as it still
        // names the field and the cause.
        std::vector<std::string> mentions;  // the error must name these
    };
    const Refusal refusals[] = {
        {{"a;b", "t"}, {"title", "';'"}},
        {{"a|b", "t"}, {"title", "'|'"}},
        {{"t", "x;"}, {"text", "';'"}},
        {{"t", "|x"}, {"text", "'|'"}},
        {{"t", "x", "https://a.pl/?a=1;b=2"}, {"link", "';'"}},
        {{"t", "x", "https://a.pl/|"}, {"link", "'|'"}},
        {{"t", "x", "null", "Idź;"}, {"label", "';'"}},
        {{"t", "x", "null", "|"}, {"label", "'|'"}},
        {{"", "x"}, {"title", "empty"}},
        {{"t", ""}, {"text", "empty"}},
        {{"t", "x", "ftp://a.pl"}, {"link", "http"}},
        {{"t", "x", "javascript:alert(1)"}, {"link", "http"}},
        {{"t", "x", "brumelka.pl"}, {"link", "http"}},
        {{"t", "x", "https://"}, {"link"}},
        {{std::string(ReplyFormat::kTitleMax + 1, 'T'), "x"}, {"title", "over 50 characters"}},
        {{"t", std::string(ReplyFormat::kTextMax + 1, 'x')}, {"text", "over 600 characters"}},
        {{"t", "x", "null", std::string(ReplyFormat::kLabelMax + 1, 'L')}, {"label", "over 30 characters"}},
        {{"t", "x", "https://a.pl/" + std::string(ReplyFormat::kLinkMax, 'a')}, {"link", "over 2000 bytes"}},
        {{"t", "x", "https://a.pl/a b"}, {"link", "spaces"}},
        {{"t", "x", "https://a.pl/\tb"}, {"link", "control"}},
        {{"t", "x", "https://a.pl/\x7F"}, {"link", "control"}},
        {{"t", "x", "https://a.pl/\nb"}, {"link", "control"}},
        {{"t", "x", " https://a.pl"}, {"link", "spaces"}},
        {{"t", "x", "file:///etc/passwd"}, {"link", "http"}},
        {{"t", "x", "intent://brumelka#Intent"}, {"link", "http"}},
        {{"t", "x", "HTTPS://a.pl"}, {"link", "http"}},
        {{"t", "x", "NULL"}, {"link", "http"}},
        {{"t", "x", "Null"}, {"link", "http"}},
        {{"t", "x\xC5"}, {"text", "UTF-8"}},                       // cut short
        {{"t\xC0\xAF", "x"}, {"title", "UTF-8"}},                  // overlong '/'
        {{"t", "x", "null", "\xED\xA0\x80"}, {"label", "UTF-8"}},  // surrogate
    };
    for (const Refusal& r : refusals) {
        const Message& m = r.message;
        // Shows the whole message on failure, as the table rows have no names.
        SCOPED_TRACE(m.title + " / " + m.text + " / " + m.link + " / " + m.label);
        const auto problem = ReplyFormat::problem(m);
        // An ASSERT, because the loop below dereferences the result.
        ASSERT_TRUE(problem.has_value());
        for (const std::string& word : r.mentions)
            EXPECT_NE(problem->find(word), std::string::npos) << *problem;
    }
}

TEST(ReplyFormat, AcceptsWhatTheFormatCarries) {
    for (const Message& m : std::vector<Message>{
             {"Zażółć gęślą jaźń", "Wiersz 1\nWiersz 2 🐝", "null", "null"},
             {"t", "x", "http://brumelka.pl", "Strona"},
             {"t", "x", "https://brumelka.pl/a?b=c&d=e#f", "null"},
             // At the limits, counted in characters: a two-byte letter counts once.
             {std::string(ReplyFormat::kTitleMax, 'T'), std::string(ReplyFormat::kTextMax, 'x'), "null",
              std::string(ReplyFormat::kLabelMax, 'L')},
             {[] {
                  // Fifty two-byte letters make 100 bytes but 50 characters, so a limit that
                  // counted bytes would refuse this title.
                  std::string s;
                  for (std::size_t i = 0; i < ReplyFormat::kTitleMax; ++i) s += "ż";
                  return s;
              }(),
              "x", "https://a.pl/" + std::string(ReplyFormat::kLinkMax - 13, 'a'), "null"},
         }) {
        EXPECT_EQ(ReplyFormat::problem(m), std::nullopt) << m.title;
    }
}

TEST(ReplyFormat, WithinABudgetSendsTheNewestWholeRecords) {
    const std::vector<Message> messages = {{"A", "aaaa"}, {"B", "bbbb"}, {"C", "cccc"}, {"D", "dddd"}};
    // All four messages give records of this one size, so the budgets below can be written as
    // multiples of it plus one byte for each '|'.
    const std::size_t record = std::string("A;aaaa;null;null").size();  // 16
    struct Case {
        std::size_t budget;
        std::string body;
        std::size_t sent;
    };
    // Four records of 16 bytes and three bars make 67 bytes. With 66 the oldest is dropped whole,
    // which leaves 50 bytes; nothing is cut in the middle. Two records need 33. With 15 not even
    // the newest fits, and the reply is "null", as if there were no messages. npos stands for no
    // limit.
    const Case cases[] = {
        {std::string::npos, "A;aaaa;null;null|B;bbbb;null;null|C;cccc;null;null|D;dddd;null;null", 4},
        {4 * record + 3, "A;aaaa;null;null|B;bbbb;null;null|C;cccc;null;null|D;dddd;null;null", 4},
        {4 * record + 2, "B;bbbb;null;null|C;cccc;null;null|D;dddd;null;null",
         3},  // a byte short: A stays out
        {2 * record + 1, "C;cccc;null;null|D;dddd;null;null", 2},
        {record, "D;dddd;null;null", 1},
        {record - 1, "null", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        const ReplyFormat::Reply reply = ReplyFormat::buildWithin(messages, c.budget);
        EXPECT_EQ(reply.body, c.body);
        EXPECT_EQ(reply.sent, c.sent);
        // Sent and left out must add up to all the messages, also when none was sent.
        EXPECT_EQ(reply.leftOut, messages.size() - c.sent);
        // With nothing sent the body is the word "null", which is not a record and is not held to
        // the budget here.
        if (c.sent > 0) {
            EXPECT_LE(reply.body.size(), c.budget);
        }
    }
    EXPECT_EQ(ReplyFormat::buildWithin({}, 100).body, "null");
}

}  // namespace
}  // namespace brumelka::server
