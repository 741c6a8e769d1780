#pragma once

#include <functional>
#include <string>

namespace zpeek {

// Per-user string values addressed by application, section and key; they survive the program.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored value, or the empty text when the key was never written or cannot be read.
    virtual std::string read(const std::string& app, const std::string& section, const std::string& key) = 0;
    virtual void write(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& value) = 0;
    // Runs fn so that no other process changes the application's values in between, and returns true;
    // returns false without running fn when that cannot be had now (another program holds them).
    virtual bool exclusive(const std::string& app, const std::function<void()>& fn) {
        (void)app, fn();
        return true;
    }
};

}  // namespace zpeek
