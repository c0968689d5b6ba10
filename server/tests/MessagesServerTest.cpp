/*
 * Drives a live MessagesServer over HTTPS on loopback with httplib clients and checks statuses,
 * headers and exact reply bodies. The tests on the fixture share one server, one database and one
 * certificate, made once for the suite. Tests that need other rows write to the same database file
 * through a connection of their own while the server runs. Some leave their rows behind, so each
 * files its messages under an app name that no other test asks for. The reload test rewrites the
 * certificate files, so it runs a server of its own.
 */
#include "MessagesServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "MessageStore.h"
#include "ReplyFormat.h"
#include "TempDir.h"
#include "TestCertificate.h"

namespace brumelka::server {
namespace {

using testing_support::makeCertificate;
using testing_support::TempDir;

// Records are joined by '|' and their four fields by ';', in the order they were added. The second
// message was stored without link and label, so both come out as the word null. The "Inna gra" row
// added between the two must not show up here.
constexpr const char* kBrumelkaReply =
    "Nowa plansza;Zagraj na łące!;https://brumelka.pl/laka;Zobacz|Aktualizacja;Poprawki błędów;null;null";

// A form with a single field. The third value is the file name, left empty so that the part goes
// out as a plain field and not as an upload.
httplib::MultipartFormDataItems part(const std::string& name, const std::string& value) {
    return {{name, value, "", "text/plain"}};
}

// One server for the whole suite, as the game meets it: HTTPS on loopback, a port of its own choosing.
class MessagesServerTest : public testing::Test {
  protected:
    // Runs once before the first test, so whatever a test changes in the store is still there for
    // the next ones. The objects are static pointers because gtest calls this without a fixture
    // instance.
    static void SetUpTestSuite() {
        dir = new TempDir;
        makeCertificate(dir->file("cert.pem"), dir->file("key.pem"));
        store = new MessageStore(dir->file("messages.db"));
        store->add("Brumelka", {"Nowa plansza", "Zagraj na łące!", "https://brumelka.pl/laka", "Zobacz"});
        store->add("Inna gra", {"Obca", "Nie dla Brumelki"});
        // Added after the other game's row, so the reply shows both the filtering by app and the
        // order kept within one app.
        store->add("Brumelka", {"Aktualizacja", "Poprawki błędów"});
        ServerOptions options;
        options.port = 0;
        options.certFile = dir->file("cert.pem");
        options.keyFile = dir->file("key.pem");
        server = new MessagesServer(*store, options);
        // With port 0 the system picks a free port and bind() returns it. It has to come before
        // the thread starts and before any client is made, since client() reads `port`.
        port = server->bind();
        thread = new std::thread([] { server->run(); });
    }

    // The order matters: stop() makes run() return, without which join() would wait forever. The
    // server goes only after its thread has ended, the store after the server that was built on
    // it, and the directory with the database and key files last.
    static void TearDownTestSuite() {
        server->stop();
        thread->join();
        delete thread;
        delete server;
        delete store;
        delete dir;
    }

    // Each call gives a new client and so a new connection. The server's own certificate is the
    // only one it accepts, so a successful request also shows that the server presented that
    // certificate.
    static std::unique_ptr<httplib::SSLClient> client() {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
        c->set_ca_cert_path(dir->file("cert.pem"));
        c->enable_server_certificate_verification(true);
        return c;
    }

    // Called after a refused request or a failed handshake to show that the server still answers
    // others. An ASSERT here leaves only this helper, not the test that called it.
    static void expectServes() {
        auto res = client()->Post(MessagesServer::kPath, part("getMessages", "Brumelka"));
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->body, kBrumelkaReply);
    }

