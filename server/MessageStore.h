#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ReplyFormat.h"

struct sqlite3;
struct sqlite3_stmt;

namespace brumelka::server {

struct StoredMessage {
    std::int64_t id = 0;
    std::string app;
    Message message;
};

// A database that cannot be opened or read; distinct from std::invalid_argument, which means the caller's
// message was refused and nothing was stored.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The news items per program, in the order they were added. One connection shared by the server's threads,
// so every use takes the lock; the database's own locking covers the admin commands running beside it.
class MessageStore {
  public:
    // Creates the file and its table when missing.
    explicit MessageStore(const std::string& path);
    ~MessageStore();
    MessageStore(const MessageStore&) = delete;
    MessageStore& operator=(const MessageStore&) = delete;

    // Throws std::invalid_argument naming the field when the message cannot travel in the reply format.
    std::int64_t add(const std::string& app, const Message& message);
    // As stored, oldest first; rows written past add() may break the reply rules, so the caller checks them.
    std::vector<StoredMessage> messagesFor(const std::string& app);
    std::vector<StoredMessage> list(const std::optional<std::string>& app = std::nullopt);
    bool remove(std::int64_t id);

  private:
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

    Statement prepare(const char* sql);
    [[noreturn]] void fail(const std::string& what);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    Statement messagesFor_;
};

}  // namespace brumelka::server
