// How connections share the server when an address has more than its slots: a newcomer waits its turn and
// never closes a connection at work, the slots go round, a stalled connection gives way, and a full server
// makes room at the address that holds the most.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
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

const std::string kBody =
    "--b\r\nContent-Disposition: form-data; name=\"getMessages\"\r\n\r\nBrumelka\r\n--b--\r\n";
const std::string kHead =
    "POST /register.php HTTP/1.1\r\nHost: a\r\nContent-Type: multipart/form-data; boundary=b\r\n"
    "Content-Length: " +
    std::to_string(kBody.size()) + "\r\n";
const std::string kRequest = kHead + "\r\n" + kBody;
constexpr const char* kNews = "Nowa plansza;Zagraj!;null;null";

class AdmissionTest : public testing::Test {
  protected:
    void start(ConnectionLimits limits, std::vector<std::string> trustedProxies = {}) {
        store = std::make_unique<MessageStore>(dir.file("messages.db"));
        store->add("Brumelka", {"Nowa plansza", "Zagraj!"});
        ServerOptions options;
        options.tls = false;
        options.port = 0;
        options.connections = limits;
        options.trustedProxies = std::move(trustedProxies);
        server = std::make_unique<MessagesServer>(*store, options);
        port = server->bind();
        thread = std::thread([this] { server->run(); });
    }
    void TearDown() override {
        if (!server) return;
        server->stop();
        thread.join();
    }
    // Returns once every connection made before it has been taken in: one request from an address of its
    // own, answered after them.
    void settle() const {
        RawClient c(port, "127.0.1.9");
        ASSERT_TRUE(c.send(kRequest));
        ASSERT_EQ(RawClient::status(c.readReply()), 200);
    }
    static void expectNews(const std::string& reply, const char* keepAlive) {
        EXPECT_EQ(RawClient::status(reply), 200) << reply;
        EXPECT_EQ(RawClient::body(reply), kNews) << reply;
        EXPECT_EQ(RawClient::header(reply, "Connection"), keepAlive) << reply;
    }

    TempDir dir;
    std::unique_ptr<MessageStore> store;
    std::unique_ptr<MessagesServer> server;
    std::thread thread;
    int port = 0;
};

// Over its address's slots a newcomer waits, however busy the slots are, and gets the next one that frees:
// a connection still sending its request is not closed for it, and the replies of the others close their
// connections while it waits.
TEST_F(AdmissionTest, ANewcomerWaitsItsTurnAndClosesNoConnectionAtWork) {
    ConnectionLimits limits;
    limits.perAddress = 2;
    limits.stallAfter = std::chrono::minutes(1);
    start(limits);

    RawClient keptAlive(port), sending(port);
    ASSERT_TRUE(keptAlive.send(kRequest));
    expectNews(keptAlive.readReply(), "");
    ASSERT_TRUE(sending.send(kHead));  // its request half sent

    RawClient newcomer(port);
    ASSERT_TRUE(newcomer.send(kRequest));
    settle();
    ASSERT_TRUE(sending.send("\r\n" + kBody));
    expectNews(sending.readReply(), "close");
    EXPECT_TRUE(sending.closedByServer(5000));
    expectNews(newcomer.readReply(), "");  // nobody waits behind it

    // The kept-alive one still has its slot, and its next reply makes way for the next newcomer.
    RawClient later(port);
    ASSERT_TRUE(later.send(kRequest));
    settle();
    ASSERT_TRUE(keptAlive.send(kRequest));
    expectNews(keptAlive.readReply(), "close");
    expectNews(later.readReply(), "");
}

// A connection that has waited past the stall time for its request (here a head that never ends) gives its
// slot to one that waits, the oldest first; the others keep theirs.
TEST_F(AdmissionTest, AStalledConnectionGivesWayToAWaitingOne) {
    ConnectionLimits limits;
    limits.perAddress = 2;
    limits.stallAfter = std::chrono::milliseconds(200);
    start(limits);

    RawClient oldest(port);
    ASSERT_TRUE(oldest.send("POST /register.php HTTP/1.1\r\n"));
    settle();
    RawClient younger(port);
    ASSERT_TRUE(younger.send("POST /register.php HTTP/1.1\r\n"));

    RawClient newcomer(port);
    ASSERT_TRUE(newcomer.send(kRequest));
    expectNews(newcomer.readReply(), "");
    EXPECT_TRUE(oldest.closedByServer(5000));
    EXPECT_FALSE(younger.closedByServer(0));
}

