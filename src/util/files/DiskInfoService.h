#pragma once

#include "util/files/DiskInfo.h"

#include <QList>
#include <QStringList>

class QDir;

// Measures volumes and checks folders before media is written to them.
class DiskInfoService
{
public:
    // The volume holding the folder; not valid when it cannot be measured.
    static DiskInfo query(const QDir &dir);

    static bool verifyWritable(const QDir &dir);
    static bool verifyReadable(const QDir &dir);
    // Creates, writes and removes a probe file.
    static bool verifyTouchable(const QDir &dir);
    static bool verifyEmpty(const QDir &dir);
    // The volume root is readable and its "Avid MediaFiles/MXF" folder is writable.
    static bool verifyWritableAvidMXF(const QDir &root);

    // The mounted volumes whose file-system type is in fsTypes (all when it is empty).
    static QList<DiskInfo> mounted(const QStringList &fsTypes);
    // The same, from a mount table in the format of /proc/self/mountinfo.
    static QList<DiskInfo> mounted(const QStringList &fsTypes, const QString &mountTablePath);
};
