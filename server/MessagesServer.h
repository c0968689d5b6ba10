#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Connections.h"
#include "CrossOrigin.h"
#include "LogQueue.h"
#include "ReplyFormat.h"
#include "TrustedProxies.h"

namespace brumelka::server {

class MessageStore;
class Endpoint;

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8443;  // 0 picks a free one; bind() tells which
    bool tls = true;
    std::string certFile;  // PEM, may hold the chain after the leaf
    std::string keyFile;   // PEM, unencrypted
    // Sizes, deadlines and caps of every connection; `connections.framing.bodyMax` is the body limit.
    ConnectionLimits connections;
    std::size_t replyMax = ReplyFormat::kReplyMax;  // bytes of news in one reply
    // The pages (scheme://host[:port]) whose scripts may read the replies, as the web build's page does;
    // none: no CORS headers at all.
    std::vector<std::string> allowedOrigins;
    // Reverse proxies (addresses or blocks) whose forwarding header names the client a request counts
    // against; none: every request counts as its peer's, whatever it says.
    std::vector<std::string> trustedProxies;
    TrustedProxies::Header realIpHeader = TrustedProxies::Header::ForwardedFor;
    // Off where stderr is the journal, which stamps each line itself.
    bool logTimestamps = true;
};

// Answers the game's news request at POST /register.php. Requests are read whole by the connection loop and
// answered on its workers; the store serialises its own use.
class MessagesServer {
  public:
    static constexpr const char* kPath = "/register.php";
    static constexpr const char* kPart = "getMessages";

    // Throws std::runtime_error when the certificate or key cannot be loaded, std::invalid_argument for an
    // allowed origin or a trusted proxy that is not one.
    MessagesServer(MessageStore& store, ServerOptions options);
    // Without its store yet, for a server that binds as root and opens its database only as its own user.
    explicit MessagesServer(ServerOptions options);
    ~MessagesServer();
    MessagesServer(const MessagesServer&) = delete;
    MessagesServer& operator=(const MessagesServer&) = delete;

    // Returns the port now listening; throws std::runtime_error when the address cannot be bound.
    int bind();
    // Before run(); the store must outlive the server.
    void useStore(MessageStore& store);
    // Serves until stop(); returns false when serving failed.
    bool run();
    // Reads the certificate and key again from their files (a renewed certificate): connections opened from
    // now on get them, open ones go on with the ones before. When they cannot be loaded the server goes on
    // with the ones before; the log says which. Any thread but one at a time.
    bool reloadCertificate();
    // Safe from any thread, before, during or after run().
    void stop();

    // A line (ending in a line break) for the server's log on stderr, written off the caller's thread.
    void log(std::string line);
    // Waits until the log's lines so far are written (10 s at most).
    void flushLog();

  private:
    void routes();
    std::string reply(const std::string& app);

    MessageStore* store_ = nullptr;
    ServerOptions options_;
    LogQueue log_;  // first in, last out: the connections log into it until they end
    CrossOrigin origins_;
    struct TlsContext;
    std::unique_ptr<TlsContext> tls_;
    std::unique_ptr<Connections> connections_;
    std::unique_ptr<Endpoint> http_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<int> phase_{0};  // 0 before run(), 1 inside it, 2 after
    std::mutex reportedMutex_;
    std::set<std::int64_t> reported_;  // stored messages already logged as unfit to send
};

}  // namespace brumelka::server
