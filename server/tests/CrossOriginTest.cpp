// Replies that a web page may read (CORS): the origins an operator can allow, and what a browser's requests
// get from a server that allows two pages and from one that allows none.
#include "CrossOrigin.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "MessageStore.h"
#include "MessagesServer.h"
#include "RawClient.h"
#include "TempDir.h"

namespace brumelka::server {
namespace {

using testing_support::RawClient;
using testing_support::TempDir;

// Each pair gives an accepted spelling and the form expected back. Scheme and host become lower
// case, the scheme's default port is dropped, and any other port stays as a plain number: 443
// disappears after https but remains after http, and 08080 becomes 8080. The result has to equal
// the text a browser sends, because the server tests below expect an Origin header to match
// exactly.
TEST(CrossOrigin, AnOriginIsWrittenAsABrowserSendsIt) {
    const std::vector<std::pair<std::string, std::string>> allowed = {
        {"https://brumelka.pl", "https://brumelka.pl"},
        {"HTTPS://Brumelka.PL", "https://brumelka.pl"},
        {"https://brumelka.pl:443", "https://brumelka.pl"},
        {"http://localhost:80", "http://localhost"},
        {"http://brumelka.pl:443", "http://brumelka.pl:443"},
        {"http://127.0.0.1:08080", "http://127.0.0.1:8080"},
        {"https://gry.brumelka.pl:8443", "https://gry.brumelka.pl:8443"},
        {"https://[::1]:8443", "https://[::1]:8443"},
        {"https://xn--brumelka-9ob.pl", "https://xn--brumelka-9ob.pl"},
    };
    for (const auto& [given, canonical] : allowed) {
        EXPECT_EQ(CrossOrigin::canonical(given), canonical) << given;
    }
    // Anything beyond scheme, host and port is an error rather than something to trim, even a lone
    // trailing slash. Ports 0 and 65536 lie just outside the valid range at either end. The entry
    // with a line break would split a reply header if it were accepted and sent back. "null" is
    // refused too, so an operator cannot allow sandboxed pages, which all share that origin.
    for (const char* refused : {"*",
                                "",
                                "null",
                                "brumelka.pl",
                                "ftp://brumelka.pl",
                                "https://",
                                "https://brumelka.pl/",
                                "https://brumelka.pl/gra",
                                "https://brumelka.pl?a=1",
                                "https://brumelka.pl#a",
                                "https://ja@brumelka.pl",
                                "https://brumelka.pl:",
                                "https://brumelka.pl:0",
                                "https://brumelka.pl:65536",
                                "https://brumelka.pl:8x",
                                "https://brumel ka.pl",
                                "https://brumelka.pl\r\nX: 1",
                                "https://[::1",
                                "https://[zz]",
                                "https://*.brumelka.pl"}) {
        EXPECT_THROW(CrossOrigin::canonical(refused), std::invalid_argument) << "'" << refused << "'";
    }
    // One bad entry rejects the whole list, although the first one is valid; a mistyped origin is
    // reported at construction instead of being skipped.
    EXPECT_THROW(CrossOrigin({"https://brumelka.pl", "https://brumelka.pl/"}), std::invalid_argument);
}

// The answer is the fixed spelling "Content-Type" or nothing, so text from the request does not
// come back in it. Names are split at commas, trimmed and compared whole without regard to case: "
// content-type ,x-a" yields Content-Type, while content-type-x yields the empty string.
TEST(CrossOrigin, APreflightMayAskOnlyForContentType) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"content-type", "Content-Type"},
        {"Content-Type", "Content-Type"},
        {"x-requested-with, content-type", "Content-Type"},
        {" content-type ,x-a", "Content-Type"},
        {"x-requested-with", ""},
        {"authorization,cookie", ""},
        {"content-type-x", ""},
        {"", ""},
        {",,", ""},
    };
    for (const auto& [requested, allowed] : cases) {
        EXPECT_EQ(CrossOrigin::allowedHeaders(requested), allowed) << "'" << requested << "'";
    }
}

// Both pages are in canonical form, since the tests send them as Origin headers and expect them
// back unchanged.
constexpr const char* kPage = "https://brumelka.pl";
constexpr const char* kLocalPage = "http://localhost:8000";
constexpr const char* kNews = "Nowa plansza;Zagraj!;null;null";

