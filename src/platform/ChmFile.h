#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

struct chmFile;

namespace zpeek {

// A compiled HTML help file opened with chmlib: its objects by path and its default topic.
class ChmFile {
public:
    // Opens path; isOpen() tells whether it could be read as a help file.
    explicit ChmFile(const QString& path);
    ~ChmFile();
    ChmFile(const ChmFile&) = delete;
    ChmFile& operator=(const ChmFile&) = delete;

    bool isOpen() const { return m_chm != nullptr; }
    // The object's bytes ("/index.html"), or an empty array when the file has no such object.
    QByteArray object(const QString& path) const;
    // The path of the topic the file opens on, "/" + its name; the first HTML page when it names none.
    QString defaultTopic() const;

private:
    chmFile* m_chm = nullptr;
};

}  // namespace zpeek
