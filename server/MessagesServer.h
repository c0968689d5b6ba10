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
};

// Answers the game's news request at POST /register.php. Requests are read whole by the connection loop and
// answered on its workers; the store serialises its own use.
class MessagesServer {
  public:
    static constexpr const char* kPath = "/register.php";
    static constexpr const char* kPart = "getMessages";

    // Throws std::runtime_error when the certificate or key cannot be loaded, std::invalid_argument for an
    // allowed origin that is not one.
    MessagesServer(MessageStore& store, ServerOptions options);
    ~MessagesServer();
    MessagesServer(const MessagesServer&) = delete;
    MessagesServer& operator=(const MessagesServer&) = delete;

    // Returns the port now listening; throws std::runtime_error when the address cannot be bound.
    int bind();
    // Serves until stop(); returns false when serving failed.
    bool run();
    // Safe from any thread, before, during or after run().
    void stop();

    // A line (ending in a line break) for the server's log on stderr, written off the caller's thread.
    void log(std::string line);
    // Waits until the log's lines so far are written (10 s at most).
    void flushLog();

  private:
    void routes();
    std::string reply(const std::string& app);

    MessageStore& store_;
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