    static inline TempDir* dir = nullptr;
    static inline MessageStore* store = nullptr;
    static inline MessagesServer* server = nullptr;
    static inline std::thread* thread = nullptr;
    static inline int port = 0;
};

TEST_F(MessagesServerTest, AnswersTheProgramWithItsMessages) {
    auto res = client()->Post(MessagesServer::kPath, part("getMessages", "Brumelka"));
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(res->body, kBrumelkaReply);

    // The body byte for byte as a libcurl mime post sends it, with its own boundary and part headers.
    const std::string body =
        "--------------------------d74496d66958873e\r\n"
        "Content-Disposition: form-data; name=\"getMessages\"\r\n"
        "Content-Type: text/plain\r\n"
        "\r\n"
        "Brumelka\r\n"
        "--------------------------d74496d66958873e--\r\n";
    // This overload sends the string untouched under the given Content-Type, so the server's
    // parser meets exactly these bytes. The delimiter lines in the body are the boundary named
    // here with two dashes put in front, and two more after it on the closing line.
    res = client()->Post(MessagesServer::kPath, body,
                         "multipart/form-data; boundary=------------------------d74496d66958873e");
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, kBrumelkaReply);
}

TEST_F(MessagesServerTest, OtherProgramsGetNull) {
    // Names must match exactly: an unknown one, one that differs only in case, one with a trailing
    // space and the empty one all get the same 200 with "null". An app without messages is not an
    // error.
    for (const char* name : {"Nieznana", "brumelka", "Brumelka ", ""}) {
        auto res = client()->Post(MessagesServer::kPath, part("getMessages", name));
        ASSERT_TRUE(res) << name;
        EXPECT_EQ(res->status, 200) << name;
        // The quotes around the name make the trailing space and the empty name visible in a
        // failure message.
        EXPECT_EQ(res->body, "null") << "'" << name << "'";
    }
    // An app that does have messages gets its own and none of the others'.
    auto res = client()->Post(MessagesServer::kPath, part("getMessages", "Inna gra"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "Obca;Nie dla Brumelki;null;null");
}

TEST_F(MessagesServerTest, RefusesBadRequestsAndGoesOn) {
    // One bad request and the status it must get. `send` takes the client as a parameter so that
    // the loop below can give every case a fresh connection.
    struct Case {
        const char* what;
        int status;
        std::function<httplib::Result(httplib::SSLClient&)> send;
    };
    const std::vector<Case> cases = {
        {"another part", 400,
         [](auto& c) { return c.Post(MessagesServer::kPath, part("getNews", "Brumelka")); }},
        {"not multipart", 400,
         [](auto& c) {
             // The right name and value, but form-encoded: only a multipart body is taken, so this
             // is a 400.
             return c.Post(MessagesServer::kPath, "getMessages=Brumelka",
                           "application/x-www-form-urlencoded");
         }},
        {"no body", 400, [](auto& c) { return c.Post(MessagesServer::kPath); }},
        {"oversize", 413,
         [](auto& c) {
             // 17 * 1024 is 17408 bytes, just past the 16384 the server accepts for a body.
             return c.Post(MessagesServer::kPath, part("getMessages", std::string(17 * 1024, 'B')));
         }},
        {"another path", 404, [](auto& c) { return c.Post("/index.php", part("getMessages", "Brumelka")); }},
        {"GET", 405, [](auto& c) { return c.Get(MessagesServer::kPath); }},
        {"DELETE", 405, [](auto& c) { return c.Delete(MessagesServer::kPath); }},
        {"HEAD", 405, [](auto& c) { return c.Head(MessagesServer::kPath); }},
        {"PUT with the part", 405,
         [](auto& c) { return c.Put(MessagesServer::kPath, part("getMessages", "Brumelka")); }},
    };
    for (const Case& test : cases) {
        // A new client per case, because a refusal may close the connection and must not affect
        // the next case.
        auto c = client();
        auto res = test.send(*c);
        ASSERT_TRUE(res) << test.what << ": " << httplib::to_string(res.error());
        EXPECT_EQ(res->status, test.status) << test.what;
        // HTTP requires a 405 to list the methods that are allowed, and here that is POST alone.
        if (test.status == 405) {
            EXPECT_EQ(res->get_header_value("Allow"), "POST") << test.what;
        }
        // A reply to HEAD carries no body by definition, so only the other refusals can be checked
        // for an explanation.
        if (std::string(test.what) != "HEAD") {
            EXPECT_FALSE(res->body.empty()) << test.what;
        }
        // No refusal may carry message text, even when the request held a valid part, as the PUT
        // and the wrong path do.
        EXPECT_EQ(res->body.find("Nowa plansza"), std::string::npos) << test.what;
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; charset=utf-8") << test.what;
        expectServes();
    }
}

TEST_F(MessagesServerTest, ClientWithoutTheCertificateIsRefused) {
    httplib::SSLClient stranger("127.0.0.1", port);
    // The database is not a PEM file, so no certificate is loaded from it and verification has
    // nothing to match the server against.
    stranger.set_ca_cert_path(dir->file("messages.db"));  // trusts nothing
    stranger.enable_server_certificate_verification(true);
    auto res = stranger.Post(MessagesServer::kPath, part("getMessages", "Brumelka"));
    // The handshake fails before any HTTP is exchanged, so there is no response at all, rather
    // than one with an error status.
    EXPECT_FALSE(res);
    expectServes();
}

TEST_F(MessagesServerTest, SeesMessagesAddedByAnotherConnection) {
    // A second connection to the file the server has open. The test fails if the server reads the
    // messages once at the start and keeps them, both after the add and after the remove.
    MessageStore admin(dir->file("messages.db"));
    const auto id = admin.add("Później", {"Świeża", "Dodana w trakcie"});
    auto res = client()->Post(MessagesServer::kPath, part("getMessages", "Później"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "Świeża;Dodana w trakcie;null;null");
    // Removing by the id that add() returned takes out just this row and leaves the rest of the
    // shared database as it was.
    admin.remove(id);
    res = client()->Post(MessagesServer::kPath, part("getMessages", "Później"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "null");
}

TEST_F(MessagesServerTest, ConcurrentClientsEachGetTheirReply) {
    std::vector<std::thread> threads;
    // The threads only count good replies, and the one check is made after they are joined. The
    // counter is atomic because eight threads raise it.
    std::atomic<int> good{0};
    constexpr int kThreads = 8, kRequests = 10;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is captured by value since the loop goes on changing it, `good` by reference since
        // it outlives the threads, which are joined below.
        threads.emplace_back([&good, t] {
            auto c = client();
            // Even threads ask for one app and odd ones for the other, so a reply handed to the
            // wrong connection would not match and would not be counted.
            const bool ours = t % 2 == 0;
            for (int i = 0; i < kRequests; ++i) {
                auto res =
                    c->Post(MessagesServer::kPath, part("getMessages", ours ? "Brumelka" : "Inna gra"));
                if (res && res->status == 200 &&
                    res->body == (ours ? kBrumelkaReply : "Obca;Nie dla Brumelki;null;null")) {
                    ++good;
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    // 8 threads with 10 requests each: 80 good replies, so a single lost or mixed-up one fails the
    // test.
    EXPECT_EQ(good, kThreads * kRequests);
}

// Rows written past `add` (by the sqlite3 shell, say) that the schema lets through are checked as they go
// out.
TEST_F(MessagesServerTest, StoredRowsThatBreakTheRulesAreNeverServed) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir->file("messages.db").c_str(), &db), SQLITE_OK);
    const std::string longTitle(ReplyFormat::kTitleMax + 1, 'T');
    std::string longText;
    // The `<=` makes this one letter more than the limit. Each letter takes two bytes, but the
    // limit counts characters.
    for (std::size_t i = 0; i <= ReplyFormat::kTextMax; ++i) longText += "ł";
    // Each pair holds SQL text, not plain values: first the quoted title and text, then an
    // expression for the link. That lets one row build a line break with char(10). Only the first
    // and last rows follow the rules; each of the others breaks one.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"'Dobra', 'Pierwsza'", "'null'"},
        {"'Zła', 'Skrypt'", "'javascript:alert(1)'"},
        {"'Zła', 'Plik'", "'file:///etc/passwd'"},
        {"'Zła', 'Duże'", "'NULL'"},
        {"'Zła', 'Spacja'", "' null'"},
        {"'Zła', 'Odstęp'", "'https://brumelka.pl/a b'"},
        {"'Zła', 'Sterujący'", "'https://brumelka.pl/' || char(10) || 'x'"},
        {"'" + longTitle + "', 'Długi tytuł'", "'null'"},
        {"'Zła', '" + longText + "'", "'null'"},
        {"'Dobra', 'Druga'", "'https://brumelka.pl'"},
    };
    for (const auto& [titleAndText, link] : rows) {
        const std::string sql = "INSERT INTO messages (app, title, text, link) VALUES ('Surowa', " +
                                titleAndText + ", " + link + ")";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    sqlite3_close(db);

    testing::internal::CaptureStderr();
    // Asked twice on purpose: the bad rows are met both times but must be logged only once.
    auto res = client()->Post(MessagesServer::kPath, part("getMessages", "Surowa"));
    auto again = client()->Post(MessagesServer::kPath, part("getMessages", "Surowa"));
    // Has to come before the capture ends, or lines still waiting to be written would be missing
    // from `log`.
    server->flushLog();  // written off the connection threads
    const std::string log = testing::internal::GetCapturedStderr();
    // Checked only after the capture has been closed, so that a failure here does not leave stderr
    // redirected for later tests.
    ASSERT_TRUE(res && again);
    EXPECT_EQ(res->body, "Dobra;Pierwsza;null;null|Dobra;Druga;https://brumelka.pl;null");
    EXPECT_EQ(again->body, res->body);
    std::size_t skipped = 0;
    // Counts the occurrences of the phrase; searching on from at + 1 keeps the loop from finding
    // the same one again.
    for (std::size_t at = log.find("not sent: "); at != std::string::npos;
         at = log.find("not sent: ", at + 1)) {
        ++skipped;
    }
    // Ten rows less the two good ones makes eight lines, though two requests passed over them.
    EXPECT_EQ(skipped, rows.size() - 2) << "each bad row logged once:\n" << log;
    // "Skrypt" is the text of one of the skipped rows: the log may say that a row was left out,
    // but not quote it.
    EXPECT_EQ(log.find("Skrypt"), std::string::npos) << "the log shows a message's text";
}

// 120 messages of about 600 characters make about 76 KB, more than the game keeps of a reply.
TEST_F(MessagesServerTest, TooMuchNewsSendsTheNewestWholeRecordsThatFit) {
    MessageStore admin(dir->file("messages.db"));
    std::vector<std::string> records;
    for (int i = 0; i < 120; ++i) {
        // From i = 100 the text is "Numer 100 " plus 590 letters, exactly the 600 characters
        // allowed, so the messages are long but valid and only their total is too much.
        const Message m{
            "Wiadomość " + std::to_string(i),
            "Numer " + std::to_string(i) + " " + std::string(590, static_cast<char>('a' + i % 26)),
            "https://brumelka.pl/" + std::to_string(i), "Zobacz"};
        admin.add("Dużo", m);
        // The record as the reply should show it, built by hand so that whole records can be
        // compared below.
        records.push_back(m.title + ";" + m.text + ";" + m.link + ";" + m.label);
    }
    testing::internal::CaptureStderr();
    auto res = client()->Post(MessagesServer::kPath, part("getMessages", "Dużo"));
    server->flushLog();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_LE(res->body.size(), ReplyFormat::kReplyMax);
    // The server's own limit must stay below what the game keeps, or the game would cut off a
    // reply the server thought short enough.
    EXPECT_LT(ReplyFormat::kReplyMax, eng::kMaxReplyBody);

    std::vector<std::string> sent;
    for (std::size_t start = 0;;) {
        const std::size_t bar = res->body.find('|', start);
        // After the last bar `bar` is npos, and substr clamps the huge length to the end of the
        // string, so the last record is taken too.
        sent.push_back(res->body.substr(start, bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // Loose bounds that show the reply was cut but not to almost nothing. They also keep the index
    // arithmetic below within `records`.
    ASSERT_GT(sent.size(), 50u);
    ASSERT_LT(sent.size(), 120u);
    // The newest ones, oldest of them first, each whole.
    const std::vector<std::string> newest(records.end() - static_cast<std::ptrdiff_t>(sent.size()),
                                          records.end());
    EXPECT_EQ(sent, newest);
    // And as many as fit: one more would not have.
    EXPECT_GT(res->body.size() + 1 + records[120 - sent.size() - 1].size(), ReplyFormat::kReplyMax);
    EXPECT_NE(log.find("sent the newest " + std::to_string(sent.size()) + " of 120 messages, left out " +
                       std::to_string(120 - sent.size())),
              std::string::npos)
        << log;
}

// A renewed certificate is taken up on reload by the connections opened after it; one open before goes on
// with its own, and files that do not load leave the certificate before in use.
TEST(CertificateReload, NewConnectionsGetTheRenewedCertificate) {
    TempDir dir;
    makeCertificate(dir.file("cert.pem"), dir.file("key.pem"));
    // makeCertificate writes to the same paths again further down, so each certificate is copied
    // aside for clients to check against.
    std::filesystem::copy_file(dir.file("cert.pem"), dir.file("old.pem"));
    MessageStore store(dir.file("messages.db"));
    ServerOptions options;
    options.port = 0;
    options.certFile = dir.file("cert.pem");
    options.keyFile = dir.file("key.pem");
    MessagesServer server(store, options);
    const int port = server.bind();
    std::thread thread([&server] { server.run(); });
    // Builds a client that accepts only the certificate in `ca`. Keep-alive makes its later
    // requests reuse the connection, which the check after the reload depends on.
    auto trusting = [port](const std::string& ca) {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
        c->set_ca_cert_path(ca);
        c->enable_server_certificate_verification(true);
        c->set_keep_alive(true);
        return c;
    };
    // The store is empty, so "null" is the right answer. A failed handshake gives false as well,
    // which is how the checks below tell which certificate a new connection met.
    auto served = [](httplib::SSLClient& c) {
        auto res = c.Post(MessagesServer::kPath, part("getMessages", "Brumelka"));
        return res && res->status == 200 && res->body == "null";
    };

    auto before = trusting(dir.file("old.pem"));
    // This first request opens the connection that has to survive the reload.
    EXPECT_TRUE(served(*before));
    makeCertificate(dir.file("cert.pem"), dir.file("key.pem"));
    std::filesystem::copy_file(dir.file("cert.pem"), dir.file("new.pem"));
    EXPECT_TRUE(server.reloadCertificate());
    // Were it a new connection it would meet the new certificate, which this client does not trust.
    EXPECT_TRUE(served(*before)) << "the connection open before the reload";
    EXPECT_FALSE(served(*trusting(dir.file("old.pem")))) << "a new connection got the certificate before";
    EXPECT_TRUE(served(*trusting(dir.file("new.pem"))));

    // The temporary stream is closed at the end of the statement, so the broken key is on disk
    // before the reload reads it. The certificate file itself is still good.
    std::ofstream(dir.file("key.pem")) << "not a key\n";
    EXPECT_FALSE(server.reloadCertificate());
    EXPECT_TRUE(served(*trusting(dir.file("new.pem")))) << "a key that does not load replaced the one before";

    server.stop();
    thread.join();
}

}  // namespace
}  // namespace brumelka::server
