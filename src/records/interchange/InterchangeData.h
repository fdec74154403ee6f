#pragma once

#include "media/core/Timecode.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// What the metadata service is to put in an AAF file it makes for an editing application: the
// bodies of the interchange requests, and the file that comes back. Plain values that travel
// only as JSON; every timecode carries its own rate in its text (01:00:10:05:25/1). Reading
// sets every field, present key or not.
namespace Interchange {

// One media file by its ID, with local paths for the editing applications that need them.
struct FileIDAndPaths
{
    int fileID = -1;
    QString videoFilePath;
    QStringList audioFilePaths;

    // The path keys only when they hold something.
    QVariant toJSON() const;
    // An absent "file_id" reads as 0.
    bool fromJSON(const QVariant &value);
};

// A range of one file.
struct SubClipEntry
{
    FileIDAndPaths file;
    Media::Timecode start;
    Media::Timecode in;
    Media::Timecode out;

    QVariant toJSON() const;
    bool fromJSON(const QVariant &value);
};

struct MarkerEntry
{
    int frame = 0;
    QColor color;
    QString text;

    QVariant toJSON() const;
    // A colour name that names no colour gives an invalid colour.
    bool fromJSON(const QVariant &value);
};

// A named text attached to the clip.
struct CustomField
{
    QString name;
    QString value;

    QVariant toJSON() const;
    bool fromJSON(const QVariant &value);
};

// One angle's media and range in a multicam sequence.
struct MulticamSequenceEntry
{
    QList<FileIDAndPaths> files;
    int angle = 0;
    Media::Timecode start;
    Media::Timecode in;
    Media::Timecode out;

    QVariant toJSON() const;
    bool fromJSON(const QVariant &value);
};

// What an interchange request gives back: the file's bytes under a generated name, or an error.
struct FileData
{
    QString fileName;
    QByteArray data;
    QString error;

    static FileData Error(const QString &message);
};

} // namespace Interchange
