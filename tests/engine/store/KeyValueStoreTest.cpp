/*
 * Exercises the SQLite-backed key-value store on real files: round trips, type rules, sharing
 * between connections, damage recovery and the fallback to memory. The tests open a store in a
 * temporary folder, act on it, then judge the outcome by the Open result, by the files left
 * behind, by reopening, or by the captured log lines. Several prepare or inspect the file with raw
 * SQLite calls or plain file writes, so the result does not rest on the store's own word. Scoped
 * blocks matter, because leaving one destroys a store before the next step looks at its file.
 */
#include "engine/store/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Debug.h"
#include "tests/engine/store/TempFolder.h"

using engine::Debug;
using engine::KeyValueStore;
using finbite_test::ReadFile;
using finbite_test::TempFolder;
using finbite_test::WriteFile;
namespace fs = std::filesystem;

namespace {

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The Debug settings and captured lines outlast a fixture object. Lines left by an earlier
        // test are thrown away here, or Logged could match one of them.
        Debug::SetEcho(false);
        Debug::SetLogFile("");
        Debug::TakeLines();
    }
    void TearDown() override { Debug::SetEcho(true); }

    // True if a line of this level containing every needle was logged since the last call.
    bool Logged(Debug::Level level, std::initializer_list<std::string> needles) {
        // Taking the lines also discards those that do not match, so facts about one message must
        // be checked with several needles in a single call.
        for (const auto& line : Debug::TakeLines()) {
            if (line.level != level) continue;
            bool all = true;
            for (const auto& n : needles) all = all && line.text.find(n) != std::string::npos;
            if (all) return true;
        }
        return false;
    }

    // A healthy store spread over many pages, closed so that everything is in the main file.
    void MakeStore(const fs::path& p, int keys = 300) {
        KeyValueStore s;
        ASSERT_TRUE(s.Open(p).ok);
        // 300 values of 200 characters give at least 60,000 bytes, so halving the file or
        // overwriting its early pages destroys real content. The letter cycles with the key: key27
        // holds 200 times 'b', as 27 % 26 is 1.
        for (int i = 0; i < keys; ++i)
            s.SetString("key" + std::to_string(i), std::string(200, char('a' + i % 26)));
        s.Close();
    }

    // GoogleTest builds a new fixture object for each test, so each one gets its own folder.
    TempFolder dir;
};

// Asks through a separate read-only connection, so the answer comes from the file and not from the
// store. WAL mode is recorded in the database itself, which lets another connection see it. The
// text belongs to the statement and is copied before the finalize. On failure the result stays
// empty, and both cleanup calls accept null.
std::string RawJournalMode(const fs::path& p) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string mode;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return mode;
}

