#pragma once
// The files of the media_files fixture, for tests built with ZUREDI_MEDIA_FILES_DIR (and, to walk
// them apart from the parser, ZUREDI_KLV_WALKER).

#include "media/SparseMxf.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QtEndian>

namespace MxfMediaFiles {

inline QString path(const QString &name)
{
    return QStringLiteral(ZUREDI_MEDIA_FILES_DIR "/") + name;
}

// Empty when the file cannot be read.
inline QByteArray bytes(const QString &name)
{
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A JSON file of the fixture (what ffprobe or the KLV writer said of a file); empty when none.
inline QJsonObject json(const QString &name)
{
    return QJsonDocument::fromJson(bytes(name)).object();
}

#ifdef ZUREDI_KLV_WALKER
// The KLV writer's walker's account of a file, written apart from the parser.
inline QJsonObject walkerWalk(const QString &filePath)
{
    QProcess walker;
    walker.start(QStringLiteral(ZUREDI_KLV_WALKER), {QStringLiteral("walk"), filePath});
    if (!walker.waitForFinished(60000) || walker.exitCode() != 0)
        return QJsonObject();
    return QJsonDocument::fromJson(walker.readAllStandardOutput()).object();
}
#endif

// The offsets of the index entry arrays (tag 3F0A) of a file's index table segments, walked
// item by item and entry by entry apart from the parser.
inline QList<int> indexEntryArrays(const QByteArray &file)
{
    const QByteArray segmentKey = QByteArray::fromHex("060e2b34025301010d01020101100100");
    QList<int> found;
    for (int p = 0; p + 17 <= file.size();) {
        int q = p + 16;
        qint64 length = uchar(file.at(q++));
        if (length & 0x80) {
            const int count = int(length & 0x7F);
            length = 0;
            for (int i = 0; i < count; ++i)
                length = length << 8 | uchar(file.at(q++));
        }
        if (file.mid(p, 16) == segmentKey) {
            for (int e = q; e + 4 <= q + length;) {
                const int tag = uchar(file.at(e)) << 8 | uchar(file.at(e + 1));
                const int size = uchar(file.at(e + 2)) << 8 | uchar(file.at(e + 3));
                if (tag == 0x3F0A)
                    found << e + 4;
                e += 4 + size;
            }
        }
        p = int(q + length);
    }
    return found;
}

} // namespace MxfMediaFiles
