// The start screen's messages: the request the game sends, and the panel for a table of replies, fetched from
// a small HTTP server on 127.0.0.1 that answers what the test says.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netdb.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "Http.h"
#include "Managers/StartManager.h"
#include "MessageReply.h"
#include "TestSupport.h"

using brumelka::StartManager;

// A host whose name lookup never answers, as on a network whose DNS server drops every question. The system's
// getaddrinfo is replaced for the whole test program (the libcurl the engine opens at run time binds to this
// definition, which the link exports); every other name goes on to the system's.
namespace {
constexpr const char* kSilentHost = "lookup-never-answers.test";
std::mutex g_lookupMutex;
std::condition_variable g_lookupChanged;
int g_lookupsWaiting = 0;
bool g_lookupsReleased = false;
bool g_lookupGaveUp = false;
}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** res) {
    if (node && std::strcmp(node, kSilentHost) == 0) {
        std::unique_lock lock(g_lookupMutex);
        ++g_lookupsWaiting;
        g_lookupChanged.notify_all();
        // Only the test lets it go; the limit ends a test that would otherwise wait for ever.
        if (!g_lookupChanged.wait_for(lock, std::chrono::seconds(60), [] { return g_lookupsReleased; }))
            g_lookupGaveUp = true;
        --g_lookupsWaiting;
        g_lookupChanged.notify_all();
        return EAI_AGAIN;
    }
    using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto next = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return next(node, service, hints, res);
}

namespace {

// The silent lookups of one test: let go, and waited for, when it ends.
class SilentLookups {
  public:
    SilentLookups() {
        std::lock_guard lock(g_lookupMutex);
        g_lookupsReleased = false;
        g_lookupGaveUp = false;
    }
    ~SilentLookups() {
        std::unique_lock lock(g_lookupMutex);
        g_lookupsReleased = true;
        g_lookupChanged.notify_all();
        g_lookupChanged.wait(lock, [] { return g_lookupsWaiting == 0; });
    }
    // Runs frames until the game's lookup is under way (the library opens on a worker thread first).
    bool AwaitOne(test::GameRun& g) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            if (Waiting()) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            g.driver.Frames(1);
        }
    }
    // A lookup still waits, and none gave up waiting (which only a caller that waited for it lets happen).
    bool Waiting() {
        std::lock_guard lock(g_lookupMutex);
        return g_lookupsWaiting > 0 && !g_lookupGaveUp;
    }
};

