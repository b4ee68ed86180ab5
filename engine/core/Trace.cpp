/*
 * Keeps bounded queues of JSON records, keyed by channel name, in one process-wide state that each
 * method reaches through S() and locks until it returns. Record creates a channel on first use,
 * while the readers treat an unknown name as an empty channel. Take and Peek return separate
 * vectors, so callers can work on the result without holding the lock.
 */
#include "engine/core/Trace.h"

#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace engine {

namespace {

struct Channel {
    std::deque<nlohmann::json> records;
    std::size_t dropped = 0;
};

struct State {
    std::mutex mutex;
    // The transparent comparator lets find() take a string_view without building a std::string for
    // each lookup.
    std::map<std::string, Channel, std::less<>> channels;
};

// Never destroyed: objects torn down at exit (a source stopping its sound, say) may still record.
State& S() {
    static State* s = new State;
    return *s;
}

}  // namespace

void Trace::Record(std::string_view channel, nlohmann::json entry) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.channels.find(channel);
    if (it == s.channels.end()) it = s.channels.emplace(std::string(channel), Channel{}).first;
    Channel& c = it->second;
    // Evicting before the push keeps the size at kCapacity: record 10001 pushes out the first and
    // dropped becomes 1.
    if (c.records.size() >= kCapacity) {
        c.records.pop_front();
        ++c.dropped;
    }
    c.records.push_back(std::move(entry));
}

std::vector<nlohmann::json> Trace::Take(std::string_view channel) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.channels.find(channel);
    if (it == s.channels.end()) return {};
    Channel& c = it->second;
    std::vector<nlohmann::json> out(std::make_move_iterator(c.records.begin()),
                                    std::make_move_iterator(c.records.end()));
    // The moved-from records still sit in the deque, so it has to be emptied explicitly.
    c.records.clear();
    c.dropped = 0;
    return out;
}

std::vector<nlohmann::json> Trace::Peek(std::string_view channel) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.channels.find(channel);
    if (it == s.channels.end()) return {};
    return {it->second.records.begin(), it->second.records.end()};
}

std::size_t Trace::Dropped(std::string_view channel) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.channels.find(channel);
    return it == s.channels.end() ? 0 : it->second.dropped;
}

void Trace::Clear() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.channels.clear();
}

}  // namespace engine
