#include "ReplyFormat.h"

#include <gtest/gtest.h>

namespace brumelka::server {
namespace {

TEST(ReplyFormat, NoMessagesIsNull) {
    EXPECT_EQ(ReplyFormat::build({}), "null");
}

TEST(ReplyFormat, RecordsKeepTheirOrderAndAbsentFieldsAreNull) {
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

struct Refusal {
    Message message;
    std::vector<std::string> mentions;  // the error must name these
};

class ReplyFormatRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(ReplyFormatRefuses, NamingTheFieldAndCharacter) {
    const auto problem = ReplyFormat::problem(GetParam().message);
    ASSERT_TRUE(problem.has_value());
    for (const std::string& word : GetParam().mentions)
        EXPECT_NE(problem->find(word), std::string::npos) << *problem;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ReplyFormatRefuses,
    testing::Values(Refusal{{"a;b", "t"}, {"title", "';'"}}, Refusal{{"a|b", "t"}, {"title", "'|'"}},
                    Refusal{{"t", "x;"}, {"text", "';'"}}, Refusal{{"t", "|x"}, {"text", "'|'"}},
                    Refusal{{"t", "x", "https://a.pl/?a=1;b=2"}, {"link", "';'"}},
                    Refusal{{"t", "x", "https://a.pl/|"}, {"link", "'|'"}},
                    Refusal{{"t", "x", "null", "Idź;"}, {"label", "';'"}},
                    Refusal{{"t", "x", "null", "|"}, {"label", "'|'"}},
                    Refusal{{"", "x"}, {"title", "empty"}}, Refusal{{"t", ""}, {"text", "empty"}},
                    Refusal{{"t", "x", "ftp://a.pl"}, {"link", "http"}},
                    Refusal{{"t", "x", "javascript:alert(1)"}, {"link", "http"}},
                    Refusal{{"t", "x", "brumelka.pl"}, {"link", "http"}},
                    Refusal{{"t", "x", "https://"}, {"link"}}, Refusal{{"t", "x\xC5"}, {"text", "UTF-8"}},
                    Refusal{{"t\xC0\xAF", "x"}, {"title", "UTF-8"}}));

TEST(ReplyFormat, AcceptsWhatTheFormatCarries) {
    for (const Message& m : std::vector<Message>{
             {"Zażółć gęślą jaźń", "Wiersz 1\nWiersz 2 🐝", "null", "null"},
             {"t", "x", "http://brumelka.pl", "Strona"},
             {"t", "x", "https://brumelka.pl/a?b=c&d=e#f", "null"},
         }) {
        EXPECT_EQ(ReplyFormat::problem(m), std::nullopt) << m.title;
    }
}

}  // namespace
}  // namespace brumelka::server
