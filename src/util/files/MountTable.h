#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One line of the kernel's mount table.
struct MountEntry
{
    QString mountPoint;
    QString fsType;
    QString source;
};

// Reads the mount table in the format of /proc/self/mountinfo.
class MountTable
{
public:
    static QString defaultPath();
    // The entries in the table's order; empty (with a warning) when it cannot be read.
    static QList<MountEntry> read(const QString &path = defaultPath());
    // Undoes the octal escapes ("\040" for a blank) the kernel writes into paths.
    static QByteArray unescape(const QByteArray &field);
};
