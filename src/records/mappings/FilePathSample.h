#pragma once

#include <QString>
#include <QStringList>

namespace Qorm {

// The part of a sample path that a file-path mapping describes: the path below the volume
// it lies on, so that samples taken on different machines give the same levels.
namespace FilePathSample {

// Removes "/Volumes/<name>/" (samples made on macOS, case counts), else the longest of the
// mount points that begins the path as whole folders ("/" itself does not count).
QString stripMountPoint(const QString &path, const QStringList &mountPoints);
// The same with the mount points of this machine's mount table.
QString stripMountPoint(const QString &path);

} // namespace FilePathSample

} // namespace Qorm
