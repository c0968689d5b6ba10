#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace brumelka::server {

class MessageStore;

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8443;  // 0 picks a free one; bind() tells which
    bool tls = true;
    std::string certFile;  // PEM, may hold the chain after the leaf
    std::string keyFile;   // PEM, unencrypted
    std::size_t bodyLimit = 16 * 1024;
};

// Answers the game's news request at POST /register.php. Requests run on the library's thread pool; the store
// serialises its own use.
class MessagesServer {
  public:
    static constexpr const char* kPath = "/register.php";
    static constexpr const char* kPart = "getMessages";

    // Throws std::runtime_error when the certificate or key cannot be loaded.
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

  private:
    void routes();

    MessageStore& store_;
    ServerOptions options_;
    std::unique_ptr<httplib::Server> http_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<int> phase_{0};  // 0 before run(), 1 inside it, 2 after
};

}  // namespace brumelka::server
