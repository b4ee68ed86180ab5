/*
 * Watches the store's folder by hashing its files' metadata and asks the page to copy the folder
 * whenever that hash differs from the last one sent. Update and Flush do nothing until the mounted
 * folder is ready.
 */
#include "engine/backend/web/WebStore.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "engine/backend/web/WebJs.h"
#include "engine/store/Prefs.h"

namespace engine {

WebStore::WebStore(std::string folder) : _folder(std::move(folder)) {}

void WebStore::Mount() { finbite_store_mount(_folder.c_str()); }

bool WebStore::Ready() const { return finbite_store_ready() != 0; }

int WebStore::syncs() const { return finbite_store_syncs(); }

std::uint64_t WebStore::Fingerprint() const {
    // Sizes and change times of the folder's files: a write to the store changes one of them.
    std::uint64_t h = 1469598103934665603ull;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty listing instead of an
    // exception, and the hash keeps its start value.
    for (const auto& entry : std::filesystem::directory_iterator(_folder, ec)) {
        struct stat st {};
        if (stat(entry.path().c_str(), &st) != 0) continue;
        for (const std::uint64_t v : {static_cast<std::uint64_t>(st.st_size), static_cast<std::uint64_t>(st.st_mtim.tv_sec),
                                      static_cast<std::uint64_t>(st.st_mtim.tv_nsec), static_cast<std::uint64_t>(std::hash<std::string>{}(entry.path().string()))}) {
            h ^= v;
            h *= 1099511628211ull;
        }
    }
    return h;
}

void WebStore::Sync() { finbite_store_sync(); }

void WebStore::Update() {
    if (!Ready()) return;
    const std::uint64_t now = Fingerprint();
    if (now == _synced) return;
    _synced = now;
    Sync();
}

void WebStore::Flush() {
    if (!Ready()) return;
    if (Prefs::IsOpen()) Prefs::Save();
    // Taken after Save, so files changed by the save are already counted and the next Update
    // doesn't send them again.
    _synced = Fingerprint();
    Sync();
}

}  // namespace engine
