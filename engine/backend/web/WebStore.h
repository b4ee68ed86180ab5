#pragma once
// WebStore: the saved store's folder kept in the browser's persistent storage (IndexedDB, through
// emscripten's IDBFS), so a write survives a reload and a closed tab.
//
// Mount puts the folder in place and starts reading what the browser kept; the game may open the store
// only once Ready() (the page waits for it before the first scene). After that, Update (once a frame)
// notices any file of the folder that changed — every Prefs write changes the database or its log at
// once — and copies the folder back to the browser's storage, one copy at a time, another following if
// more changed meanwhile; Flush does it at once (the page going hidden or away), after a checkpoint of
// the store. The browser may refuse persistent storage (a private window): the game then runs on with
// what it has, and the log says why once.

#include <cstdint>
#include <string>

namespace engine {

class WebStore {
public:
    explicit WebStore(std::string folder);
    WebStore(const WebStore&) = delete;
    WebStore& operator=(const WebStore&) = delete;

    // Mounts the folder and starts loading it.
    void Mount();
    bool Ready() const;
    // Copies changes back to the browser's storage.
    void Update();
    void Flush();

    // Copies finished (tests read it to know a write has reached the storage).
    int syncs() const;
    const std::string& folder() const { return _folder; }

private:
    std::uint64_t Fingerprint() const;
    void Sync();

    std::string _folder;
    std::uint64_t _synced = 0;  // the fingerprint of what was last sent
};

}  // namespace engine
