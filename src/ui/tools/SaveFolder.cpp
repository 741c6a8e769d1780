/*
 * Picks the folder a save dialog opens in and remembers the one last saved to. used() writes the
 * folder to the settings under the same keys that start() reads, so the choice lasts between runs.
 */
#include "SaveFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "SettingsStore.h"
#include "StartPath.h"
#include "ToolContext.h"
#include "zPeek.h"

namespace zpeek {

std::string SaveFolder::start() const {
    const std::string last = m_tools.store.read("ZPEEK", "Folders", "Save");
    // A remembered folder that has since been deleted is passed over, not cleared.
    if (!last.empty() && QFileInfo(QFile::decodeName(last.c_str())).isDir()) return last;
    const std::string& viewed = m_tools.viewer.path();
    if (viewed.empty()) return {};
    // Relative paths name files under the folder the program was started from.
    const QString path = QFile::decodeName(viewed.c_str());
    const QString absolute =
        QDir::isAbsolutePath(path) ? path : QFile::decodeName(startDirectory().c_str()) + "/" + path;
    return QFile::encodeName(QFileInfo(absolute).absolutePath()).toStdString();
}

// Takes the saved file's path, not a folder: "/data/out.csv" stores "/data".
void SaveFolder::used(const std::string& path) {
    const std::string folder =
        QFile::encodeName(QFileInfo(QFile::decodeName(path.c_str())).absolutePath()).toStdString();
    m_tools.store.exclusive("ZPEEK", [&] { m_tools.store.write("ZPEEK", "Folders", "Save", folder); });
}

}  // namespace zpeek
