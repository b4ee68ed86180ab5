#include "engine/store/Prefs.h"

#include <mutex>

#include "engine/store/DataFolder.h"

namespace engine {

namespace {

struct Shared {
    std::mutex mutex;  // guards opening and closing; the store locks its own calls
    KeyValueStore store;
    bool open = false;
};

// Never destroyed, so a call from another object's destructor at exit is still safe. Whatever was set
// is already in the database's WAL file, so nothing is lost when the process ends without Close().
Shared& S() {
    static Shared* s = new Shared;
    return *s;
}

KeyValueStore& Store() {
    Shared& s = S();
    std::lock_guard lock(s.mutex);
    if (!s.open) {
        DataFolder::Ensure();
        s.store.Open(Prefs::DefaultPath());
        s.open = true;  // a failed open leaves the in-memory store in place: no retry on every call
    }
    return s.store;
}

}  // namespace

int Prefs::GetInt(std::string_view key, int def) {
    return Store().GetInt(key, def);
}
float Prefs::GetFloat(std::string_view key, float def) {
    return Store().GetFloat(key, def);
}
std::string Prefs::GetString(std::string_view key, std::string_view def) {
    return Store().GetString(key, def);
}

bool Prefs::SetInt(std::string_view key, int value) {
    return Store().SetInt(key, value);
}
bool Prefs::SetFloat(std::string_view key, float value) {
    return Store().SetFloat(key, value);
}
bool Prefs::SetString(std::string_view key, std::string_view value) {
    return Store().SetString(key, value);
}

bool Prefs::HasKey(std::string_view key) {
    return Store().HasKey(key);
}
std::vector<KeyValueStore::Entry> Prefs::Entries() {
    return Store().Entries();
}
bool Prefs::DeleteKey(std::string_view key) {
    return Store().DeleteKey(key);
}
bool Prefs::DeleteAll() {
    return Store().DeleteAll();
}
bool Prefs::Save() {
    return Store().Save();
}

KeyValueStore::OpenResult Prefs::Open(const std::filesystem::path& path) {
    Shared& s = S();
    std::lock_guard lock(s.mutex);
    s.open = true;
    return s.store.Open(path);
}

void Prefs::Close() {
    Shared& s = S();
    std::lock_guard lock(s.mutex);
    s.store.Close();
    s.open = false;
}

bool Prefs::IsOpen() {
    Shared& s = S();
    std::lock_guard lock(s.mutex);
    return s.open;
}

std::filesystem::path Prefs::DefaultPath() {
    return DataFolder::Path() / "prefs.db";
}

}  // namespace engine
