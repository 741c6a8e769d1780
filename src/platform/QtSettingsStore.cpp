#include "QtSettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStringDecoder>

namespace zpeek {
namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QSettings* openSettings(const std::string& app) {
    auto* s = new QSettings(QSettings::IniFormat, QSettings::UserScope, qs(app), qs(app));
    s->sync();  // picks up what another process wrote since
    return s;
}

bool isUtf8(const std::string& s) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
    return !decoder.hasError();
}

constexpr int kLockWaitMs = 3000;

}  // namespace

std::string QtSettingsStore::read(const std::string& app, const std::string& section,
                                  const std::string& key) {
    std::unique_ptr<QSettings> s(openSettings(app));
    const QVariant v = s->value(qs(section) + "/" + qs(key));
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray().toStdString();
    if (v.canConvert<QString>()) return v.toString().toStdString();
    return {};
}

void QtSettingsStore::write(const std::string& app, const std::string& section, const std::string& key,
                            const std::string& value) {
    std::unique_ptr<QSettings> s(openSettings(app));
    const QString name = qs(section) + "/" + qs(key);
    if (isUtf8(value))
        s->setValue(name, qs(value));
    else
        s->setValue(name, QByteArray::fromStdString(value));
    s->sync();
}

void QtSettingsStore::exclusive(const std::string& app, const std::function<void()>& fn) {
    std::unique_ptr<QSettings> s(openSettings(app));
    const QString dir = QFileInfo(s->fileName()).absolutePath();
    QDir().mkpath(dir);
    QLockFile lock(dir + "/" + qs(app) + ".update.lock");
    lock.setStaleLockTime(10000);
    const bool locked = lock.tryLock(kLockWaitMs);
    fn();
    if (locked) lock.unlock();
}

}  // namespace zpeek