TEST_F(KeyValueStoreTest, ValuesSurviveCloseAndReopen) {
    const fs::path p = dir / "prefs.db";
    // The explicit length keeps all three bytes; without it the string would end at the NUL and
    // hold just "a".
    const std::string withNul("a\0b", 3);
    const std::string longText(100000, 'x');
    {
        KeyValueStore s;
        const auto r = s.Open(p);
        ASSERT_TRUE(r.ok) << r.reason;
        EXPECT_FALSE(r.recovered);
        EXPECT_TRUE(s.IsPersistent());
        for (int v : {0, -1, INT_MIN, INT_MAX}) EXPECT_TRUE(s.SetInt("int" + std::to_string(v), v));
        EXPECT_TRUE(s.SetFloat("f.tenth", 0.1f));
        EXPECT_TRUE(s.SetFloat("f.negzero", -0.0f));
        EXPECT_TRUE(s.SetFloat("f.inf", std::numeric_limits<float>::infinity()));
        EXPECT_TRUE(s.SetFloat("f.denorm", std::numeric_limits<float>::denorm_min()));
        EXPECT_TRUE(s.SetFloat("f.max", std::numeric_limits<float>::max()));
        EXPECT_TRUE(s.SetFloat("f.nan", std::numeric_limits<float>::quiet_NaN()));
        EXPECT_TRUE(s.SetString("", "empty key"));
        EXPECT_TRUE(s.SetString("it's \"quoted\"", "ünïcödé ✓"));
        EXPECT_TRUE(s.SetString("nul", withNul));
        EXPECT_TRUE(s.SetString("long", longText));
        EXPECT_TRUE(s.SetString("blank", ""));
        EXPECT_EQ(RawJournalMode(p), "wal");
    }
    // The first store was destroyed without a Close call, so these reads also show that its
    // destructor leaves the data on disk.
    KeyValueStore s;
    ASSERT_TRUE(s.Open(p).ok);
    // The default 12345 is none of the written values, so a lost key cannot pass by accident.
    for (int v : {0, -1, INT_MIN, INT_MAX}) EXPECT_EQ(s.GetInt("int" + std::to_string(v), 12345), v);
    EXPECT_EQ(s.GetFloat("f.tenth"), 0.1f);
    // -0.0f compares equal to 0.f, so the equality check below cannot see a lost sign; signbit
    // can.
    EXPECT_TRUE(std::signbit(s.GetFloat("f.negzero", 1.f)));
    EXPECT_EQ(s.GetFloat("f.negzero", 1.f), 0.f);
    EXPECT_EQ(s.GetFloat("f.inf"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(s.GetFloat("f.denorm"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(s.GetFloat("f.max"), std::numeric_limits<float>::max());
    // NaN is unequal even to itself, hence isnan. SQLite turns a NaN bound as a double into NULL,
    // so this value is easily lost on the way to the file.
    EXPECT_TRUE(std::isnan(s.GetFloat("f.nan", 1.f)));
    EXPECT_EQ(s.GetString(""), "empty key");
    EXPECT_EQ(s.GetString("it's \"quoted\""), "ünïcödé ✓");
    EXPECT_EQ(s.GetString("nul"), withNul);
    EXPECT_EQ(s.GetString("long"), longText);
    // A stored empty string counts as a value and must win over the default.
    EXPECT_EQ(s.GetString("blank", "default"), "");
    EXPECT_TRUE(s.HasKey("blank"));
}

TEST_F(KeyValueStoreTest, MissingKeysGiveTheDefault) {
    KeyValueStore s;
    ASSERT_TRUE(s.Open(dir / "prefs.db").ok);
    EXPECT_EQ(s.GetInt("nope", 42), 42);
    EXPECT_EQ(s.GetFloat("nope", 2.5f), 2.5f);
    EXPECT_EQ(s.GetString("nope", "fallback"), "fallback");
    EXPECT_EQ(s.GetInt("nope"), 0);
    EXPECT_EQ(s.GetString("nope"), "");
    EXPECT_FALSE(s.HasKey("nope"));
}

TEST_F(KeyValueStoreTest, ReadingAsAnotherTypeGivesTheDefault) {
    KeyValueStore s;
    ASSERT_TRUE(s.Open(dir / "prefs.db").ok);
    s.SetInt("i", 7);
    s.SetFloat("f", 1.5f);
    s.SetString("s", "12");
    // Types are not converted on reading: the integer 7 does not become 7.0, and below the text
    // "12" is not parsed as 12.
    EXPECT_EQ(s.GetFloat("i", -1.f), -1.f);
    EXPECT_EQ(s.GetString("i", "d"), "d");
    EXPECT_EQ(s.GetInt("f", -1), -1);
    EXPECT_EQ(s.GetString("f", "d"), "d");
    EXPECT_EQ(s.GetInt("s", -1), -1);
    EXPECT_EQ(s.GetFloat("s", -1.f), -1.f);
    // Writing another type replaces the value and its type.
    s.SetString("i", "now text");
    EXPECT_EQ(s.GetInt("i", -1), -1);
    EXPECT_EQ(s.GetString("i"), "now text");
}

TEST_F(KeyValueStoreTest, DeleteKeyAndDeleteAll) {
    const fs::path p = dir / "prefs.db";
    {
        KeyValueStore s;
        ASSERT_TRUE(s.Open(p).ok);
        s.SetInt("a", 1);
        s.SetInt("b", 2);
        s.SetString("c", "3");
        EXPECT_TRUE(s.HasKey("a"));
        EXPECT_TRUE(s.DeleteKey("a"));
        EXPECT_FALSE(s.HasKey("a"));
        // A second delete finds nothing to remove and reports false.
        EXPECT_FALSE(s.DeleteKey("a"));
        EXPECT_EQ(s.GetInt("a", -1), -1);
        EXPECT_TRUE(s.HasKey("b"));
    }
    {
        KeyValueStore s;
        ASSERT_TRUE(s.Open(p).ok);
        EXPECT_FALSE(s.HasKey("a"));  // the delete was written, not just forgotten
        EXPECT_EQ(s.GetInt("b"), 2);
        EXPECT_TRUE(s.DeleteAll());
        EXPECT_FALSE(s.HasKey("b"));
        EXPECT_FALSE(s.HasKey("c"));
    }
    KeyValueStore s;
    ASSERT_TRUE(s.Open(p).ok);
    EXPECT_FALSE(s.HasKey("b"));
    EXPECT_FALSE(s.HasKey("c"));
}

// No cache: a second connection sees each set at once, and a get sees what another connection wrote.
TEST_F(KeyValueStoreTest, SetsAreWrittenAtOnceAndGetsReadTheDatabase) {
    const fs::path p = dir / "prefs.db";
    KeyValueStore a;
    KeyValueStore b;
    ASSERT_TRUE(a.Open(p).ok);
    ASSERT_TRUE(b.Open(p).ok);
    // Neither store saves or closes between these steps, so each value can reach the other only
    // through the shared database.
    a.SetInt("score", 10);
    EXPECT_EQ(b.GetInt("score"), 10);
    b.SetInt("score", 20);
    EXPECT_EQ(a.GetInt("score"), 20);
    b.DeleteKey("score");
    EXPECT_FALSE(a.HasKey("score"));
}

// After Save the main file alone holds the data, so losing the WAL (a power cut) loses nothing.
TEST_F(KeyValueStoreTest, SaveMovesWrittenDataIntoTheDatabaseFile) {
    const fs::path p = dir / "prefs.db";
    KeyValueStore s;
    ASSERT_TRUE(s.Open(p).ok);
    s.SetInt("level", 5);
    s.SetString("name", "finn");
    ASSERT_TRUE(s.Save());

    // The store is still open on purpose. Closing the last connection makes SQLite move the WAL
    // into the main file by itself, which would hide whether Save had done it.
    fs::copy_file(p, dir / "copy.db");  // the database file only, no -wal
    KeyValueStore copy;
    ASSERT_TRUE(copy.Open(dir / "copy.db").ok);
    EXPECT_EQ(copy.GetInt("level"), 5);
    EXPECT_EQ(copy.GetString("name"), "finn");
}

// One way to spoil a healthy store file in place. The lambdas capture nothing, so they convert to
// the plain function pointer.
struct Damage {
    const char* name;
    void (*apply)(const fs::path&);
};

// The cases reach different depths: no SQLite header at all, a valid start with missing pages, a
// file of 50 bytes that is shorter than SQLite's 100-byte header, and bad pages behind a good
// first one.
const Damage kDamages[] = {
    {"garbage",
     [](const fs::path& p) {
         WriteFile(p, std::string("this is not a database, only some text\n") + std::string(5000, 'z'));
     }},
    {"truncated to half", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
    {"header cut short", [](const fs::path& p) { fs::resize_file(p, 50); }},
    {"page overwritten",
     [](const fs::path& p) {
         std::string bytes = ReadFile(p);
         // Overwrites bytes 4096 to 12287 and leaves the first 4096, header included, as they
         // were. Looking at the header alone would therefore not reveal the damage.
         for (std::size_t i = 4096; i < 3 * 4096 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
         WriteFile(p, bytes);
     }},
};

TEST_F(KeyValueStoreTest, DamagedFileIsMovedAsideAndAFreshStoreStarted) {
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.name);
        // Each case gets its own folder, so files moved aside by one cannot affect the next.
        TempFolder folder;
        const fs::path p = folder / "prefs.db";
        MakeStore(p);
        d.apply(p);
        // Read after the damage was applied, since the moved file must match the spoiled bytes and
        // not the healthy ones.
        const std::string damaged = ReadFile(p);
        const std::string journal = "leftover journal bytes";
        WriteFile(folder / "prefs.db-wal", journal);  // a journal must travel with its database

        KeyValueStore s;
        const auto r = s.Open(p);
        ASSERT_TRUE(r.ok) << r.reason;
        EXPECT_TRUE(r.recovered);
        EXPECT_TRUE(s.IsPersistent());
        ASSERT_FALSE(r.movedTo.empty());
        EXPECT_EQ(r.movedTo.parent_path(), folder.Path());
        // rfind with position 0 can match only at the start, so this is a prefix test; the rest of
        // the name varies with the time.
        EXPECT_EQ(r.movedTo.filename().string().rfind("prefs.db.damaged-", 0), 0u) << r.movedTo;
        EXPECT_EQ(ReadFile(r.movedTo), damaged);  // kept byte for byte
        EXPECT_EQ(ReadFile(r.movedTo.string() + "-wal"), journal);
        // The new store runs in WAL mode and may have its own -wal file by now, so the file may
        // exist as long as it does not hold the old bytes.
        EXPECT_FALSE(fs::exists(folder / "prefs.db-wal") && ReadFile(folder / "prefs.db-wal") == journal);
        EXPECT_TRUE(Logged(Debug::Level::Warning, {"damaged", r.movedTo.string()}));

        // MakeStore wrote key1, so its absence shows that the store started empty and did not
        // salvage part of the old data.
        EXPECT_FALSE(s.HasKey("key1"));
        EXPECT_TRUE(s.SetInt("fresh", 1));
        s.Close();
        KeyValueStore again;
        // Opening once more shows that the replacement is a sound database and is not reported as
        // damaged again.
        const auto r2 = again.Open(p);
        EXPECT_TRUE(r2.ok);
        EXPECT_FALSE(r2.recovered);
        EXPECT_EQ(again.GetInt("fresh"), 1);
    }
}

TEST_F(KeyValueStoreTest, MovedAsideNameGetsACounterWhenTaken) {
    const fs::path p = dir / "prefs.db";
    // Take the names for the next few seconds, so the open below is sure to meet one.
    std::vector<fs::path> taken;
    const std::time_t now = std::time(nullptr);
    for (int s = 0; s < 3; ++s) {
        const std::time_t t = now + s;
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        // The format and the use of local time must match the names the store produces. Otherwise
        // no name would clash and the check for "-1" would fail.
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        taken.push_back(dir / ("prefs.db.damaged-" + std::string(stamp)));
        WriteFile(taken.back(), "earlier damage");
    }
    WriteFile(p, "garbage garbage garbage garbage garbage garbage garbage garbage garbage garbage garbage");

    KeyValueStore s;
    const auto r = s.Open(p);
    ASSERT_TRUE(r.ok);
    const std::string name = r.movedTo.string();
    // Only the names without a counter are taken, so the first counter tried is free.
    EXPECT_EQ(name.substr(name.size() - 2), "-1") << name;
    EXPECT_TRUE(Logged(Debug::Level::Warning, {name}));
    for (const auto& t : taken) EXPECT_EQ(ReadFile(t), "earlier damage");
}

TEST_F(KeyValueStoreTest, EmptyFileIsAnEmptyStoreNotDamage) {
    const fs::path p = dir / "prefs.db";
    // SQLite accepts a file of zero bytes as a valid, empty database, so there is nothing to move
    // aside.
    WriteFile(p, "");
    KeyValueStore s;
    const auto r = s.Open(p);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.recovered);
    EXPECT_TRUE(s.SetInt("a", 1));
    EXPECT_EQ(s.GetInt("a"), 1);
}

TEST_F(KeyValueStoreTest, ForeignDatabaseIsMovedAsideNotOverwritten) {
    const fs::path p = dir / "prefs.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    // This is a sound SQLite file with a table named kv, but its columns are name and payload. An
    // integrity check would pass, so the store has to look at the table's layout to reject it.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE kv(name TEXT, payload BLOB); INSERT INTO kv VALUES('x', 'y');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    KeyValueStore s;
    const auto r = s.Open(p);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_TRUE(r.recovered);
    EXPECT_TRUE(fs::exists(r.movedTo));
    EXPECT_TRUE(s.SetInt("a", 1));
}

// The folder cannot be created (its parent is a file): the game still plays, from memory.
TEST_F(KeyValueStoreTest, UnusableFolderFallsBackToMemory) {
    WriteFile(dir / "blocker", "a file where the folder should be");
    const fs::path p = dir / "blocker" / "prefs.db";
    KeyValueStore s;
    const auto r = s.Open(p);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.reason.empty());
    // A false ok speaks of the file, not of whether the store can be used: it is open, but not
    // persistent.
    EXPECT_TRUE(s.IsOpen());
    EXPECT_FALSE(s.IsPersistent());
    EXPECT_TRUE(Logged(Debug::Level::Error, {p.string(), "memory"}));

    EXPECT_TRUE(s.SetInt("a", 3));
    EXPECT_EQ(s.GetInt("a"), 3);
    EXPECT_TRUE(s.SetString("b", "text"));
    EXPECT_EQ(s.GetString("b"), "text");
    EXPECT_FALSE(s.Save());  // nothing is durable, and it must not claim otherwise
    EXPECT_TRUE(s.DeleteKey("a"));
    EXPECT_FALSE(s.HasKey("a"));
}

// A folder we may not write into: the player's settings are still read, and the file is left alone.
TEST_F(KeyValueStoreTest, ReadOnlyFolderKeepsTheSettingsInMemory) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const fs::path p = dir / "prefs.db";
    {
        KeyValueStore s;
        ASSERT_TRUE(s.Open(p).ok);
        s.SetInt("best", 900);
    }
    // The block above has ended, so the first store is closed and the main file holds everything.
    // That makes this a fair copy to compare with at the end.
    const std::string before = ReadFile(p);
    // Without write permission on the folder, SQLite cannot create its -wal file and nothing can
    // be renamed there. Read and exec still allow listing the folder and opening the file.
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);

    KeyValueStore s;
    const auto r = s.Open(p);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.recovered);
    EXPECT_FALSE(s.IsPersistent());
    EXPECT_TRUE(Logged(Debug::Level::Error, {p.string()}));
    // The saved 900 has to be carried into memory; an empty fallback would return 0 here.
    EXPECT_EQ(s.GetInt("best"), 900);
    EXPECT_TRUE(s.SetInt("best", 1000));
    EXPECT_EQ(s.GetInt("best"), 1000);
    s.Close();
    EXPECT_EQ(ReadFile(p), before);
    // A count of one means that prefs.db is alone: no journal, moved copy or temporary file was
    // left next to it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// A healthy file held by another process is busy, not damaged: it must never be moved aside.
