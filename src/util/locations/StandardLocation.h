#pragma once

#include <QString>

// The fixed folders of the system. Nothing here touches the file system: the functions only
// build paths, and whoever writes into a folder creates it first.
//
// On Linux the folders follow the XDG base directories: configuration under
// $XDG_CONFIG_HOME (~/.config), variable data under $XDG_DATA_HOME (~/.local/share) and
// logs under $XDG_STATE_HOME (~/.local/state).
namespace StandardLocation {

namespace Conf {
// The product's configuration folder, always ending with "/".
QString baseDirectoryPath(const QString &product);
// The base followed directly by the sub-path; no separator is added or removed.
QString directoryPath(const QString &product, QString subPath);
} // namespace Conf

namespace Var {
// The folder for the system's variable data, ending with "/".
QString baseDirectoryPath();
// The base followed directly by the sub-path.
QString directoryPath(QString subPath);
} // namespace Var

namespace Log {
// The log folder of the running application; the name is not used.
QString baseDirectoryPath(const QString &name);
} // namespace Log

} // namespace StandardLocation
