#pragma once
// Paths between Qt's strings and the core's. The core takes a path as the
// bytes the system's narrow file calls take: on Linux and macOS the name's
// own bytes, whatever their encoding (a name need not be UTF-8); on Windows
// the ANSI code page's, as argv and std::filesystem's narrow paths have
// them. Paths from the command line and the hand-off stay in that form from
// argv to open(); these two convert only where Qt gives or shows a path
// (file dialogs, drops, the desktop). A name that is not valid in the
// locale's encoding does not survive a trip through a QString.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>

namespace tovan {

inline std::string Native_Path(const QString& path) { return QFile::encodeName(path).toStdString(); }
inline QString Path_Text(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace tovan