TEST_F(KeyValueStoreTest, LockedFileIsNotMistakenForDamage) {
    const fs::path p = dir / "prefs.db";
    {
        KeyValueStore s;
        ASSERT_TRUE(s.Open(p).ok);
        s.SetInt("best", 900);
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &holder), SQLITE_OK);
    // The transaction stays open to keep the lock while the store tries the file. Its 901 is never
    // committed, so after the rollback the value must be 900 again.
    ASSERT_EQ(
        sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE kv SET value = 901;",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    {
        KeyValueStore s;
        const auto r = s.Open(p);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.recovered);
        EXPECT_TRUE(s.IsOpen());
        EXPECT_TRUE(s.SetInt("x", 1));  // still playable
        EXPECT_TRUE(Logged(Debug::Level::Error, {p.string()}));
    }
    // The lock must be gone before the last Open below, or that store would fall back to memory as
    // well.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    // Files moved aside carry "damaged" in their names, so finding none shows that the busy file
    // stayed where it was.
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().string().find("damaged"), std::string::npos) << entry.path();
    KeyValueStore s;
    ASSERT_TRUE(s.Open(p).ok);
    EXPECT_EQ(s.GetInt("best"), 900);
}

TEST_F(KeyValueStoreTest, ClosedStoreGivesDefaultsAndRefusesWrites) {
    KeyValueStore s;
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.GetInt("a", 4), 4);
    EXPECT_EQ(s.GetString("a", "d"), "d");
    EXPECT_FALSE(s.HasKey("a"));
    // With no database open, reads quietly give the default, but a write returns false and logs
    // the key, so the lost value can be noticed.
    EXPECT_FALSE(s.SetInt("a", 1));
    EXPECT_TRUE(Logged(Debug::Level::Error, {"'a'"}));
    EXPECT_FALSE(s.Save());

    ASSERT_TRUE(s.Open(dir / "prefs.db").ok);
    s.SetInt("a", 1);
    s.Close();
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.GetInt("a", 4), 4);
}

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "t" + std::to_string(...).
std::string ThreadKey(int t, int i) {
    std::string key = "t";
    key += std::to_string(t);
    // The dot keeps keys apart: thread 1 with 12 gives "t1.12" and thread 11 with 2 gives "t11.2",
    // where both would otherwise be "t112".
    key += '.';
    key += std::to_string(i);
    return key;
}

// Four threads share one store object, and each writes 200 keys of its own. Since i stays below
// 1000, each value names its writer: thread 2 at step 37 stores 2037 under "t2.37", so a mixed-up
// result cannot look right.
TEST_F(KeyValueStoreTest, ConcurrentCallersDoNotCorruptEachOther) {
    KeyValueStore s;
    ASSERT_TRUE(s.Open(dir / "prefs.db").ok);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&s, t] {
            for (int i = 0; i < 200; ++i) {
                const std::string key = ThreadKey(t, i);
                s.SetInt(key, t * 1000 + i);
                // The smallest value written is 0, so the default -1 always shows up as a failure.
                if (s.GetInt(key, -1) != t * 1000 + i) ADD_FAILURE() << key;
            }
        });
    // The lambdas hold a reference to s, so all threads must end before the final reads and before
    // s is destroyed.
    for (auto& th : threads) th.join();
    // Reading all 800 keys again catches a value that was right just after its write but was lost
    // or overwritten later by another thread.
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 200; ++i) EXPECT_EQ(s.GetInt(ThreadKey(t, i)), t * 1000 + i);
}

}  // namespace
