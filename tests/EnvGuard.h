#pragma once
// EnvGuard: changes one environment variable for a test and puts the old value (or its absence) back
// when it goes out of scope.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace finbite_test {

class EnvGuard {
public:
    explicit EnvGuard(const char* name) : _name(name) {
        if (const char* v = std::getenv(name)) _saved = v;
    }
    ~EnvGuard() {
        if (_saved)
            setenv(_name, _saved->c_str(), 1);
        else
            unsetenv(_name);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

    void Set(const std::string& value) const { setenv(_name, value.c_str(), 1); }
    void Set(const std::filesystem::path& value) const { Set(value.string()); }
    void Clear() const { unsetenv(_name); }

private:
    const char* _name;
    std::optional<std::string> _saved;
};

}  // namespace finbite_test
