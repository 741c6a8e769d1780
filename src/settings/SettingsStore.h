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
    // A long text kept whole under name (letters, digits, '-' and '.') beside the application's values,
    // read or written in one go, so that a change to it costs its own length rather than every value's:
    // a file of its own where the values are kept in a file. The empty text when there is none, or it
    // cannot be read; writing the empty text removes it. Returns whether the text was kept.
    virtual std::string readText(const std::string& app, const std::string& name) {
        return read(app, "Texts", name);
    }
    virtual bool writeText(const std::string& app, const std::string& name, const std::string& text) {
        write(app, "Texts", name, text);
        return true;
    }
    // Runs fn so that no other process changes the application's values in between, and returns true;
    // returns false without running fn when that cannot be had now (another program holds them).
    virtual bool exclusive(const std::string& app, const std::function<void()>& fn) {
        (void)app, fn();
        return true;
    }
};

}  // namespace zpeek
