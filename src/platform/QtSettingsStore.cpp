#include "QtSettingsStore.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>
#include <QStringDecoder>
#include <cctype>
#include <cerrno>
#include <vector>

namespace zpeek {
namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// What lies at one of the program's own paths, the path itself looked at rather than where a link leads.
enum class Own { Nothing, File, Link, Other };

Own ownAt(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? Own::Nothing : Own::Other;
    if (S_ISREG(st.st_mode)) return Own::File;
    return S_ISLNK(st.st_mode) ? Own::Link : Own::Other;
}

// A settings path is read only where a regular file is. A link is not followed: it may lead to any file
// (the one on view, say), and anything else (a FIFO above all, whose open would block for ever) is left
// alone.
bool readable(const QString& path) {
    return ownAt(path) == Own::File;
}

// A settings path may be written where nothing is yet or a regular file is; a link there is removed
// first, so that the new file takes its place and whatever it led to stays as it was.
bool writable(const QString& path) {
    switch (ownAt(path)) {
        case Own::Nothing:
        case Own::File:
            return true;
        case Own::Link:
            return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
        case Own::Other:
            break;
    }
    return false;
}

std::unique_ptr<QSettings> openSettings(const QString& fileName) {
    auto s = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
    s->sync();  // picks up what another process wrote since
    return s;
}

bool isUtf8(const std::string& s) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
    return !decoder.hasError();
}

constexpr int kLockWaitMs = 3000;

// The user's home folder: HOME when it is an absolute path, else the password database's entry; empty
// when neither names one.
QString homeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home)) return home;
    std::vector<char> buf(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir) {
        const QString dir = QFile::decodeName(found->pw_dir);
        if (QDir::isAbsolutePath(dir)) return dir;
    }
    return {};
}

}  // namespace

QString QtSettingsStore::configHome() {
    // The XDG base directory rules: a relative value is invalid and is ignored.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
    const QString home = homeFolder();
    return home.isEmpty() ? QString() : home + "/.config";
}

QString QtSettingsStore::fileName(const std::string& app) {
    const QString home = configHome();
    return home.isEmpty() ? QString() : home + "/" + qs(app) + "/" + qs(app) + ".ini";
}

QtSettingsStore::QtSettingsStore() = default;
QtSettingsStore::~QtSettingsStore() = default;

std::string QtSettingsStore::read(const std::string& app, const std::string& section,
                                  const std::string& key) {
    const QString file = fileName(app);
    if (file.isEmpty() || !readable(file)) return {};
    std::unique_ptr<QSettings> fresh;
    QSettings* s = m_held && file == m_heldFile ? m_held.get() : (fresh = openSettings(file)).get();
    const QVariant v = s->value(qs(section) + "/" + qs(key));
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray().toStdString();
    if (v.canConvert<QString>()) return v.toString().toStdString();
    return {};
}

void QtSettingsStore::write(const std::string& app, const std::string& section, const std::string& key,
                            const std::string& value) {
    const QString file = fileName(app);
    const bool held = m_held && file == m_heldFile;
    if (file.isEmpty() || (!held && !writable(file))) return;
    std::unique_ptr<QSettings> fresh;
    QSettings* s = held ? m_held.get() : (fresh = openSettings(file)).get();
    const QString name = qs(section) + "/" + qs(key);
    if (isUtf8(value))
        s->setValue(name, qs(value));
    else
        s->setValue(name, QByteArray::fromStdString(value));
    // Values written under the lock go to the file together when it ends.
    if (!held) s->sync();
}

namespace {

// The path of a text beside app's settings file; empty without a settings folder or for a name that
// would leave the folder.
QString textPath(const std::string& app, const std::string& name) {
    const QString file = QtSettingsStore::fileName(app);
    if (file.isEmpty() || name.empty() || name.front() == '.') return {};
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return {};
    return QFileInfo(file).absolutePath() + "/" + qs(name);
}

}  // namespace

std::string QtSettingsStore::readText(const std::string& app, const std::string& name) {
    const QString path = textPath(app, name);
    if (path.isEmpty() || !readable(path)) return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

bool QtSettingsStore::writeText(const std::string& app, const std::string& name, const std::string& text) {
    const QString path = textPath(app, name);
    if (path.isEmpty() || !writable(path)) return false;
    if (text.empty()) return !QFile::exists(path) || QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(text.data(), static_cast<qint64>(text.size()));
    return f.commit();
}

bool QtSettingsStore::exclusive(const std::string& app, const std::function<void()>& fn) {
    const QString file = fileName(app);
    if (file.isEmpty() || m_inside) {
        fn();  // no settings are kept, so there is nothing to guard; or the lock is held already
        return true;
    }
    const QString dir = QFileInfo(file).absolutePath();
    QDir().mkpath(dir);
    const QString lockPath = dir + "/" + qs(app) + ".update.lock";
    if (!writable(lockPath)) {
        // QLockFile would read whatever is there to see whether the lock is stale.
        fn();
        return true;
    }
    QLockFile lock(lockPath);
    // Stale only when the program that holds it has ended: a live one is never overruled.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(kLockWaitMs)) return false;
    // A link in the file's place is not read: the first write replaces it.
    if (ownAt(file) != Own::Link && writable(file)) {
        m_held = openSettings(file);
        m_heldFile = file;
    }
    m_inside = true;
    struct Release {
        QtSettingsStore& store;
        ~Release() {
            if (store.m_held) store.m_held->sync();
            store.m_held.reset();
            store.m_inside = false;
        }
    } release{*this};
    fn();
    return true;
}

}  // namespace zpeek
