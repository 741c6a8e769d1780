#pragma once

#include <QString>
#include <memory>

class QSettings;

#include "SettingsStore.h"

namespace zpeek {

// The settings store as a per-user INI file through QSettings: <config home>/<app>/<app>.ini. A value
// that is not valid UTF-8 (a path on a foreign file system) is kept as bytes, so it reads back
// unchanged. A settings file (or lock file) that is neither absent nor a regular file is never opened:
// it reads as empty and is not written.
class QtSettingsStore : public SettingsStore {
public:
    std::string read(const std::string& app, const std::string& section, const std::string& key) override;
    void write(const std::string& app, const std::string& section, const std::string& key,
               const std::string& value) override;
    // Holds a lock file beside the settings file while fn runs, so that two running copies of the
    // program cannot interleave their changes; the file is read once before fn and written once after
    // it, however many values fn reads and writes. A lock left by a program that has ended is taken
    // over; one a running program holds for more than a few seconds makes it give up: false, and fn
    // has not run. Within fn, exclusive runs its fn at once.
    bool exclusive(const std::string& app, const std::function<void()>& fn) override;
    // A file named name in the settings file's folder; written whole into a temporary file that takes
    // its place only once complete. Only a regular file there is read or replaced.
    std::string readText(const std::string& app, const std::string& name) override;
    bool writeText(const std::string& app, const std::string& name, const std::string& text) override;

    // $XDG_CONFIG_HOME when it is an absolute path, otherwise ~/.config.
    static QString configHome();
    // The settings file of app.
    static QString fileName(const std::string& app);

    QtSettingsStore();
    ~QtSettingsStore() override;

private:
    // The settings file as exclusive read it, while its fn runs.
    std::unique_ptr<QSettings> m_held;
    QString m_heldFile;
    bool m_inside = false;  // an exclusive fn runs
};

}  // namespace zpeek
