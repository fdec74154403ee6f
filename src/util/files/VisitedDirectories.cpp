/*
 * Tells folders apart by the device and inode numbers that stat() gives, not by their paths, so a
 * link and its target count as one folder.
 */
#include "util/files/VisitedDirectories.h"

#include <QFile>

#include <sys/stat.h>

namespace {

bool identify(const QString &path, std::pair<quint64, quint64> &identity)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    identity = {static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino)};
    return true;
}

} // namespace

bool VisitedDirectories::enter(const QString &path)
{
    std::pair<quint64, quint64> identity;
    // Nothing is recorded without an identity: such a path gets true on each call, while
    // contains() says false.
    if (!identify(path, identity))
        return true;
    return m_seen.insert(identity).second;
}

bool VisitedDirectories::contains(const QString &path) const
{
    std::pair<quint64, quint64> identity;
    return identify(path, identity) && m_seen.count(identity) > 0;
}

void VisitedDirectories::clear()
{
    m_seen.clear();
}
