#pragma once

#include "SettingsStore.h"

namespace zpeek {

// The settings store as a per-user INI file through QSettings: organisation and application are the
// given application name, so the file is $XDG_CONFIG_HOME/<app>/<app>.ini. A value that is not valid
// UTF-8 (a path on a foreign file system) is kept as bytes, so it reads back unchanged.
class QtSettingsStore : public SettingsStore {
public:
    std::string read(const std::string& app, const std::string& section, const std::string& key) override;
    void write(const std::string& app, const std::string& section, const std::string& key,
               const std::string& value) override;
    // Holds a lock file beside the settings file while fn runs, so that two running copies of the
    // program cannot interleave their changes. Gives up waiting after a few seconds and runs fn anyway.
    void exclusive(const std::string& app, const std::function<void()>& fn) override;
};

}  // namespace zpeek
