/*
 * A macOS volume prefix is tried first and ends the search; otherwise the longest fitting mount
 * point is cut off, and a path that fits neither comes back unchanged.
 */
#include "records/mappings/FilePathSample.h"

#include "util/files/MountTable.h"

#include <QRegularExpression>

namespace Qorm {
namespace FilePathSample {

QString stripMountPoint(const QString &path, const QStringList &mountPoints)
{
    static const QRegularExpression volumes(QStringLiteral("^/Volumes/[^/]*/"));
    const QRegularExpressionMatch match = volumes.match(path);
    if (match.hasMatch())
        return path.mid(match.capturedLength());

    int longest = 0;
    for (QString mountPoint : mountPoints) {
        // Trailing slashes go first so that the length is that of the bare folder; "/" becomes
        // empty and is skipped.
        while (mountPoint.endsWith(QLatin1Char('/')))
            mountPoint.chop(1);
        if (mountPoint.isEmpty() || mountPoint.size() <= longest)
            continue;
        // Whole folders only: /mnt/media does not begin /mnt/media2/clip.mov.
        if (path.startsWith(mountPoint) && path.size() > mountPoint.size()
            && path.at(mountPoint.size()) == QLatin1Char('/'))
            longest = mountPoint.size();
    }
    // The extra one drops the separator: /mnt/media/a/clip.mov under /mnt/media is cut after 10 +
    // 1 characters and gives a/clip.mov.
    return path.mid(longest + (longest > 0 ? 1 : 0));
}

QString stripMountPoint(const QString &path)
{
    QStringList mountPoints;
    for (const MountEntry &entry : MountTable::read())
        mountPoints << entry.mountPoint;
    return stripMountPoint(path, mountPoints);
}

} // namespace FilePathSample
} // namespace Qorm
