#pragma once
// Attribution: tells the game's makers where installs come from. The game initialises it once at start
// with its identifiers (settings). Every initialisation is recorded in the "attribution" trace as
// {"appToken", "environment"} and written to the debug log; the local service does nothing more, as
// there is no store to attribute a desktop install to.
//
// Current() is never null: the default is that local service. An implementation destroyed while current
// hands back to it.

#include <atomic>
#include <string>
#include <string_view>

namespace engine {

struct AttributionConfig {
    std::string appToken;
    std::string environment = "production";
};

class Attribution {
public:
    static constexpr std::string_view kTraceChannel = "attribution";

    Attribution() = default;
    virtual ~Attribution();
    Attribution(const Attribution&) = delete;
    Attribution& operator=(const Attribution&) = delete;

    static Attribution& Current();
    // Null puts the default back.
    static void SetCurrent(Attribution* attribution);

    void Initialize(const AttributionConfig& config);
    bool initialized() const { return _initialized; }

protected:
    virtual void Start(const AttributionConfig& config) = 0;

private:
    bool _initialized = false;
    static inline std::atomic<Attribution*> s_current = nullptr;
};

}  // namespace engine
