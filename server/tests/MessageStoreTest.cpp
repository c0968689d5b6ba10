/*
 * Checks that messages survive in the database file, come back per program in the order they were
 * added, and cannot contain text that would break the reply's format. Each test gets its own
 * temporary directory and database, so none sees another's rows. Most go through the store's own
 * calls, while one writes with SQLite directly to show that the schema enforces the separator rule
 * by itself.
 */
#include "MessageStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "TempDir.h"

namespace brumelka::server {
namespace {

using testing_support::TempDir;

class MessageStoreTest : public testing::Test {
  protected:
    // Declared before path, whose initialiser uses it: members are initialised in the order of
    // declaration.
    TempDir dir;
    std::string path = dir.file("messages.db");
};

TEST_F(MessageStoreTest, KeepsInsertionOrderPerProgramAcrossReopening) {
    {
        // The inner scope closes this store, so the one opened after it has to read everything
        // from the file.
        MessageStore store(path);
        store.add("Brumelka", {"Pierwsza", "Jeden"});
        store.add("Inna", {"Obca", "Nie dla nas"});
        store.add("Brumelka", {"Druga", "Dwa", "https://brumelka.pl", "Strona"});
    }
    MessageStore store(path);
    const auto messages = store.messagesFor("Brumelka");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message.title, "Pierwsza");
    EXPECT_EQ(messages[0].message.link, "null");
    EXPECT_EQ(messages[0].message.label, "null");
    EXPECT_EQ(messages[1].message.title, "Druga");
    EXPECT_EQ(messages[1].message.link, "https://brumelka.pl");
    EXPECT_EQ(messages[1].message.label, "Strona");
    EXPECT_LT(messages[0].id, messages[1].id);
    EXPECT_TRUE(store.messagesFor("brumelka").empty());  // program names match exactly
    EXPECT_EQ(store.list().size(), 3u);
    EXPECT_EQ(store.list(std::string("Inna")).size(), 1u);
}

TEST_F(MessageStoreTest, RemoveTakesOnlyThatMessageAndIdsAreNotReused) {
    MessageStore store(path);
    const auto first = store.add("Brumelka", {"A", "a"});
    const auto second = store.add("Brumelka", {"B", "b"});
    EXPECT_TRUE(store.remove(second));
    EXPECT_FALSE(store.remove(second));
    // Removing the highest id is the telling case: without AUTOINCREMENT, SQLite hands out the
    // largest existing id plus one, and the removed id would return.
    const auto third = store.add("Brumelka", {"C", "c"});
    EXPECT_GT(third, second);
    const auto rows = store.list();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, first);
    EXPECT_EQ(rows[1].message.title, "C");
}

TEST_F(MessageStoreTest, RefusedMessagesLeaveNothingStored) {
    MessageStore store(path);
    // Each entry breaks one rule: a separator in the title, text, link or label, a link with the
    // file scheme, or an empty title.
    for (const Message& bad : std::vector<Message>{{"a;b", "t"},
                                                   {"t", "a|b"},
                                                   {"t", "x", "https://a.pl/;"},
                                                   {"t", "x", "null", "a|"},
                                                   {"t", "x", "file:///etc/passwd"},
                                                   {"", "x"}}) {
        EXPECT_THROW(store.add("Brumelka", bad), std::invalid_argument) << bad.title;
    }
    EXPECT_THROW(store.add("", {"t", "x"}), std::invalid_argument);
    EXPECT_TRUE(store.list().empty());
}

// Values reach SQLite only as bound parameters, so quotes and SQL in them are plain text.
TEST_F(MessageStoreTest, SqlInValuesIsJustText) {
    MessageStore store(path);
    const std::string tricky = "x' OR '1'='1";
    // Pasted into a statement, this title would close its quote and supply the remaining values
    // itself.
    store.add(tricky, {"t', 't', 'null', 'null') --", "t"});
    EXPECT_TRUE(store.messagesFor("Brumelka").empty());
    ASSERT_EQ(store.list(tricky).size(), 1u);
    EXPECT_EQ(store.list(tricky)[0].message.title, "t', 't', 'null', 'null') --");
}

// Rows written past the commands (by the sqlite3 shell, say) cannot break the reply either.
TEST_F(MessageStoreTest, SchemaRefusesSeparatorsFromOtherWriters) {
    { MessageStore store(path); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, "INSERT INTO messages (app, title, text) VALUES ('Brumelka', 'a;b', 't')",
                                nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The schema's own constraint rejects the row, since this insert bypasses the checks in add().
    EXPECT_EQ(rc, SQLITE_CONSTRAINT);
    EXPECT_TRUE(MessageStore(path).list().empty());
}

TEST_F(MessageStoreTest, UnopenableFileIsAStoreError) {
    // SQLite creates a missing file but not a missing directory, so opening fails.
    EXPECT_THROW(MessageStore(dir.file("missing-dir/messages.db")), StoreError);
}

}  // namespace
}  // namespace brumelka::server