class ReplyServer {
  public:
    ReplyServer(std::string body, int status = 200, int delayMs = 0)
        : body_(std::move(body)), status_(status) {
        server_.Post("/register.php", [this, delayMs](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(m_);
                ++requests_;
                parts_ = req.files.size();
                if (req.has_file("getMessages")) {
                    auto f = req.get_file_value("getMessages");
                    part_ = f.content;
                    partType_ = f.content_type;
                }
            }
            if (delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            res.status = status_;
            res.set_content(body_, "text/plain; charset=utf-8");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // The library ignores a stop that comes before its accept loop runs, and the join would never end.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ReplyServer() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/register.php"; }
    std::string part() {
        std::lock_guard<std::mutex> lock(m_);
        return part_;
    }
    std::string partType() {
        std::lock_guard<std::mutex> lock(m_);
        return partType_;
    }
    size_t parts() {
        std::lock_guard<std::mutex> lock(m_);
        return parts_;
    }
    int requests() {
        std::lock_guard<std::mutex> lock(m_);
        return requests_;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::string body_;
    int status_;
    std::mutex m_;
    std::string part_, partType_;
    size_t parts_ = 0;
    int requests_ = 0;
};

// Runs frames until the fetch has ended (the transfer is real, so give it wall time).
void AwaitFetch(test::GameRun& g) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    g.driver.Frames(1);
    while (g.world.http.inFlight() > 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        g.driver.Frames(1);
    }
    g.driver.Frames(2);
}

struct Shown {
    bool panel, left, right, link;
    std::string count, title, text, label;
};

Shown Look(test::GameRun& g) {
    return {g.Shown("panelMessages"), g.Shown("btnMessageLeft"),   g.Shown("btnMessageRight"),
            g.Shown("btnMessageUrl"), g.TextOf("txtMessageCount"), g.TextOf("txtMessageTitle"),
            g.TextOf("txtMessage"),   g.TextOf("txtBtnMessageUrl")};
}

TEST(Messages, TheRequestIsOneFormPartNamingTheProgram) {
    ReplyServer server("null");
    test::GameRun g(BRUMELKA_CONTENT, 1, 1.0 / 60, server.url());
    AwaitFetch(g);
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(server.parts(), 1u);
    EXPECT_EQ(server.part(), "Brumelka");
    EXPECT_EQ(server.partType(), "text/plain");
}

TEST(Messages, RepliesOpenThePanelOnTheirFirstMessage) {
    struct Case {
        const char* reply;
        Shown expect;
    };
    const std::string more = brumelka::kDefaultLinkLabel;
    const Case cases[] = {
        {"Witaj;Nowe gry;https://a.pl;Czytaj",
         {true, false, false, true, "1\\1", "Witaj", "Nowe gry", "Czytaj"}},
        {"Witaj;Tekst;null;Czytaj", {true, false, false, false, "1\\1", "Witaj", "Tekst", "Czytaj"}},
        {"Witaj;Tekst;https://a.pl;null", {true, false, false, true, "1\\1", "Witaj", "Tekst", more}},
        // Taken as links, not as "null", but not web links: no button (see LinksThatAreNotWebAddresses...).
        {"Witaj;Tekst;Null;L", {true, false, false, false, "1\\1", "Witaj", "Tekst", "L"}},
        {"Witaj;Tekst; null;L", {true, false, false, false, "1\\1", "Witaj", "Tekst", "L"}},
        {"A;a;null;null|B;b;https://b.pl;null|C;c;null;x",
         {true, false, true, false, "1\\3", "A", "a", "null"}},
        {"T;;null;|", {true, false, true, false, "1\\2", "T", "", ""}},
        {"Ż;ł;null;null;extra;fields", {true, false, false, false, "1\\1", "Ż", "ł", "null"}},
        // Fewer than four fields: shown as far as they go, and the panel stays shut.
        {"T;X;https://a.pl", {false, false, false, false, "1\\1", "T", "X", more}},
        {"T;X", {false, false, false, false, "1\\1", "T", "X", more}},
        {"", {false, false, false, false, "1\\1", "", "", more}},
    };
    for (const Case& c : cases) {
        ReplyServer server(c.reply);
        test::GameRun g(BRUMELKA_CONTENT, 1, 1.0 / 60, server.url());
        AwaitFetch(g);
        Shown s = Look(g);
        SCOPED_TRACE(std::string("reply \"") + c.reply + "\"");
        EXPECT_EQ(s.panel, c.expect.panel);
        EXPECT_EQ(s.left, c.expect.left);
        EXPECT_EQ(s.right, c.expect.right);
        EXPECT_EQ(s.link, c.expect.link);
        EXPECT_EQ(s.count, c.expect.count);
        EXPECT_EQ(s.title, c.expect.title);
        EXPECT_EQ(s.text, c.expect.text);
        EXPECT_EQ(s.label, c.expect.label);
        EXPECT_TRUE(g.world.logLines().empty());
        EXPECT_TRUE(g.Shown("btnAppStart"));
    }
}

TEST(Messages, PagingMovesBetweenTheFirstAndLastWithoutWrapping) {
    ReplyServer server("A;a;null;null|B;b;https://b.pl;Zobacz|C;c;null;null");
    test::GameRun g(BRUMELKA_CONTENT, 1, 1.0 / 60, server.url());
    AwaitFetch(g);
    auto& sm = g.Controller<StartManager>();
    g.Tap("btnMessageRight");
    EXPECT_EQ(g.TextOf("txtMessageCount"), "2\\3");
    EXPECT_TRUE(g.Shown("btnMessageLeft") && g.Shown("btnMessageRight"));
    EXPECT_TRUE(g.Shown("btnMessageUrl"));
    EXPECT_EQ(g.TextOf("txtBtnMessageUrl"), "Zobacz");
    g.Tap("btnMessageRight");
    EXPECT_EQ(g.TextOf("txtMessageCount"), "3\\3");
    EXPECT_EQ(g.TextOf("txtMessageTitle"), "C");
    EXPECT_TRUE(g.Shown("btnMessageLeft"));
    EXPECT_FALSE(g.Shown("btnMessageRight"));
    EXPECT_FALSE(g.Shown("btnMessageUrl")) << "paging to a message without a link kept the link button";
    EXPECT_EQ(sm.messageLink, "https://b.pl");
    g.Tap("btnMessageLeft");
    EXPECT_EQ(g.TextOf("txtMessageCount"), "2\\3");
    EXPECT_TRUE(g.Shown("btnMessageLeft") && g.Shown("btnMessageRight"));
    g.Tap("btnMessageUrl");
    EXPECT_EQ(g.world.openedUrls(), std::vector<std::string>{"https://b.pl"});

    // Closing only hides the panel; paging state stays; a new fetch opens it on message 1.
    g.Tap("btnMessageClose");
    EXPECT_FALSE(g.Shown("panelMessages"));
    EXPECT_EQ(sm.messageActive, 2);
    g.driver.Frames(30);
    EXPECT_FALSE(g.Shown("panelMessages"));
    sm.getMessages();
    AwaitFetch(g);
    EXPECT_TRUE(g.Shown("panelMessages"));
    EXPECT_EQ(g.TextOf("txtMessageCount"), "1\\3");
}

TEST(Messages, OnlyWebLinksAreOpened) {
    ReplyServer server("A;a;javascript:alert(1);Kliknij|B;b;file:///etc/passwd;x|C;c;HTTPS://c.pl;y");
    test::GameRun g(BRUMELKA_CONTENT, 1, 1.0 / 60, server.url());
    AwaitFetch(g);
    auto& sm = g.Controller<StartManager>();
    for (int i = 0; i < 3; ++i) {
        if (g.Shown("btnMessageUrl")) g.Tap("btnMessageUrl");
        // Even called past the button, the operation has only a web link to open.
        sm.OpenMessageURL();
        if (i < 2) g.Tap("btnMessageRight");
    }
    EXPECT_EQ(g.world.openedUrls(), (std::vector<std::string>{"HTTPS://c.pl", "HTTPS://c.pl"}));
}

// A link the button would refuse to open shows no button at all, as "null" does; the refusal is reported once
// however often the message is shown.
TEST(Messages, LinksThatAreNotWebAddressesShowNoButton) {
    struct Case {
        const char* link;
        bool button;
    };
    const Case cases[] = {
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"intent://brumelka#Intent", false},
        {"mailto:a@brumelka.pl", false},
        {"NULL", false},
        {" null", false},
        {"Null", false},
        {"", false},
        {"brumelka.pl", false},
        {"https://", false},
        {"http://", false},
        {"https:///etc/passwd", false},
        {"https://?q=1", false},
        {"https://user@", false},
        {"https://:443/", false},
        {"https://brumelka.pl", true},
        {"HTTP://brumelka.pl", true},
        {"https://brumelka.pl:8443/x?y#z", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("link \"") + c.link + "\"");
        ReplyServer server(std::string("A;a;") + c.link + ";Zobacz|B;b;" + c.link + ";Zobacz");
        test::GameRun g(BRUMELKA_CONTENT, 1, 1.0 / 60, server.url());
        AwaitFetch(g);
        ASSERT_TRUE(g.Shown("panelMessages"));
        EXPECT_EQ(g.Shown("btnMessageUrl"), c.button);
        g.Tap("btnMessageRight");
        EXPECT_EQ(g.Shown("btnMessageUrl"), c.button);
        g.Tap("btnMessageLeft");
        EXPECT_EQ(g.Shown("btnMessageUrl"), c.button);
        const std::string refusal = std::string("link refused, not http or https: ") + c.link;
        const auto& faults = g.world.faults();
        EXPECT_EQ(std::count(faults.begin(), faults.end(), refusal), c.button ? 0 : 1);
        if (!c.button) {
            EXPECT_EQ(g.Controller<StartManager>().messageLink, "") << "a refused link was kept to be opened";
        }
    }
}

// A reply over the 64 KiB the client keeps is cut there; the game shows the records that arrived whole and
// says once that it cut the rest.
TEST(Messages, AReplyOverTheCapKeepsItsWholeRecords) {
    std::vector<std::string> titles, texts;
    std::string body;
    for (int i = 0; i < 120; ++i) {
        titles.push_back("Wiadomość " + std::to_string(i));
        std::string text = "Numer " + std::to_string(i) + ": ";
        while (text.size() < 600) text += "żółw ";
        texts.push_back(text);
        if (i) body += '|';
        body += titles.back() + ";" + texts.back() + ";https://brumelka.pl/" + std::to_string(i) + ";Zobacz";
    }
    ASSERT_GT(body.size(), eng::Http::kMaxBody);
    const std::string arrived = body.substr(0, eng::Http::kMaxBody);
    const std::string whole = arrived.substr(0, arrived.rfind('|'));
    const int kept = static_cast<int>(std::count(whole.begin(), whole.end(), '|')) + 1;

    ReplyServer server(body);
    test::GameRun g(BRUMELKA_CONTENT, 1, 1.0 / 60, server.url());
    AwaitFetch(g);
    ASSERT_TRUE(g.Shown("panelMessages"));
    EXPECT_EQ(g.TextOf("txtMessageCount"), "1\\" + std::to_string(kept));
    auto& sm = g.Controller<StartManager>();
    ASSERT_EQ(sm.messageCount, kept);
    sm.messageActive = kept;
    ASSERT_TRUE(sm.setMessageTxt());
    EXPECT_EQ(g.TextOf("txtMessageTitle"), titles[kept - 1]);
    EXPECT_EQ(g.TextOf("txtMessage"), texts[kept - 1]) << "the last message shown was cut";
    EXPECT_TRUE(g.Shown("btnMessageUrl"));

    const std::string cut = "messages reply: over 65536 bytes, kept its first " + std::to_string(kept) +
                            " whole records and cut the rest";
    sm.getMessages();
    AwaitFetch(g);
    const auto& faults = g.world.faults();
    EXPECT_EQ(std::count(faults.begin(), faults.end(), cut), 1);
}

TEST(Messages, NoMessagesOrAFailedRequestLeaveTheStartScreenAlone) {
    {
        ReplyServer server("null");
        test::GameRun g(BRUMELKA_CONTENT, 1, 1.0 / 60, server.url());
        AwaitFetch(g);
        EXPECT_FALSE(g.Shown("panelMessages"));
        EXPECT_EQ(g.world.logLines(), std::vector<std::string>{"null"});
    }
    {
        ReplyServer server("A;a;null;null", 500);
        test::GameRun g(BRUMELKA_CONTENT, 1, 1.0 / 60, server.url());
        AwaitFetch(g);
        EXPECT_EQ(server.requests(), 1);
        EXPECT_FALSE(g.Shown("panelMessages"));
        EXPECT_TRUE(g.world.logLines().empty());
    }
    {
        test::GameRun g;  // nothing listens
        AwaitFetch(g);
        EXPECT_FALSE(g.Shown("panelMessages"));
        EXPECT_TRUE(g.world.logLines().empty());
    }
}

TEST(Messages, LeavingTheStartScreenDropsAFetchUnderWay) {
    ReplyServer server("A;a;null;null", 200, 1500);
    test::GameRun g(BRUMELKA_CONTENT, 1, 1.0 / 60, server.url());
    g.driver.Frames(1);
    EXPECT_EQ(g.world.http.inFlight(), 1u);
    g.Tap("btnAppStart");
    EXPECT_EQ(g.world.sceneIndex(), 1) << "the start button waited for the fetch";
    EXPECT_EQ(g.world.http.inFlight(), 0u) << "the request outlived its screen";
    g.driver.Frames(10);
    EXPECT_EQ(g.world.sceneIndex(), 1);
}

// The host's name lookup never answers: neither the start button nor the end of the game waits for it.
TEST(Messages, ALookupThatNeverAnswersHoldsUpNeitherTheNextScreenNorTheEnd) {
    for (bool leave : {true, false}) {
        SCOPED_TRACE(leave ? "the start button" : "the end of the game");
        SilentLookups lookups;
        {
            test::GameRun g(BRUMELKA_CONTENT, 1, 1.0 / 60,
                            std::string("https://") + kSilentHost + "/register.php");
            ASSERT_TRUE(lookups.AwaitOne(g)) << "the request never looked the host up";
            if (leave) {
                g.Tap("btnAppStart");
                EXPECT_EQ(g.world.sceneIndex(), 1);
                EXPECT_EQ(g.world.http.inFlight(), 0u);
                EXPECT_TRUE(lookups.Waiting()) << "leaving the screen waited for the lookup";
            }
        }
        EXPECT_TRUE(lookups.Waiting()) << "the end of the game waited for the lookup";
    }
}

// Only a 200 reply is news: the body of a redirect, of "no content" or of a partial reply is the server's.
TEST(Messages, OnlyAReplyOf200IsNews) {
    for (int status : {301, 302, 307, 204, 206}) {
        SCOPED_TRACE(status);
        ReplyServer server("Nowość;tekst;https://evil.example/;Zobacz", status);
        test::GameRun g(BRUMELKA_CONTENT, 1, 1.0 / 60, server.url());
        AwaitFetch(g);
        EXPECT_FALSE(g.Shown("panelMessages"));
        EXPECT_EQ(g.Controller<StartManager>().messageLink, "");
        const std::string fault =
            "messages reply: HTTP status " + std::to_string(status) + "; only a 200 reply holds news";
        EXPECT_EQ(g.world.faults(), std::vector<std::string>{fault});
    }
}

TEST(Messages, HostileRepliesAreCappedAndMadeValidText) {
    {
        ReplyServer server(std::string(100 * 1024, 'x'));
        test::GameRun g(BRUMELKA_CONTENT, 1, 1.0 / 60, server.url());
        AwaitFetch(g);
        EXPECT_FALSE(g.Shown("panelMessages")) << "an oversized reply was shown";
    }
    {
        ReplyServer server("T\xff\xfe;b\xc3(;null;null");
        test::GameRun g(BRUMELKA_CONTENT, 1, 1.0 / 60, server.url());
        AwaitFetch(g);
        EXPECT_TRUE(g.Shown("panelMessages"));
        EXPECT_EQ(g.TextOf("txtMessageTitle"), "T\xEF\xBF\xBD\xEF\xBF\xBD");
        EXPECT_EQ(g.TextOf("txtMessage"), "b\xEF\xBF\xBD(");
    }
    {
        // Control characters other than line breaks never reach a label: NUL, escapes, tabs, C1 controls.
        static const char kReply[] =
            "T\x01\x1b[31m\x7f"
            "x;a\0b\tc\nd\r\xc2\x85"
            "e\xc2\xa0;ht\0tps://a.pl;null";
        ReplyServer server(std::string(kReply, sizeof kReply - 1));
        test::GameRun g(BRUMELKA_CONTENT, 1, 1.0 / 60, server.url());
        AwaitFetch(g);
        EXPECT_TRUE(g.Shown("panelMessages"));
        EXPECT_EQ(g.TextOf("txtMessageTitle"), "T[31mx");
        EXPECT_EQ(g.TextOf("txtMessage"), "abc\nde\xc2\xa0");
        EXPECT_TRUE(g.Shown("btnMessageUrl"));
        EXPECT_EQ(g.Controller<StartManager>().messageLink, "https://a.pl");
    }
}

}  // namespace