// Two servers over plain HTTP (CORS is the same over TLS): one allows two pages, the other none, as today.
class CrossOriginServerTest : public testing::Test {
  protected:
    // Lives on the heap because the serving thread keeps a pointer to it. It may be deleted only
    // after stop() and join(): destroying a std::thread that is still joinable ends the process.
    struct Running {
        std::unique_ptr<MessagesServer> server;
        std::thread thread;
        int port = 0;
    };

    // Runs once for the suite, so its tests share both servers and one store. They only read
    // messages, which keeps them independent of their order.
    static void SetUpTestSuite() {
        dir = new TempDir;
        store = new MessageStore(dir->file("messages.db"));
        store->add("Brumelka", {"Nowa plansza", "Zagraj!"});
        allowing = start({"HTTPS://brumelka.pl:443", kLocalPage});
        bare = start({});
    }
    // The order matters: both servers stop and their threads are joined before the store they
    // answer from is deleted, and the directory holding the database file goes last.
    static void TearDownTestSuite() {
        for (Running* r : {allowing, bare}) {
            r->server->stop();
            r->thread.join();
            delete r;
        }
        delete store;
        delete dir;
    }
    // Port 0 lets the system pick a free port, which bind() returns. It is stored before the
    // thread starts, so the tests can read it without synchronising. The caller owns the result.
    static Running* start(std::vector<std::string> origins) {
        ServerOptions options;
        options.tls = false;
        options.port = 0;
        options.allowedOrigins = std::move(origins);
        auto* r = new Running;
        r->server = std::make_unique<MessagesServer>(*store, options);
        r->port = r->server->bind();
        r->thread = std::thread([r] { r->server->run(); });
        return r;
    }

    // Collects each header whose name starts with the 15 characters "access-control-", in any
    // case, so that an unexpected CORS header also shows up. A shorter name yields a shorter
    // prefix and cannot match. The cast to unsigned char is needed because tolower is undefined
    // for negative values other than EOF.
    static std::vector<std::string> corsHeaders(const httplib::Response& res) {
        std::vector<std::string> found;
        for (const auto& [name, value] : res.headers) {
            std::string prefix = name.substr(0, 15);
            for (char& ch : prefix) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (prefix == "access-control-") found.push_back(name + ": " + value);
        }
        return found;
    }

    static inline TempDir* dir = nullptr;
    static inline MessageStore* store = nullptr;
    static inline Running* allowing = nullptr;
    static inline Running* bare = nullptr;
};

