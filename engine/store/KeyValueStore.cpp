/*
 * Keeps typed values in one SQLite table and keeps the store working when its file cannot be used.
 * Open() sorts each try at the file into Ok, Damaged or Failed: a damaged file is renamed away and
 * the open tried once more, while a failed one leads to a database in memory, seeded from the file
 * where that works. Gets and sets then run through statements prepared at open, each reset after
 * use. The connection, the statements and the path are guarded by one non-recursive mutex, which
 * public methods take and private helpers expect to be held already.
 */
#include "engine/store/KeyValueStore.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>

#include "engine/core/Debug.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// How long to wait for another process (a second copy of the game) to let go of the file.
constexpr int kBusyTimeoutMs = 1000;

// SQLite's companions to a database file. They belong to it: moved with it, never left to a new one.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

fs::path WithSuffix(const fs::path& p, std::string_view suffix) {
    fs::path r = p;
    // += joins the text to the file name itself: "a.db" becomes "a.db-wal", where / would give
    // "a.db/-wal".
    r += suffix;
    return r;
}

std::string Quoted(const fs::path& p) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "'" + std::string.
    std::string q = p.string();
    q.insert(q.begin(), '\'');
    q.push_back('\'');
    return q;
}

bool IsDamage(int rc) {
    // The low byte is the primary code and the higher bits add detail. SQLITE_CORRUPT_VTAB is 267,
    // and 267 & 0xff is 11, SQLITE_CORRUPT, so it counts as damage too.
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string ErrorText(sqlite3* db, int rc) {
    // The connection's own message is more exact, but it is used only when the connection has an
    // error recorded; otherwise the generic text for rc is given.
    if (db && sqlite3_errcode(db) != SQLITE_OK) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

// Runs one statement; `text` gets the first column of its first row, if it has one.
struct SqlResult {
    int rc = SQLITE_OK;
    std::string text;
    std::string error;
};
SqlResult RunFirst(sqlite3* db, const char* sql) {
    SqlResult r;
    sqlite3_stmt* st = nullptr;
    r.rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (r.rc == SQLITE_OK) {
        r.rc = sqlite3_step(st);
        if (r.rc == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            // The text belongs to the statement and dies with it, so it is copied before the
            // finalize below. A NULL column leaves text empty.
            if (t) r.text = reinterpret_cast<const char*>(t);
            r.rc = SQLITE_OK;
        } else if (r.rc == SQLITE_DONE) {
            r.rc = SQLITE_OK;
        }
    }
    // Read before finalizing, as a later call on the connection may replace its message.
    if (r.rc != SQLITE_OK) r.error = ErrorText(db, r.rc);
    sqlite3_finalize(st);
    return r;
}

// Resets a statement when a call is done with it, so it holds no lock and no pointer into our arguments.
struct StatementUse {
    sqlite3_stmt* st;
    ~StatementUse() {
        if (!st) return;
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};

int BindKey(sqlite3_stmt* st, std::string_view key) {
    // An empty view may have no data pointer, which SQLite would take for NULL rather than "".
    return sqlite3_bind_text64(st, 1, key.empty() ? "" : key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // This text stays if the local time cannot be worked out, so the name built from it is still
    // well formed.
    char buf[32] = "00000000-000000";
    if (localtime_r(&now, &local)) std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as a name
    // in use.
    return fs::exists(fs::symlink_status(p, ec));
}

bool AnyExists(const fs::path& base) {
    if (Exists(base)) return true;
    for (const char* suffix : kCompanions)
        if (Exists(WithSuffix(base, suffix))) return true;
    return false;
}

struct MoveResult {
    bool moved = false;  // the database file itself is now at `to`
    bool clean = false;  // and no companion file is left behind to confuse a fresh database
    fs::path to;
    std::string error;
};

MoveResult MoveAside(const fs::path& file) {
    MoveResult r;
    const std::string base = file.string() + ".damaged-" + Timestamp();
    r.to = base;
    // A rename would replace a file already at the target, so a name is taken only when neither it
    // nor any companion of it exists. With X.damaged-T in use, X.damaged-T-1 is tried, then
    // X.damaged-T-2.
    for (int n = 1; AnyExists(r.to); ++n) r.to = base + "-" + std::to_string(n);
    std::error_code ec;
    // The database goes first: if it cannot be moved, its companions have not been touched and the
    // set is still whole.
    fs::rename(file, r.to, ec);
    if (ec) {
        r.error = ec.message();
        return r;
    }
    r.moved = true;
    r.clean = true;
    for (const char* suffix : kCompanions) {
        const fs::path from = WithSuffix(file, suffix);
        if (!Exists(from)) continue;
        // The suffix goes after the new name, as in X.damaged-T-wal, because SQLite finds a
        // companion by the full name of its database.
        fs::rename(from, WithSuffix(r.to, suffix), ec);
        if (!ec) continue;
        // A leftover journal would be played into the fresh database, so it may not stay.
        std::error_code removeError;
        if (!fs::remove(from, removeError) || removeError) {
            r.clean = false;
            r.error = "could not move or remove " + Quoted(from) + ": " + ec.message();
        }
    }
    return r;
}

// SQLite URIs need the path percent-encoded.
std::string FileUri(const fs::path& file, std::string_view query) {
    static const char* hex = "0123456789ABCDEF";
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    std::string uri = "file:";
    // Bytes are taken as unsigned so that those above 127 index the hex table correctly. A space,
    // 0x20, gives hex[2] and hex[0], so "%20"; a '?' must become "%3F" or it would start the
    // query.
    for (unsigned char c : (ec ? file : absolute).string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    uri += query;
    return uri;
}

// Copies a database we cannot write into `dest`, so a session run in memory still starts from the
// player's settings. Read-only WAL databases need their -shm file; when it cannot be created, the
// file is read as immutable instead (fine: nothing else can be writing where we cannot).
bool CopyInto(sqlite3* dest, const fs::path& file) {
    std::error_code ec;
    if (file.empty() || !fs::is_regular_file(file, ec)) return false;
    for (bool immutable : {false, true}) {
        sqlite3* src = nullptr;
        const std::string name = immutable ? FileUri(file, "?immutable=1") : file.string();
        // immutable is a URI parameter, so only the second try passes a URI and the flag that
        // makes SQLite parse it.
        const int flags = SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0);
        int rc = sqlite3_open_v2(name.c_str(), &src, flags, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_backup* backup = sqlite3_backup_init(dest, "main", src, "main");
            // A page count of -1 copies the whole database in one step, which returns SQLITE_DONE
            // when complete. Only that code counts as success below; a busy or failed copy goes on
            // to the next try.
            rc = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
            if (backup) sqlite3_backup_finish(backup);
        }
        sqlite3_close_v2(src);
        if (rc == SQLITE_DONE) return true;
    }
    return false;
}

}  // namespace

KeyValueStore::~KeyValueStore() {
    Close();
}

KeyValueStore::OpenResult KeyValueStore::Open(const fs::path& path) {
    std::lock_guard lock(_mutex);
    // Comes before the new path is stored, because CloseDb() names _path when closing fails.
    // Close() would lock _mutex a second time, so the helper is called instead.
    CloseDb();
    _path = path;
    OpenResult result;

    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);  // a failure shows below

    std::string reason;
    Attempt attempt = OpenFile(path, reason);
    fs::path seed = path;  // what the in-memory fallback may start from
    if (attempt == Attempt::Damaged) {
        // Closing would checkpoint the WAL into the damaged file and delete it; keep both as they are.
        if (_db) sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
        CloseDb();
        // With no seed, the fallback starts empty rather than from damaged contents.
        seed.clear();
        const MoveResult moved = MoveAside(path);
        if (!moved.moved) {
            result.reason =
                "the file is damaged (" + reason + ") and could not be moved aside (" + moved.error + ")";
            Debug::LogError("store: " + Quoted(path) + ": " + result.reason +
                            "; it is left untouched, and settings are kept in memory for this session only");
            OpenInMemory({});
            return result;
        }
        result.recovered = true;
        result.movedTo = moved.to;
        Debug::LogWarning("store: " + Quoted(path) + " was damaged (" + reason + "); moved it to " +
                          Quoted(moved.to) + " and started a fresh store");
        // The old file is out of the way but a companion still sits at the old name, so no new
        // database may be created there.
        if (!moved.clean) {
            result.reason = moved.error;
            Debug::LogError("store: cannot start a fresh " + Quoted(path) + ": " + moved.error +
                            "; settings are kept in memory for this session only");
            OpenInMemory({});
            return result;
        }
        const std::string damage = reason;
        // The second and last try. If it does not succeed, even with Damaged, control falls to the
        // common failure path below, where the empty seed makes the memory store start empty.
        attempt = OpenFile(path, reason);
        if (attempt == Attempt::Ok) {
            _persistent = true;
            result.ok = true;
            result.reason = "the old file was damaged (" + damage + ") and was moved to " + Quoted(moved.to);
            return result;
        }
    }
    if (attempt == Attempt::Ok) {
        _persistent = true;
        result.ok = true;
        return result;
    }
    // SQLite usually hands back a connection even when opening fails, and some statements may be
    // prepared by now; all of it is released before the fallback opens its own.
    CloseDb();
    result.reason = "cannot open " + Quoted(path) + ": " + reason;
    Debug::LogError("store: " + result.reason +
                    "; settings are kept in memory for this session and will not be saved");
    OpenInMemory(seed);
    return result;
}

// Opens the file into _db and takes it through the checks and settings up to the prepared
// statements. On a result other than Ok, _db may still be set, and the caller has to close it. The
// check runs before the journal mode is changed and the table created, so a file found damaged
// does not get those changes.
KeyValueStore::Attempt KeyValueStore::OpenFile(const fs::path& path, std::string& reason) {
    const int rc = sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        reason = ErrorText(_db, rc);
        return IsDamage(rc) ? Attempt::Damaged : Attempt::Failed;
    }
    sqlite3_extended_result_codes(_db, 1);
    // A lock held by another process is waited for up to 1000 ms. After that SQLite reports busy,
    // which IsDamage() does not match, so a file that is merely in use is never moved aside.
    sqlite3_busy_timeout(_db, kBusyTimeoutMs);
    // SQLite quietly opens a file it may not write read-only; for us that is a failure to open.
    if (sqlite3_db_readonly(_db, "main") == 1) {
        reason = "the file is read-only";
        return Attempt::Failed;
    }
    // SQLite reads lazily, so damage shows only when the pages are walked.
    const SqlResult check = RunFirst(_db, "PRAGMA quick_check(1)");
    if (check.rc != SQLITE_OK) {
        reason = check.error;
        return IsDamage(check.rc) ? Attempt::Damaged : Attempt::Failed;
    }
    // The check reports what it finds as a row of text while the statement itself succeeds, so rc
    // alone would miss it.
    if (check.text != "ok") {
        reason = "integrity check: " + check.text;
        return Attempt::Damaged;
    }
    const SqlResult mode = RunFirst(_db, "PRAGMA journal_mode=WAL");
    if (mode.rc != SQLITE_OK) {
        reason = mode.error;
        return IsDamage(mode.rc) ? Attempt::Damaged : Attempt::Failed;
    }
    if (mode.text != "wal")
        Debug::LogWarning("store: " + Quoted(path) + " stays in journal mode '" + mode.text +
                          "' (WAL refused); saving will be slower");
    const SqlResult sync = RunFirst(_db, "PRAGMA synchronous=NORMAL");
    if (sync.rc != SQLITE_OK) {
        reason = sync.error;
        return IsDamage(sync.rc) ? Attempt::Damaged : Attempt::Failed;
    }
    return Prepare(reason);
}

KeyValueStore::Attempt KeyValueStore::Prepare(std::string& reason) {
    // value has no declared type, so SQLite stores what is bound without converting it, and NULL
    // is allowed, which SetFloat() needs for NaN. An existing kv table is left as it is, whatever
    // its columns.
    const SqlResult create = RunFirst(_db,
                                      "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, type "
                                      "INTEGER NOT NULL, value) WITHOUT ROWID");
    if (create.rc != SQLITE_OK) {
        reason = create.error;
        return IsDamage(create.rc) ? Attempt::Damaged : Attempt::Failed;
    }
    const struct {
        sqlite3_stmt** out;
        const char* sql;
    } statements[] = {
        {&_get, "SELECT type, value FROM kv WHERE key = ?1"},
        {&_has, "SELECT 1 FROM kv WHERE key = ?1"},
        {&_set,
         "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&_delete, "DELETE FROM kv WHERE key = ?1"},
        {&_deleteAll, "DELETE FROM kv"},
    };
    // Preparing also tests the table's shape: a kv table without a type column fails here with
    // SQLITE_ERROR and is reported as Damaged. Statements prepared before a failure stay in their
    // members until CloseDb() frees them.
    for (const auto& s : statements) {
        const int rc = sqlite3_prepare_v3(_db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.out, nullptr);
        if (rc == SQLITE_OK) continue;
        reason = ErrorText(_db, rc);
        // A plain SQL error here means a "kv" table of some other shape: not a store of ours.
        if ((rc & 0xff) == SQLITE_ERROR) {
            reason = "not laid out as a settings store: " + reason;
            return Attempt::Damaged;
        }
        return IsDamage(rc) ? Attempt::Damaged : Attempt::Failed;
    }
    return Attempt::Ok;
}

void KeyValueStore::OpenInMemory(const fs::path& seedFrom) {
    // First try starting from the file's contents; if those do not make a usable store, start empty.
    for (bool seed : {true, false}) {
        if (seed && seedFrom.empty()) continue;
        // Each pass begins with a new connection, so a copy that stopped part way, or a copied
        // table of the wrong shape, leaves nothing in the empty store.
        CloseDb();
        const int rc = sqlite3_open_v2(":memory:", &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            Debug::LogError(std::string("store: cannot open even an in-memory database: ") +
                            ErrorText(_db, rc));
            // Leaves _db and the statements null: gets then return their defaults, and sets log an
            // error and return false.
            CloseDb();
            return;
        }
        sqlite3_extended_result_codes(_db, 1);
        if (seed && !CopyInto(_db, seedFrom)) continue;
        std::string reason;
        if (Prepare(reason) == Attempt::Ok) {
            if (seed)
                Debug::Log("store: the in-memory store starts from the contents of " + Quoted(seedFrom));
            return;
        }
        if (!seed) {
            Debug::LogError("store: cannot set up an in-memory database: " + reason);
            CloseDb();
            return;
        }
    }
}

// Needs _mutex held. Statements are finalized before the connection closes, since sqlite3_close_v2
// keeps a connection alive while any remain. Null pointers are accepted, so a half-opened or
// already closed store can be passed through here; _path is kept for the error message.
void KeyValueStore::CloseDb() {
    for (sqlite3_stmt** st : {&_get, &_has, &_set, &_delete, &_deleteAll}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (_db) {
        // The last connection to close checkpoints the WAL into the database and removes it.
        const int rc = sqlite3_close_v2(_db);
        if (rc != SQLITE_OK)
            Debug::LogError("store: closing " + Quoted(_path) + " failed: " + ErrorText(nullptr, rc));
    }
    _db = nullptr;
    _persistent = false;
}

void KeyValueStore::Close() {
    std::lock_guard lock(_mutex);
    CloseDb();
    _path.clear();
}

bool KeyValueStore::IsOpen() const {
    std::lock_guard lock(_mutex);
    return _db != nullptr;
}

bool KeyValueStore::IsPersistent() const {
    std::lock_guard lock(_mutex);
    return _persistent;
}

fs::path KeyValueStore::Path() const {
    std::lock_guard lock(_mutex);
    return _path;
}

// The reason is the message of the connection's latest failed call, so callers log before they
// reset the statement. Callers pass "*" as the key when the whole table is meant.
void KeyValueStore::LogFailure(std::string_view what, std::string_view key) const {
    Debug::LogError("store: could not " + std::string(what) + " '" + std::string(key) + "' in " +
                    Quoted(_path) + ": " + (_db ? sqlite3_errmsg(_db) : "the store is not open"));
}

// Needs _mutex held and _get prepared. On true the statement still stands on the row, and the
// caller reads the value from column 1 before its StatementUse resets it. A missing key and a key
// of another type both give false without a log entry.
bool KeyValueStore::Find(std::string_view key, Type type) const {
    if (BindKey(_get, key) != SQLITE_OK) {
        LogFailure("read", key);
        return false;
    }
    const int rc = sqlite3_step(_get);
    if (rc == SQLITE_ROW) return sqlite3_column_int(_get, 0) == type;
    if (rc != SQLITE_DONE) LogFailure("read", key);
    return false;
}

int KeyValueStore::GetInt(std::string_view key, int def) const {
    std::lock_guard lock(_mutex);
    if (!_get) return def;
    // Declared after the lock, so it is destroyed first and the statement is reset while the mutex
    // is still held.
    StatementUse use{_get};
    if (!Find(key, kInt) || sqlite3_column_type(_get, 1) != SQLITE_INTEGER) return def;
    const sqlite3_int64 v = sqlite3_column_int64(_get, 1);
    // A stored 3000000000 is above INT_MAX, 2147483647, and gives def instead of a wrapped number.
    if (v < INT_MIN || v > INT_MAX) return def;  // only an outside edit can put this here
    return static_cast<int>(v);
}

float KeyValueStore::GetFloat(std::string_view key, float def) const {
    std::lock_guard lock(_mutex);
    if (!_get) return def;
    StatementUse use{_get};
    if (!Find(key, kFloat)) return def;
    switch (sqlite3_column_type(_get, 1)) {
        case SQLITE_FLOAT:
            return static_cast<float>(sqlite3_column_double(_get, 1));
        case SQLITE_NULL:
            return std::numeric_limits<float>::quiet_NaN();  // SQLite keeps NaN as NULL
        default:
            return def;
    }
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view def) const {
    std::lock_guard lock(_mutex);
    if (!_get) return std::string(def);
    StatementUse use{_get};
    if (!Find(key, kString) || sqlite3_column_type(_get, 1) != SQLITE_TEXT) return std::string(def);
    const auto* text = static_cast<const char*>(sqlite3_column_blob(_get, 1));
    const int bytes = sqlite3_column_bytes(_get, 1);
    // The length comes from the byte count, so a string with zero bytes inside comes back whole.
    // The copy is made before use resets the statement and ends the life of text.
    return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

bool KeyValueStore::BeginSet(std::string_view key, Type type) {
    if (!_set) {
        LogFailure("save", key);
        return false;
    }
    if (BindKey(_set, key) != SQLITE_OK || sqlite3_bind_int(_set, 2, type) != SQLITE_OK) {
        LogFailure("save", key);
        // FinishSet() will not run after a false return, so the statement is reset here, once the
        // error has been logged.
        StatementUse reset{_set};
        return false;
    }
    return true;
}

// Completes what BeginSet() began, under the same lock. Key and value are bound with
// SQLITE_STATIC, so SQLite reads the caller's memory during the step; the bindings are cleared on
// return, before that memory can go away.
bool KeyValueStore::FinishSet(std::string_view key, int bindResult) {
    StatementUse use{_set};
    if (bindResult != SQLITE_OK || sqlite3_step(_set) != SQLITE_DONE) {
        LogFailure("save", key);
        return false;
    }
    return true;
}

bool KeyValueStore::SetInt(std::string_view key, int value) {
    std::lock_guard lock(_mutex);
    if (!BeginSet(key, kInt)) return false;
    return FinishSet(key, sqlite3_bind_int64(_set, 3, value));
}

bool KeyValueStore::SetFloat(std::string_view key, float value) {
    std::lock_guard lock(_mutex);
    if (!BeginSet(key, kFloat)) return false;
    return FinishSet(key,
                     std::isnan(value) ? sqlite3_bind_null(_set, 3) : sqlite3_bind_double(_set, 3, value));
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(_mutex);
    if (!BeginSet(key, kString)) return false;
    return FinishSet(key, sqlite3_bind_text64(_set, 3, value.empty() ? "" : value.data(), value.size(),
                                              SQLITE_STATIC, SQLITE_UTF8));
}

// Uses a statement of its own, so the prepared ones are not disturbed. Keys compare byte by byte
// under SQLite's default collation, which puts "Z" before "a".
std::vector<KeyValueStore::Entry> KeyValueStore::Entries() const {
    std::lock_guard lock(_mutex);
    std::vector<Entry> out;
    if (!_db) return out;
    sqlite3_stmt* all = nullptr;
    if (sqlite3_prepare_v2(_db, "SELECT key, type, value FROM kv ORDER BY key", -1, &all, nullptr) != SQLITE_OK) {
        LogFailure("list", "*");
        return out;
    }
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
        Entry e;
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
        e.key = key ? key : "";
        switch (sqlite3_column_int(all, 1)) {
            case kInt:
                e.kind = Entry::Kind::Int;
                e.intValue = sqlite3_column_int(all, 2);
                break;
            case kFloat:
                e.kind = Entry::Kind::Float;
                e.floatValue = static_cast<float>(sqlite3_column_double(all, 2));
                break;
            default: {
                e.kind = Entry::Kind::String;
                // Text is asked for before the byte count, because the request may convert the
                // value and the count must measure the result.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(all, 2));
                e.stringValue.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(all, 2)));
                break;
            }
        }
        out.push_back(std::move(e));
    }
    // An error part way is logged, and the rows read up to then are still returned.
    if (rc != SQLITE_DONE) LogFailure("list", "*");
    sqlite3_finalize(all);
    return out;
}

bool KeyValueStore::HasKey(std::string_view key) const {
    std::lock_guard lock(_mutex);
    if (!_has) return false;
    StatementUse use{_has};
    if (BindKey(_has, key) != SQLITE_OK) {
        LogFailure("look up", key);
        return false;
    }
    const int rc = sqlite3_step(_has);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) LogFailure("look up", key);
    return rc == SQLITE_ROW;
}

