/*
 * Reads single objects out of a help file through chmlib and works out which page it opens on. The
 * constructor opens the handle and the destructor closes it; when opening failed the handle is
 * null, and lookups give empty results. The default topic comes from the file's own system
 * records, or else from the first HTML page met while enumerating.
 */
#include "ChmFile.h"

#include <chm_lib.h>

#include <QFile>

namespace zpeek {
namespace {

// Objects larger than this are not help pages; refusing them keeps a damaged file from exhausting memory.
constexpr LONGUINT64 kMaxObject = 64 << 20;

int collectFirstPage(struct chmFile*, struct chmUnitInfo* ui, void* context) {
    const QString path = QString::fromUtf8(ui->path);
    if (path.endsWith(".html", Qt::CaseInsensitive) || path.endsWith(".htm", Qt::CaseInsensitive)) {
        *static_cast<QString*>(context) = path;
        // This value ends the enumeration, so the first page found is the one kept.
        return CHM_ENUMERATOR_SUCCESS;
    }
    return CHM_ENUMERATOR_CONTINUE;
}

}  // namespace

ChmFile::ChmFile(const QString& path) : m_chm(chm_open(QFile::encodeName(path).constData())) {}

ChmFile::~ChmFile() {
    if (m_chm) chm_close(m_chm);
}

QByteArray ChmFile::object(const QString& path) const {
    if (!m_chm) return {};
    chmUnitInfo ui{};
    if (chm_resolve_object(m_chm, path.toUtf8().constData(), &ui) != CHM_RESOLVE_SUCCESS) return {};
    if (ui.length == 0 || ui.length > kMaxObject) return {};
    QByteArray data(static_cast<qsizetype>(ui.length), Qt::Uninitialized);
    const LONGINT64 got = chm_retrieve_object(m_chm, &ui, reinterpret_cast<unsigned char*>(data.data()), 0,
                                              static_cast<LONGINT64>(ui.length));
    if (got <= 0) return {};
    // The library may deliver fewer bytes than the entry declares; the uninitialized tail must not
    // be returned.
    data.truncate(static_cast<qsizetype>(got));
    return data;
}

QString ChmFile::defaultTopic() const {
    // #SYSTEM holds records of (code, length, data) after a 4-byte version; code 2 names the default topic.
    const QByteArray system = object("/#SYSTEM");
    // With bytes 02 00 0B 00 at 4, code is 2 and len is 11: the data runs from 8 to 18 and the
    // next record starts at 19.
    for (qsizetype at = 4; at + 4 <= system.size();) {
        const auto code = static_cast<unsigned char>(system[at]) | static_cast<unsigned char>(system[at + 1])
                                                                       << 8;
        const auto len =
            static_cast<unsigned char>(system[at + 2]) | static_cast<unsigned char>(system[at + 3]) << 8;
        at += 4;
        if (at + len > system.size()) break;
        if (code == 2 && len > 0) {
            // Going through constData ends the text at its first NUL, so padding after the name is
            // left out.
            const QString topic = QString::fromUtf8(system.mid(at, len).constData());
            if (!topic.isEmpty()) return topic.startsWith('/') ? topic : "/" + topic;
        }
        at += len;
    }
    QString first;
    if (m_chm) chm_enumerate(m_chm, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, collectFirstPage, &first);
    return first;
}

}  // namespace zpeek