TEST_F(CrossOriginServerTest, OnlyAnAllowedPageMayReadTheReplies) {
    // The trailing defaults let a row state only what differs: a null allowHeaders expects no such
    // header, and a bareStatus of 0 means that both servers answer with the same status.
    struct Case {
        const char* what;
        const char* method;  // POST of the game's body, or OPTIONS
        httplib::Headers headers;
        int status;               // from the server that allows the two pages
        const char* allowOrigin;  // its Access-Control-Allow-Origin, null for no CORS header at all
        const char* allowHeaders = nullptr;  // a preflight's Access-Control-Allow-Headers
        int bareStatus = 0;                  // from the server that allows none, when not the same
        const char* path = MessagesServer::kPath;
    };
    const char* kAsk = "Access-Control-Request-Method";
    // A POST gets 200 whatever its origin, because CORS decides whether a page may read a reply,
    // not whether the server answers. Origins are compared as exact text: capitals, an explicit
    // :443 or a slash in the header do not match, as browsers send none of these. A preflight from
    // an origin that is not allowed gets 403.
    const std::vector<Case> cases = {
        {"POST from the page", "POST", {{"Origin", kPage}}, 200, kPage},
        {"POST from the other page", "POST", {{"Origin", kLocalPage}}, 200, kLocalPage},
        {"POST from a foreign page", "POST", {{"Origin", "https://obca.example"}}, 200, nullptr},
        {"POST from no page (the game)", "POST", {}, 200, nullptr},
        {"POST from the page in capitals", "POST", {{"Origin", "https://Brumelka.pl"}}, 200, nullptr},
        {"POST from the page with its port", "POST", {{"Origin", "https://brumelka.pl:443"}}, 200, nullptr},
        {"POST from the page with a slash", "POST", {{"Origin", "https://brumelka.pl/"}}, 200, nullptr},
        {"POST from the page over http", "POST", {{"Origin", "http://brumelka.pl"}}, 200, nullptr},
        {"POST from a sandboxed page", "POST", {{"Origin", "null"}}, 200, nullptr},
        {"POST naming two origins",
         "POST",
         {{"Origin", kPage}, {"Origin", "https://obca.example"}},
         200,
         nullptr},
        {"preflight from the page",
         "OPTIONS",
         {{"Origin", kPage}, {kAsk, "POST"}, {"Access-Control-Request-Headers", "content-type"}},
         204,
         kPage,
         "Content-Type",
         405},
        {"preflight asking for no header",
         "OPTIONS",
         {{"Origin", kLocalPage}, {kAsk, "POST"}},
         204,
         kLocalPage,
         nullptr,
         405},
        {"preflight asking for other headers",
         "OPTIONS",
         {{"Origin", kPage}, {kAsk, "POST"}, {"Access-Control-Request-Headers", "authorization,x-token"}},
         204,
         kPage,
         nullptr,
         405},
        {"preflight from a foreign page",
         "OPTIONS",
         {{"Origin", "https://obca.example"},
          {kAsk, "POST"},
          {"Access-Control-Request-Headers", "content-type"}},
         403,
         nullptr,
         nullptr,
         405},
        {"preflight from no page", "OPTIONS", {{kAsk, "POST"}}, 403, nullptr, nullptr, 405},
        {"preflight to another path",
         "OPTIONS",
         {{"Origin", kPage}, {kAsk, "POST"}},
         404,
         nullptr,
         nullptr,
         0,
         "/index.php"},
        {"OPTIONS that is no preflight", "OPTIONS", {{"Origin", kPage}}, 405, kPage},
    };
    for (const Case& test : cases) {
        // Every row runs against both servers, so it also checks that a server with no allowed
        // origins keeps refusing OPTIONS and sends no CORS headers.
        for (const Running* r : {allowing, bare}) {
            const bool allows = r == allowing;
            SCOPED_TRACE(std::string(test.what) + (allows ? ", two pages allowed" : ", none allowed"));
            httplib::Client c("127.0.0.1", r->port);
            auto res =
                std::string(test.method) == "POST"
                    ? c.Post(test.path, test.headers,
                             httplib::MultipartFormDataItems{{"getMessages", "Brumelka", "", "text/plain"}})
                    : c.Options(test.path, test.headers);
            ASSERT_TRUE(res) << httplib::to_string(res.error());
            // For example, the foreign preflight expects 403 from the allowing server and 405 from
            // the bare one, while the one to /index.php has bareStatus 0 and expects 404 from
            // both.
            const int status = allows || test.bareStatus == 0 ? test.status : test.bareStatus;
            EXPECT_EQ(res->status, status);
            if (status == 200) {
                EXPECT_EQ(res->body, kNews);
            }
            const std::vector<std::string> cors = corsHeaders(*res);
            if (!allows || !test.allowOrigin) {
                EXPECT_TRUE(cors.empty()) << testing::PrintToString(cors);
            } else {
                // Counted as well as compared, because browsers reject a reply that carries this
                // header twice, and get_header_value alone would return just one of the values.
                EXPECT_EQ(res->get_header_value_count("Access-Control-Allow-Origin"), 1u);
                EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), test.allowOrigin);
            }
            // The reply depends on the page once pages are allowed, so a cache must keep them apart.
            const bool endpoint = std::string(test.path) == MessagesServer::kPath;
            // This holds for refused origins too: a foreign page's 200 has no CORS header but
            // still carries Vary, or a cache could hand that copy to the allowed page. A path
            // other than the endpoint gets none.
            EXPECT_EQ(res->get_header_value("Vary"), allows && endpoint ? "Origin" : "");
            if (status == 204) {
                EXPECT_EQ(res->get_header_value("Access-Control-Allow-Methods"), "POST");
                // get_header_value returns an empty string for a missing header, so a null
                // allowHeaders is checked as an empty value.
                EXPECT_EQ(res->get_header_value("Access-Control-Allow-Headers"),
                          test.allowHeaders ? test.allowHeaders : "");
                EXPECT_EQ(res->get_header_value("Access-Control-Max-Age"), CrossOrigin::kMaxAge);
                // HTTP forbids Content-Length in a 204 reply.
                EXPECT_FALSE(res->has_header("Content-Length"));
                EXPECT_TRUE(res->body.empty());
            }
            if (status == 405) {
                EXPECT_EQ(res->get_header_value("Allow"), "POST");
            }
        }
    }
}

