/*
 * Keeps messages in one SQLite table over a single connection that every caller shares. The
 * constructor opens the database, applies the schema and prepares the one query that messagesFor
 * reuses; add, list and remove prepare their own statement on each call. Those four methods take
 * the mutex before touching the connection, while prepare and fail take no lock and rely on the
 * caller's. SQLite errors leave as StoreError, but a message refused by the format check leaves as
 * std::invalid_argument before the database is used.
 */
#include "MessageStore.h"

#include <sqlite3.h>

namespace brumelka::server {

namespace {

// The checks repeat the separator rule so that rows written by other tools cannot break the reply either.
constexpr const char* kSchema[] = {
    "PRAGMA journal_mode = WAL",
    "CREATE TABLE IF NOT EXISTS messages ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " app TEXT NOT NULL CHECK (app <> ''),"
    " title TEXT NOT NULL CHECK (title <> '' AND instr(title, ';') = 0 AND instr(title, '|') = 0),"
    " text TEXT NOT NULL CHECK (text <> '' AND instr(text, ';') = 0 AND instr(text, '|') = 0),"
    " link TEXT NOT NULL DEFAULT 'null' CHECK (instr(link, ';') = 0 AND instr(link, '|') = 0),"
    " label TEXT NOT NULL DEFAULT 'null' CHECK (instr(label, ';') = 0 AND instr(label, '|') = 0))",
    "CREATE INDEX IF NOT EXISTS messages_by_app ON messages (app, id)",
};

// Gives an empty string for NULL. The length is asked for after the text, so it counts the bytes
// of the UTF-8 form just fetched.
std::string column(sqlite3_stmt* statement, int index) {
    const auto* text = sqlite3_column_text(statement, index);
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, index));
}

std::string orNone(const std::string& value) {
    return value.empty() ? std::string(ReplyFormat::kNone) : value;
}

}  // namespace

void MessageStore::StatementDeleter::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

MessageStore::MessageStore(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the error text and must be
        // closed. The text is copied first because closing frees it.
        std::string what = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open " + path + ": " + what);
    }
    // Admin commands write while the server reads; waiting briefly beats failing a request.
    sqlite3_busy_timeout(db_, 5000);
    // A constructor that throws never gets its destructor run, so the connection has to be closed
    // here by hand.
    try {
        for (const char* sql : kSchema) {
            Statement statement = prepare(sql);
            int rc;
            while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) fail("cannot create the schema");
        }
        // Prepared last because the table must exist before a query on it compiles.
        messagesFor_ =
            prepare("SELECT id, title, text, link, label FROM messages WHERE app = ?1 ORDER BY id");
    } catch (...) {
        messagesFor_.reset();
        sqlite3_close(db_);
        throw;
    }
}

MessageStore::~MessageStore() {
    // Members are destroyed only after this body, and sqlite3_close refuses a connection that
    // still has an unfinalized statement, so the statement goes first.
    messagesFor_.reset();
    sqlite3_close(db_);
}

MessageStore::Statement MessageStore::prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
        fail("cannot prepare a statement");
    return Statement(statement);
}

// Reads the connection's latest error, so call it with the lock held and before another call on
// the connection replaces that text.
void MessageStore::fail(const std::string& what) {
    throw StoreError(what + ": " + sqlite3_errmsg(db_));
}

std::int64_t MessageStore::add(const std::string& app, const Message& message) {
    if (app.empty()) throw std::invalid_argument("app must not be empty");
    Message stored = message;
    stored.link = orNone(message.link);
    stored.label = orNone(message.label);
    if (auto problem = ReplyFormat::problem(stored)) throw std::invalid_argument(*problem);

    std::lock_guard lock(mutex_);
    // Declared after the lock, so it is finalized before the lock is released.
    Statement statement =
        prepare("INSERT INTO messages (app, title, text, link, label) VALUES (?1, ?2, ?3, ?4, ?5)");
    // In the order of ?1 to ?5; SQLite numbers parameters from 1, hence i + 1 below.
    const std::string* values[] = {&app, &stored.title, &stored.text, &stored.link, &stored.label};
    for (int i = 0; i < 5; ++i) {
        if (sqlite3_bind_text(statement.get(), i + 1, values[i]->data(), static_cast<int>(values[i]->size()),
                              SQLITE_TRANSIENT) != SQLITE_OK) {
            fail("cannot bind a value");
        }
    }
    if (sqlite3_step(statement.get()) != SQLITE_DONE) fail("cannot add the message");
    // The value belongs to the connection, so it is read under the same lock as the insert;
    // otherwise another thread's insert could change it.
    return sqlite3_last_insert_rowid(db_);
}

std::vector<StoredMessage> MessageStore::messagesFor(const std::string& app) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* statement = messagesFor_.get();
    // An exception while rows were being collected can leave the shared statement halfway through,
    // and SQLite refuses to bind to it until it is reset.
    sqlite3_reset(statement);
    if (sqlite3_bind_text(statement, 1, app.data(), static_cast<int>(app.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK) {
        fail("cannot bind a value");
    }
    std::vector<StoredMessage> messages;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        messages.push_back(
            {sqlite3_column_int64(statement, 0),
             app,
             {column(statement, 1), column(statement, 2), column(statement, 3), column(statement, 4)}});
    }
    // Leaving the statement reset ends its read transaction, so writers are not held back between requests.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // Checked only after the reset, so that a failed read also leaves the statement ready for the
    // next call.
    if (rc != SQLITE_DONE) fail("cannot read messages");
    return messages;
}

std::vector<StoredMessage> MessageStore::list(const std::optional<std::string>& app) {
    std::lock_guard lock(mutex_);
    // Both queries return the same columns in the same order, so one loop reads either. Without an
    // app the rows of all programs come back, ordered by id.
    Statement statement =
        app ? prepare("SELECT id, app, title, text, link, label FROM messages WHERE app = ?1 ORDER BY id")
            : prepare("SELECT id, app, title, text, link, label FROM messages ORDER BY id");
    if (app && sqlite3_bind_text(statement.get(), 1, app->data(), static_cast<int>(app->size()),
                                 SQLITE_TRANSIENT) != SQLITE_OK) {
        fail("cannot bind a value");
    }
    std::vector<StoredMessage> rows;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = statement.get();
        rows.push_back({sqlite3_column_int64(s, 0),
                        column(s, 1),
                        {column(s, 2), column(s, 3), column(s, 4), column(s, 5)}});
    }
    if (rc != SQLITE_DONE) fail("cannot list messages");
    return rows;
}

bool MessageStore::remove(std::int64_t id) {
    std::lock_guard lock(mutex_);
    Statement statement = prepare("DELETE FROM messages WHERE id = ?1");
    if (sqlite3_bind_int64(statement.get(), 1, id) != SQLITE_OK) fail("cannot bind a value");
    if (sqlite3_step(statement.get()) != SQLITE_DONE) fail("cannot remove the message");
    // An unknown id deletes nothing and gives false rather than an error. The count is the
    // connection's too, so it needs the lock.
    return sqlite3_changes(db_) > 0;
}

}  // namespace brumelka::server