bool KeyValueStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(_mutex);
    if (!_delete) {
        LogFailure("delete", key);
        return false;
    }
    StatementUse use{_delete};
    if (BindKey(_delete, key) != SQLITE_OK || sqlite3_step(_delete) != SQLITE_DONE) {
        LogFailure("delete", key);
        return false;
    }
    // key is the primary key, so the count is 1 when the row was there and 0 when it was not; 0 is
    // not logged as an error.
    return sqlite3_changes(_db) > 0;
}

bool KeyValueStore::DeleteAll() {
    std::lock_guard lock(_mutex);
    if (!_deleteAll) {
        LogFailure("delete", "*");
        return false;
    }
    StatementUse use{_deleteAll};
    if (sqlite3_step(_deleteAll) != SQLITE_DONE) {
        LogFailure("delete", "*");
        return false;
    }
    // Also true when the table was already empty.
    return true;
}

bool KeyValueStore::Save() {
    std::lock_guard lock(_mutex);
    if (!_db || !_persistent) return false;
    // A full checkpoint syncs the WAL, copies it into the database file and syncs that too.
    const int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    // Another connection still using the database can make this busy once the timeout has passed.
    // False then means only that the checkpoint did not finish; the sets themselves were committed
    // earlier.
    if (rc != SQLITE_OK) {
        Debug::LogError("store: saving " + Quoted(_path) + " to disk failed: " + ErrorText(_db, rc));
        return false;
    }
    return true;
}

}  // namespace engine
