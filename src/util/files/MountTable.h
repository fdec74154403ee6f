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
    // The device numbers of the mounted file system ("major:minor", the third field); -1 when
    // the field is not of that form.
    int major = -1;
    int minor = -1;
    // The folder of the file system that is mounted here ("/" unless a bind mount).
    QString root;
};

// Reads the mount table in the format of /proc/self/mountinfo.
class MountTable
{
public:
    static QString defaultPath();
    // The entries in the table's order; empty (with a warning) when it cannot be read.
    static QList<MountEntry> read(const QString &path = defaultPath());
    // The entries of a table's text; the path only names it in warnings about malformed lines.
    static QList<MountEntry> parse(const QByteArray &table, const QString &path = QString());
    // Undoes the octal escapes ("\040" for a blank) the kernel writes into paths.
    static QByteArray unescape(const QByteArray &field);
};
