// A flood from one address beside a normal client at that same address, as at a school behind one NAT
// (labelled "load": it runs wrk for seconds). wrk keeps 256 connections over HTTPS, far over the address's
// slots; the normal client asks as the game does, a new connection for each request, every 100 ms. Every one
// of its requests must be answered, and the flood must still be served, without errors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MessageStore.h"
#include "MessagesServer.h"
#include "TempDir.h"
#include "TestCertificate.h"

namespace brumelka::server {
namespace {

using testing_support::makeCertificate;
using testing_support::TempDir;
using Clock = std::chrono::steady_clock;

// The reply for the two messages stored below: fields are separated by semicolons and messages by
// a bar, and the second, which has no link, ends in null;null. The load script receives the same
// text as its argument.
constexpr const char* kNews =
    "Nowa plansza;Zagraj z nami;https://brumelka.pl;Zobacz|Druga;Bez linku;null;null";

// Starts wrk with its standard output going to the file out, and returns its process id or -1. The
// caller has to wait for the process.
pid_t startWrk(const std::string& url, const std::string& out) {
    std::vector<std::string> args = {BRUMELKA_WRK_COMMAND, "-t2", "-c256", "-d6s", "--timeout", "2s", "-s",
                                     BRUMELKA_LOAD_SCRIPT, url,   "--",    kNews};
    // The pointers refer to the strings in args, so args must not change until the spawn is done.
    // posix_spawn needs the closing null pointer to find the end.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the command has to be a path. It returns an error
    // number directly, with zero for success.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

TEST(Flood, ANormalClientBesideAFloodFromItsAddressIsAnswered) {
    TempDir dir;
    makeCertificate(dir.file("cert.pem"), dir.file("key.pem"));
    MessageStore store(dir.file("messages.db"));
    store.add("Brumelka", {"Nowa plansza", "Zagraj z nami", "https://brumelka.pl", "Zobacz"});
    store.add("Brumelka", {"Druga", "Bez linku"});
    ServerOptions options;
    options.port = 0;
    options.certFile = dir.file("cert.pem");
    options.keyFile = dir.file("key.pem");
    MessagesServer server(store, options);
    const int port = server.bind();
    std::thread serving([&server] { server.run(); });

    const std::string url = "https://127.0.0.1:" + std::to_string(port) + MessagesServer::kPath;
    const pid_t wrk = startWrk(url, dir.file("wrk.out"));
    ASSERT_GT(wrk, 0) << "cannot run " << BRUMELKA_WRK_COMMAND;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the flood at full strength first

    std::vector<double> answeredMs;
    int asked = 0;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while wrk is still running, so the normal client keeps
    // asking for as long as the flood lasts. The call that ends the loop also reaps wrk and fills
    // in status, which is checked at the end.
    while (waitpid(wrk, &status, WNOHANG) == 0) {
        // A fresh client for each pass means a new connection and TLS handshake, both included in
        // the measured time.
        httplib::SSLClient normal("127.0.0.1", port);
        normal.set_ca_cert_path(dir.file("cert.pem"));
        normal.enable_server_certificate_verification(true);
        normal.set_connection_timeout(5);
        normal.set_read_timeout(5);
        ++asked;
        const auto start = Clock::now();
        auto res =
            normal.Post(MessagesServer::kPath,
                        httplib::MultipartFormDataItems{{"getMessages", "Brumelka", "", "text/plain"}});
        const std::chrono::duration<double, std::milli> took = Clock::now() - start;
        // Only a complete and correct reply is recorded. A timeout, another status or a wrong body
        // leaves answeredMs shorter than asked, which the check below reports as lost requests.
        if (res && res->status == 200 && res->body == kNews) answeredMs.push_back(took.count());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // wrk has already exited here, so stopping the server cannot cut its connections and add
    // errors to its summary.
    server.stop();
    serving.join();

    std::ifstream in(dir.file("wrk.out"));
    std::stringstream text;
    text << in.rdbuf();
    const std::string summary = text.str();
    // Starting at -1 makes a summary that cannot be parsed fail the checks below, where zero would
    // pass for no errors.
    long requests = -1, errors = -1, wrong = -1;
    const std::size_t at = summary.find("load: ");
    ASSERT_NE(at, std::string::npos) << summary;
    std::sscanf(summary.c_str() + at, "load: %ld requests, %ld errors, %ld wrong", &requests, &errors,
                &wrong);

    // After sorting, the middle element is the median (index 25 of 50) and the last is the
    // slowest. With no replies both are 0, which passes the time limit, but the comparison with
    // asked then fails.
    std::sort(answeredMs.begin(), answeredMs.end());
    const double median = answeredMs.empty() ? 0 : answeredMs[answeredMs.size() / 2];
    const double slowest = answeredMs.empty() ? 0 : answeredMs.back();
    std::printf("flood: %s", summary.substr(at).c_str());
    std::printf("normal client: %zu of %d requests answered, median %.1f ms, slowest %.1f ms\n",
                answeredMs.size(), asked, median, slowest);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << summary;
    // Each pass pauses for 100 ms, so the roughly 5.5 seconds left of the flood allow about 55
    // passes at most. Fewer than ten would say little about the client's waiting.
    EXPECT_GE(asked, 10);
    EXPECT_EQ(static_cast<int>(answeredMs.size()), asked) << "the normal client lost requests";
    EXPECT_LT(slowest, 1000.0) << "the normal client waited over a second";
    EXPECT_GE(requests, 1000) << "the flood itself was hardly served";
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace brumelka::server
