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

TEST(ReplyFormat, RefusesNamingTheFieldAndCharacter) {
    struct Refusal {
        Message message;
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
        {{"t", "x\xC5"}, {"text", "UTF-8"}},                       // cut short
        {{"t\xC0\xAF", "x"}, {"title", "UTF-8"}},                  // overlong '/'
        {{"t", "x", "null", "\xED\xA0\x80"}, {"label", "UTF-8"}},  // surrogate
    };
    for (const Refusal& r : refusals) {
        const Message& m = r.message;
        SCOPED_TRACE(m.title + " / " + m.text + " / " + m.link + " / " + m.label);
        const auto problem = ReplyFormat::problem(m);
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
         }) {
        EXPECT_EQ(ReplyFormat::problem(m), std::nullopt) << m.title;
    }
}

}  // namespace
}  // namespace brumelka::server