// With every connection of the server open, a newcomer from another address takes the place of the newest
// waiting connection of the address that holds the most; one from that address itself is refused.
TEST_F(AdmissionTest, AFullServerMakesRoomAtTheAddressThatHoldsMost) {
    ConnectionLimits limits;
    limits.perAddress = 2;
    limits.total = 6;
    limits.stallAfter = std::chrono::minutes(1);
    start(limits);

    std::vector<std::unique_ptr<RawClient>> flood;
    for (int i = 0; i < 5; ++i) {
        flood.push_back(std::make_unique<RawClient>(port));
        ASSERT_TRUE(flood.back()->send("POST /register.php HTTP/1.1\r\n"));
    }
    RawClient neighbour(port, "127.0.1.1");
    ASSERT_TRUE(neighbour.send(kHead));

    RawClient other(port, "127.0.1.2");
    ASSERT_TRUE(other.send(kRequest));
    expectNews(other.readReply(), "");
    EXPECT_TRUE(flood.back()->closedByServer(5000)) << "the flood's newest waiting one gives way";
    for (std::size_t i = 0; i + 1 < flood.size(); ++i) EXPECT_FALSE(flood[i]->closedByServer(0)) << i;

    RawClient more(port);
    EXPECT_TRUE(more.closedByServer(5000)) << "the address that holds the most is refused";
    ASSERT_TRUE(neighbour.send("\r\n" + kBody));
    expectNews(neighbour.readReply(), "");
}

std::string forwarded(const std::string& forwardedFor) {
    return kHead + "X-Forwarded-For: " + forwardedFor + "\r\n\r\n" + kBody;
}

// Behind a reverse proxy every connection comes from the proxy: its connections are not capped as one
// address's, and each request it forwards takes a slot of the client its header names, in that client's turn
// with the client's own connections. Its connection is not closed to make way, as it is not the client's.
TEST_F(AdmissionTest, ATrustedProxysRequestsCountAgainstTheClientsTheyAreFor) {
    ConnectionLimits limits;
    limits.perAddress = 2;
    limits.stallAfter = std::chrono::minutes(1);
    start(limits, {"127.0.0.5"});

    std::vector<std::unique_ptr<RawClient>> proxy;
    for (int i = 0; i < 6; ++i) {
        proxy.push_back(std::make_unique<RawClient>(port, "127.0.0.5"));
        ASSERT_TRUE(proxy.back()->send(forwarded("203.0.113." + std::to_string(i))));
    }
    for (auto& c : proxy) expectNews(c->readReply(), "");

    // Both slots of one client held by its own connections, each with its request half sent.
    RawClient first(port, "127.0.2.1"), second(port, "127.0.2.1");
    ASSERT_TRUE(first.send(kHead));
    ASSERT_TRUE(second.send(kHead));
    settle();
    ASSERT_TRUE(proxy[0]->send(forwarded("127.0.2.1")));
    // A client's made-up address on the left changes nothing: the proxy appended the one it saw.
    ASSERT_TRUE(proxy[1]->send(forwarded("127.0.2.1, 203.0.113.9")));
    expectNews(proxy[1]->readReply(), "");
    settle();
    EXPECT_TRUE(proxy[0]->quiet()) << "a request for a client whose slots are taken waits its turn";

    ASSERT_TRUE(first.send("\r\n" + kBody));
    expectNews(first.readReply(), "close");  // the client's own gives way, as to any of its connections
    expectNews(proxy[0]->readReply(), "");
    ASSERT_TRUE(proxy[0]->send(forwarded("127.0.2.1")));
    expectNews(proxy[0]->readReply(), "");  // the slot went back with the reply
    ASSERT_TRUE(second.send("\r\n" + kBody));
    expectNews(second.readReply(), "");
}

// Anyone else's forwarding header is only text: its connections count as its own address's.
TEST_F(AdmissionTest, AForwardingHeaderFromAnyoneElseIsIgnored) {
    ConnectionLimits limits;
    limits.perAddress = 2;
    limits.stallAfter = std::chrono::minutes(1);
    start(limits, {"127.0.0.5"});

    RawClient first(port, "127.0.3.1"), second(port, "127.0.3.1");
    ASSERT_TRUE(first.send(kHead));
    ASSERT_TRUE(second.send(kHead));
    RawClient spoofing(port, "127.0.3.1");
    ASSERT_TRUE(spoofing.send(forwarded("203.0.113.1")));
    settle();
    EXPECT_TRUE(spoofing.quiet()) << "an untrusted peer got a slot of the address it named";
    ASSERT_TRUE(first.send("\r\n" + kBody));
    expectNews(first.readReply(), "close");
    expectNews(spoofing.readReply(), "");
}

}  // namespace
}  // namespace brumelka::server