// Without the CORS header on the error reply, the browser would hide both status and text from the
// page's script, which would see just a failed request. The part here is named getNews, so the 400
// comes from the body check, after the origin was examined.
TEST_F(CrossOriginServerTest, AnAllowedPageCanReadWhyItWasRefused) {
    httplib::Client c("127.0.0.1", allowing->port);
    auto res = c.Post(MessagesServer::kPath, {{"Origin", kPage}},
                      httplib::MultipartFormDataItems{{"getNews", "Brumelka", "", "text/plain"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), kPage);
    EXPECT_EQ(res->body, "missing the multipart part \"getMessages\"\n");
}

// A preflight meets the framing's limits as a POST does: the same head limit and malformed-head refusals, a
// body it announces is never read, and the same requests a connection.
TEST_F(CrossOriginServerTest, APreflightMeetsTheLimitsOfEveryRequest) {
    // Ends after a complete header line but without the blank line that closes the head, so each
    // case can append headers of its own before finishing it.
    const std::string preflight =
        "OPTIONS /register.php HTTP/1.1\r\nHost: a\r\nOrigin: https://brumelka.pl\r\n"
        "Access-Control-Request-Method: POST\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
        bool closes;
    };
    // The 9000 filler characters alone exceed 8 KiB (8192 bytes). The two cases that announce a
    // body get a normal 204, but the connection has to close: with the body unread, its bytes
    // would otherwise be taken for the next request. The plain preflight leaves the connection
    // open.
    const std::vector<Case> cases = {
        {"a head over 8 KiB",
         preflight + "Access-Control-Request-Headers: " + std::string(9000, 'x') + "\r\n\r\n", 431, true},
        {"a malformed header", preflight + "Access-Control-Request-Headers content-type\r\n\r\n", 400, true},
        {"a body announced and never sent", preflight + "Content-Length: 209715200\r\n\r\n", 204, true},
        {"a chunked body announced", preflight + "Transfer-Encoding: chunked\r\n\r\n", 204, true},
        {"nothing else", preflight + "\r\n", 204, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        RawClient c(allowing->port);
        ASSERT_TRUE(c.send(test.request));
        // The reply must arrive although the announced body is not sent; a server that waited for
        // it would not answer here.
        const std::string reply = c.readReply();
        EXPECT_EQ(RawClient::status(reply), test.status) << reply;
        EXPECT_EQ(RawClient::header(reply, "Connection") == "close", test.closes) << reply;
        if (test.closes) {
            EXPECT_TRUE(c.closedByServer(5000));
        }
    }

    // Default options serve just to read the limit. It is the one the shared server uses, since
    // start() leaves the connection settings untouched.
    ServerOptions options;
    RawClient c(allowing->port);
    std::string answered;
    for (std::size_t i = 0; i < options.connections.requestsPerConnection; ++i) {
        ASSERT_TRUE(c.send(preflight + "\r\n"));
        const std::string reply = c.readReply();
        ASSERT_EQ(RawClient::status(reply), 204) << i << ": " << reply;
        // Keeps the latest reply, so that after the loop it is the one to the last permitted
        // request, which has to announce the close.
        answered = reply;
    }
    EXPECT_EQ(RawClient::header(answered, "Connection"), "close");
    EXPECT_TRUE(c.closedByServer(5000));
}

// An unfinished preflight is closed at the first request's deadline, as a POST is.
TEST(CrossOriginDeadline, AnUnfinishedPreflightIsClosedInTime) {
    TempDir dir;
    MessageStore store(dir.file("messages.db"));
    ServerOptions options;
    options.tls = false;
    options.port = 0;
    options.allowedOrigins = {kPage};
    // Needs a server of its own, because the shared ones run with the default deadline.
    options.connections.requestDeadline = std::chrono::milliseconds(300);
    MessagesServer server(store, options);
    const int port = server.bind();
    std::thread serving([&server] { server.run(); });
    RawClient c(port);
    // No blank line follows, so the head stays incomplete and the deadline alone can end the
    // connection.
    ASSERT_TRUE(c.send("OPTIONS /register.php HTTP/1.1\r\nOrigin: https://brumelka.pl\r\n"));
    EXPECT_TRUE(c.closedByServer(10'000));
    // The server has to stop and its thread be joined before the locals it uses go out of scope.
    server.stop();
    serving.join();
}

}  // namespace
}  // namespace brumelka::server
