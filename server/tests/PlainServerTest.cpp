// The endpoint over plain HTTP, as clients that break the rules meet it: oversize bodies, other methods,
// pipelined requests; and how it starts and stops.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

#include "MessageStore.h"
#include "MessagesServer.h"
#include "RawClient.h"
#include "TempDir.h"

namespace brumelka::server {
namespace {

using testing_support::RawClient;
using testing_support::TempDir;

// The same server over plain HTTP, for clients that break the rules in ways the library's client cannot.
class PlainServerTest : public testing::Test {
  protected:
    // Unlike the HTTPS suite, every test here gets a new server and a new database, so nothing a
    // test does to its connections carries over.
    void SetUp() override {
        store = std::make_unique<MessageStore>(dir.file("messages.db"));
        store->add("Brumelka", {"Nowa plansza", "Zagraj!"});
        ServerOptions options;
        options.tls = false;
        options.port = 0;
        server = std::make_unique<MessagesServer>(*store, options);
        port = server->bind();
        // The port is known by now, so clients can be made as soon as SetUp returns.
        thread = std::thread([this] { server->run(); });
    }
    // run() returns only once stopped, and the thread must be joined before the members it uses
    // are destroyed.
    void TearDown() override {
        server->stop();
        thread.join();
    }
    // A well-formed request on a new connection, sent after the bad ones to show that they did not
    // stop the server from answering.
    void expectServes() {
        httplib::Client c("127.0.0.1", port);
        auto res = c.Post(MessagesServer::kPath,
                          httplib::MultipartFormDataItems{{"getMessages", "Brumelka", "", "text/plain"}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, "Nowa plansza;Zagraj!;null;null");
    }

    // Members are destroyed from last to first: the server goes before the store it was built on,
    // and the directory that holds the database goes last.
    TempDir dir;
    std::unique_ptr<MessageStore> store;
    std::unique_ptr<MessagesServer> server;
    std::thread thread;
    int port = 0;
};

// Stops after the Content-Type line, without the blank line that ends a head, so each test can add
// the framing headers it wants. With the boundary "b" the delimiter line in a body is "--b".
const std::string kMultipartPost =
    "POST /register.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
    "Content-Type: multipart/form-data; boundary=b\r\n";

TEST_F(PlainServerTest, OversizeBodiesAre413WhateverTheEncoding) {
    constexpr std::size_t k200MB = 200u << 20;
    {
        // Chunks without end: the answer comes once the limit has been read, and the upload is cut short.
        RawClient c(port);
        ASSERT_TRUE(c.send(kMultipartPost + "Transfer-Encoding: chunked\r\n\r\n"));
        // 1000 is hexadecimal for 4096, so four chunks reach the limit of 16384 bytes and the
        // fifth goes over it. sendUntilAnswered stops as soon as there is something to read.
        const std::size_t sent = c.sendUntilAnswered("1000\r\n" + std::string(4096, 'x') + "\r\n", k200MB);
        const std::string reply = c.readReply();
        EXPECT_EQ(RawClient::status(reply), 413) << reply;
        // The rest of the upload is still on its way, so the connection cannot carry another
        // request and has to be closed.
        EXPECT_EQ(RawClient::header(reply, "Connection"), "close");
        EXPECT_EQ(RawClient::body(reply), "request body over 16384 bytes\n");
        // A quarter is 50 MB, far above the limit, which leaves room for what the socket buffers
        // take in before the client notices the answer.
        EXPECT_LT(sent, k200MB / 4) << "the server read on past the limit";
    }
    {
        // A length over the limit: answered from the head, before any of the body.
        RawClient c(port);
        // Only the head is sent. A server that waited for the body would leave readReply to time
        // out with an empty string, whose status is 0.
        ASSERT_TRUE(c.send(kMultipartPost + "Content-Length: " + std::to_string(k200MB) + "\r\n\r\n"));
        const std::string reply = c.readReply();
        EXPECT_EQ(RawClient::status(reply), 413) << reply;
        EXPECT_EQ(RawClient::header(reply, "Connection"), "close");
    }
    expectServes();
}

TEST_F(PlainServerTest, OtherMethodsGet405WithoutTheirBodyBeingRead) {
    // These heads announce no body, an endless one, 200 MB and 10 bytes; the answer must be the
    // same for each and must not wait for any of it.
    for (const char* head : {"GET /register.php HTTP/1.1\r\nHost: a\r\n\r\n",
                             "GET /register.php HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n",
                             "PUT /register.php HTTP/1.1\r\nHost: a\r\nContent-Length: 209715200\r\n\r\n",
                             "DELETE /register.php HTTP/1.1\r\nHost: a\r\nContent-Length: 10\r\n\r\n",
                             "OPTIONS /register.php HTTP/1.1\r\nHost: a\r\n\r\n"}) {
        SCOPED_TRACE(head);
        RawClient c(port);
        ASSERT_TRUE(c.send(head));  // and never a byte of the body it announces
        const std::string reply = c.readReply();
        EXPECT_EQ(RawClient::status(reply), 405) << reply;
        EXPECT_EQ(RawClient::header(reply, "Allow"), "POST");
        EXPECT_EQ(RawClient::body(reply), "method not allowed: use POST\n");
    }
    RawClient c(port);
    // A method the server does not know at all gets 501, unlike the known but unwelcome ones
    // above, which get 405.
    ASSERT_TRUE(c.send("BREW /register.php HTTP/1.1\r\nHost: a\r\n\r\n"));
    EXPECT_EQ(RawClient::status(c.readReply()), 501);
    expectServes();
}

TEST_F(PlainServerTest, KeptAliveAndPipelinedRequestsAreEachAnswered) {
    const std::string body =
        "--b\r\nContent-Disposition: form-data; name=\"getMessages\"\r\n\r\nBrumelka\r\n--b--\r\n";
    const std::string request =
        kMultipartPost + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    RawClient c(port);
    // Both requests go out in one send, so the second is already waiting while the first is
    // answered. The server must keep those bytes and not drop them with the first request.
    ASSERT_TRUE(c.send(request + request));
    // readReply cuts at Content-Length and keeps the rest, so two replies that arrive together are
    // still checked one by one.
    for (int i = 0; i < 2; ++i) {
        const std::string reply = c.readReply();
        EXPECT_EQ(RawClient::status(reply), 200) << i;
        EXPECT_EQ(RawClient::body(reply), "Nowa plansza;Zagraj!;null;null") << i;
    }
    // A client that waits for "100 Continue" gets it, and one reply after.
    ASSERT_TRUE(c.send(kMultipartPost + "Expect: 100-continue\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n\r\n"));
    // The interim reply has no Content-Length, so readReply takes its head as the whole reply. The
    // body is sent only after it has come.
    const std::string interim = c.readReply();
    EXPECT_EQ(RawClient::status(interim), 100) << interim;
    ASSERT_TRUE(c.send(body));
    const std::string reply = c.readReply();
    EXPECT_EQ(RawClient::status(reply), 200) << reply;
    EXPECT_EQ(RawClient::body(reply), "Nowa plansza;Zagraj!;null;null");
}

TEST(MessagesServer, RefusesAMissingCertificate) {
    TempDir dir;
    MessageStore store(dir.file("messages.db"));
    // `tls` is left at its default, which has the certificate files loaded. The failure must come
    // from the constructor, before any port is bound.
    ServerOptions options;
    options.certFile = dir.file("none.pem");
    options.keyFile = dir.file("none.key");
    EXPECT_THROW(MessagesServer(store, options), std::runtime_error);
}

TEST(MessagesServer, StopBeforeRunReturnsAtOnce) {
    TempDir dir;
    MessageStore store(dir.file("messages.db"));
    ServerOptions options;
    options.tls = false;
    options.port = 0;
    MessagesServer server(store, options);
    // No thread is running yet, so the stop has to be remembered until run() is called. If it were
    // forgotten, run() would block here and the test would hang instead of failing.
    server.bind();
    server.stop();
    EXPECT_TRUE(server.run());
}

}  // namespace
}  // namespace brumelka::server
