/*
 * Turns the text of the kernel's mount table into entries: read() loads the whole file and hands
 * it to parse(), which splits each line into fields and decodes the text ones with unescape(). A
 * malformed line is skipped and the rest is still parsed.
 */
#include "util/files/MountTable.h"
#include "LibraryLogging.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QList>

QString MountTable::defaultPath()
{
    return QStringLiteral("/proc/self/mountinfo");
}

QByteArray MountTable::unescape(const QByteArray &field)
{
    QByteArray result;
    result.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        // An escape is a backslash and three octal digits, all inside the field; anything else is
        // copied as it stands. The first digit stops at 3 so that the value fits a byte: "\040"
        // gives 0*64 + 4*8 + 0 = 32, and "\377" gives 255.
        if (c == '\\' && i + 3 < field.size() && field.at(i + 1) >= '0' && field.at(i + 1) <= '3'
            && field.at(i + 2) >= '0' && field.at(i + 2) <= '7' && field.at(i + 3) >= '0' && field.at(i + 3) <= '7') {
            result.append(static_cast<char>(
                ((field.at(i + 1) - '0') << 6) | ((field.at(i + 2) - '0') << 3) | (field.at(i + 3) - '0')));
            // Passes the three digits; the loop's own step passes the backslash.
            i += 3;
        } else {
            result.append(c);
        }
    }
    return result;
}

QList<MountEntry> MountTable::read(const QString &path)
{
    QList<MountEntry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcLibrary) << "MountTable: cannot read" << path << file.errorString();
        return entries;
    }
    // /proc files report no size: read until the end.
    return parse(file.readAll(), path);
}

QList<MountEntry> MountTable::parse(const QByteArray &table, const QString &path)
{
    QList<MountEntry> entries;
    const QList<QByteArray> lines = table.split('\n');
    for (const QByteArray &line : lines) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The number of optional fields varies, so the "-" is searched for from index 6, where it
        // stands when there are none. At least the type must follow it.
        const int separator = fields.indexOf("-", 6);
        if (separator < 6 || separator + 1 >= fields.size()) {
            if (!line.trimmed().isEmpty())
                qCWarning(lcLibrary) << "MountTable: malformed line in" << path << line;
            continue;
        }
        MountEntry entry;
        const QList<QByteArray> numbers = fields.at(2).split(':');
        bool majorOk = false;
        bool minorOk = false;
        if (numbers.size() == 2) {
            const int major = numbers.at(0).toInt(&majorOk);
            const int minor = numbers.at(1).toInt(&minorOk);
            if (majorOk && minorOk && major >= 0 && minor >= 0) {
                entry.major = major;
                entry.minor = minor;
            }
        }
        // Unescaping waits until the line is split: a decoded blank would break a path into two
        // fields.
        entry.root = QFile::decodeName(unescape(fields.at(3)));
        entry.mountPoint = QFile::decodeName(unescape(fields.at(4)));
        entry.fsType = QString::fromUtf8(unescape(fields.at(separator + 1)));
        entry.source
            = separator + 2 < fields.size() ? QFile::decodeName(unescape(fields.at(separator + 2))) : QString();
        entries.append(entry);
    }
    return entries;
}
