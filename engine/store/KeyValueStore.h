#pragma once
// KeyValueStore: int, float and string values under string keys, kept in an SQLite database.
//
// There is no cache: every get reads the database and every set writes it at once (one small
// transaction), through statements prepared at open. The database runs in WAL mode with
// synchronous=NORMAL, so a set survives the game crashing; Save() also makes it survive a power cut.
//
// Each row remembers its type; reading a key as another type than it was stored with returns the default.
// The store never throws and never crashes the game over its file:
//   - a file that is not a database, or fails SQLite's quick check, is moved aside to
//     "<name>.damaged-YYYYMMDD-HHMMSS" (with its -wal/-shm files) and a fresh store is started, with a
//     warning in the log saying where the old file went;
//   - if the file cannot be used at all (unwritable folder, locked by another process), an error is
//     logged and the store runs on an in-memory database for the session, starting from the file's
//     contents when it can still be read. The file itself is left untouched.
// Errors while reading or writing are logged with Debug::LogError. All methods are thread-safe.

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
public:
    struct OpenResult {
        bool ok = false;         // backed by the file; false: running in memory, nothing will be kept
        bool recovered = false;  // the old file was damaged, moved to movedTo, and a fresh store begun
        std::filesystem::path movedTo;
        std::string reason;  // why it is not ok, or what the recovery did; empty on a plain open
        explicit operator bool() const { return ok; }
    };

    KeyValueStore() = default;
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Opens (creating it and its folder if needed) the database at path, closing any open one first.
    // After this the store is always usable; the result says whether what is written will be kept.
    OpenResult Open(const std::filesystem::path& path);
    void Close();

    bool IsOpen() const;
    // False while running on the in-memory fallback (or closed).
    bool IsPersistent() const;
    std::filesystem::path Path() const;

    int GetInt(std::string_view key, int def = 0) const;
    float GetFloat(std::string_view key, float def = 0.f) const;
    std::string GetString(std::string_view key, std::string_view def = "") const;

    // False (and an error in the log) if the value could not be written.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;

    // Every stored value, by key in order; for a recording's snapshot of the saved progress.
    struct Entry {
        std::string key;
        enum class Kind { Int, Float, String } kind = Kind::Int;
        int intValue = 0;
        float floatValue = 0.f;
        std::string stringValue;
    };
    std::vector<Entry> Entries() const;
    bool DeleteKey(std::string_view key);  // true if the key was there
    bool DeleteAll();

    // Makes everything written so far durable on disk (a full WAL checkpoint). False if it could not,
    // including when running in memory.
    bool Save();

private:
    enum class Attempt { Ok, Damaged, Failed };
    enum Type : int { kInt = 1, kFloat = 2, kString = 3 };

    Attempt OpenFile(const std::filesystem::path& path, std::string& reason);
    void OpenInMemory(const std::filesystem::path& seedFrom);
    Attempt Prepare(std::string& reason);
    void CloseDb();
    // Steps the lookup statement for key: true with it on the key's row if the key is stored as type.
    bool Find(std::string_view key, Type type) const;
    // Binds key and type to the upsert; the caller then binds the value.
    bool BeginSet(std::string_view key, Type type);
    // Given how binding the value went: writes the row, logs any failure, and resets the statement.
    bool FinishSet(std::string_view key, int bindResult);
    void LogFailure(std::string_view what, std::string_view key) const;

    mutable std::mutex _mutex;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _get = nullptr;
    sqlite3_stmt* _has = nullptr;
    sqlite3_stmt* _set = nullptr;
    sqlite3_stmt* _delete = nullptr;
    sqlite3_stmt* _deleteAll = nullptr;
    std::filesystem::path _path;
    bool _persistent = false;
};

}  // namespace engine
