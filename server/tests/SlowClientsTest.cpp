// Slow clients on loopback (labelled "load": it takes a few seconds of wall time). Each sends one byte of its
// request head every 2 s and never finishes it; a normal request beside them must still be answered at once,
// and the server must close them when their deadline passes.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <memory>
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
using Clock = std::chrono::steady_clock;

TEST(SlowClients, LeaveANormalRequestAnsweredAndAreClosedAtTheirDeadline) {
    TempDir dir;
    MessageStore store(dir.file("messages.db"));
    store.add("Brumelka", {"Nowa plansza", "Zagraj!"});
    ServerOptions options;
    options.tls = false;
    options.port = 0;
    options.connections.requestDeadline = std::chrono::seconds(4);  // 10 s in service; shorter to see it act
    MessagesServer server(store, options);
    const int port = server.bind();
    std::thread serving([&server] { server.run(); });

    // 64 from one address, where the per-address cap acts, and 64 from as many addresses, where it does not:
    // neither may hold up the normal request.
    std::vector<std::unique_ptr<RawClient>> sameAddress, manyAddresses;
    for (int i = 0; i < 64; ++i) {
        sameAddress.push_back(std::make_unique<RawClient>(port, "127.0.0.1"));
        const std::string from = "127.0.1." + std::to_string(i + 1);
        manyAddresses.push_back(std::make_unique<RawClient>(port, from.c_str()));
    }
    const auto start = Clock::now();
    const std::string head = "POST /register.php HTTP/1.1\r\n";
    for (int step = 0; step < 2; ++step) {
        for (auto* group : {&sameAddress, &manyAddresses}) {
            for (auto& c : *group) c->send(head.substr(static_cast<std::size_t>(step), 1));
        }
        std::this_thread::sleep_for(std::chrono::seconds(2) - std::chrono::milliseconds(step * 1500));
    }

    httplib::Client normal("127.0.0.1", port);
    normal.set_connection_timeout(5);
    normal.set_read_timeout(5);
    const auto asked = Clock::now();
    auto res = normal.Post(MessagesServer::kPath,
                           httplib::MultipartFormDataItems{{"getMessages", "Brumelka", "", "text/plain"}});
    const auto answered = Clock::now() - asked;
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->body, "Nowa plansza;Zagraj!;null;null");
    std::printf("slow clients: a normal request beside them answered in %.1f ms\n",
                std::chrono::duration<double, std::milli>(answered).count());
    EXPECT_LT(answered, std::chrono::seconds(1)) << "slow clients held up a normal request";
    ASSERT_LT(Clock::now() - start, options.connections.requestDeadline) << "too slow to check the deadline";

    // Past the deadline every slow client has been closed (those over the cap long before).
    std::size_t stillOpen = 0;
    for (auto* group : {&sameAddress, &manyAddresses}) {
        for (auto& c : *group) {
            const auto left =
                options.connections.requestDeadline + std::chrono::seconds(3) - (Clock::now() - start);
            const int wait = static_cast<int>(
                std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
            stillOpen += !c->closedByServer(wait);
        }
    }
    EXPECT_EQ(stillOpen, 0u);
    server.stop();
    serving.join();
}

TEST(SlowClients, OneAddressKeepsNoMoreThanItsCap) {
    TempDir dir;
    MessageStore store(dir.file("messages.db"));
    ServerOptions options;
    options.tls = false;
    options.port = 0;
    MessagesServer server(store, options);
    const int port = server.bind();
    std::thread serving([&server] { server.run(); });

    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 64; ++i) {
        clients.push_back(std::make_unique<RawClient>(port));
        clients.back()->send("P");
    }
    // Those over the cap wait for their turn unread; as they wait past the stall time they are closed (or
    // take the slot of one that has stalled), and 16 stay until the request deadline.
    std::vector<bool> closed(clients.size(), false);
    std::size_t open = clients.size();
    auto look = [&] {
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (!closed[i] && clients[i]->closedByServer(0)) {
                closed[i] = true;
                --open;
            }
        }
    };
    const auto start = Clock::now();
    while (open > options.connections.perAddress &&
           Clock::now() - start < options.connections.stallAfter + std::chrono::seconds(3)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        look();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    look();
    ASSERT_LT(Clock::now() - start, options.connections.requestDeadline) << "too slow to tell the cap";
    EXPECT_EQ(open, options.connections.perAddress);
    server.stop();
    serving.join();
}

}  // namespace
}  // namespace brumelka::server
