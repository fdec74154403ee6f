/*
 * Builds the input of the drag tests and the values they compare against. A ClipSpec goes through
 * makeClip into a clip, the test wraps clips in entries and puts them in ListModel::rows, and
 * entry() hands out copies by row. describe() turns entries into short strings, so that two lists
 * compare as text and a failure can be read. The payload functions each open a new QDataStream
 * with its default settings, and whether a count comes first differs between them, so their write
 * order is the format under test.
 */
#pragma once

// Clips made from records for the drag tests, a browser model over a fixed list of them, and the
// drag payloads written independently of the code under test.

#include "dragexport/FakeDragExport.h"

#include "model/assets/Clip.h"
#include "model/browser/MediaMetaDataModel.h"
#include "model/entries/AssetEntry.h"
#include "records/assets/ClipData.h"
#include "records/assets/FileLocationData.h"

#include <QByteArray>
#include <QDataStream>
#include <QImage>
#include <QStringList>

namespace DragTest {

// Constants at namespace scope have internal linkage, so several test sources can include this
// header without clashing.
const Media::FrameRate Rate25(Media::FrameRate::Rate25);
const Media::FrameRate Rate30(Media::FrameRate::Rate30);

// The second argument is seconds, not minutes: tc(10, 5) is 10:00:05:00.
inline Media::Timecode tc(int hours, int seconds, const Media::FrameRate &rate = Rate25)
{
    return Media::Timecode(hours, 0, seconds, 0, rate);
}

struct ClipSpec
{
    // The file ID and the online path derive from it: ID 7 gives file 1007 and clips/7.mov.
    int id = -1;
    int assetId = -1;
    QString name;
    Media::Timecode start;
    Media::Timecode end;
    // When false, the clip gets no online location at all.
    bool online = true;
    QString localPath;
    QImage thumbnail;
    int captureId = -1;
    // Registered clips are what Clip::getClip finds.
    bool registered = false;
};

inline Qorm::ClipPtr makeClip(const ClipSpec &spec)
{
    Qorm::ClipData record;
    record.setClipID(spec.id);
    record.assetData().setAssetID(spec.assetId);
    record.assetData().setThumbnail(spec.thumbnail);
    record.metaData().setClipName(spec.name);
    Qorm::FileData file;
    file.setFileID(spec.id + 1000);
    QList<Qorm::LocationData> locations;
    if (spec.online)
        locations << Qorm::LocationData(spec.id + 1000, 11, QStringLiteral("Unmounted"), QUuid(), QString(),
            QStringLiteral("clips/%1.mov").arg(spec.id), false, QDateTime(), QVariant());
    Qorm::FileLocationData location(file, locations, {}, {}, {});
    if (!spec.localPath.isEmpty())
        location.setLocalFile(QFileInfo(spec.localPath));
    Qorm::VideoEssenceData video;
    video.setFileLocationData(location);
    // The rate is taken from the start alone, so start and end should be given in the same rate.
    video.setFrameRate(spec.start.frameRate());
    video.setTimecodeStart(spec.start);
    video.setTimecodeEnd(spec.end);
    record.setVideoEssence({video});
    if (spec.captureId != -1)
        record.capture().setCaptureID(spec.captureId);
    // Stays after the last setter, so that any change marks the setters leave are cleared before
    // the clip is built.
    record.clearDirty();
    return Qorm::ClipPtr(new Qorm::Clip(record, spec.registered));
}

inline QImage picture(const QColor &colour)
{
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Expected payloads, written here with a stream of their own.
inline QByteArray ids(const QList<qint32> &values)
{
    // No count comes first: {1, 2} gives eight bytes, 00 00 00 01 00 00 00 02, as QDataStream is
    // big-endian by default. An empty list gives an empty array.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (qint32 value : values)
        stream << value;
    return bytes;
}

// Strings follow each other without a count. Each is a 4-byte length in bytes and then UTF-16, so
// "ab" takes 8 bytes; a null string is written differently from an empty one.
inline QByteArray texts(const QStringList &values)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const QString &value : values)
        stream << value;
    return bytes;
}

// Both levels carry a count: {{"a"}, {}} writes 2, 1, "a", 0, which is 4 + 4 + 6 + 4 = 18 bytes.
inline QByteArray pathLists(const QList<QStringList> &lists)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The cast fixes the count at four bytes, whatever type size() returns.
    stream << qint32(lists.size());
    for (const QStringList &list : lists) {
        stream << qint32(list.size());
        for (const QString &path : list)
            stream << path;
    }
    return bytes;
}

struct LogRecord
{
    // This and logEntryId have no default value, so a test has to set them.
    qint32 clipId;
    Media::Timecode start;
    Media::Timecode end;
    QString name;
    QString comment;
    qint32 logEntryId;
    QImage thumbnail;
    // Not part of the payload: logRecords() writes neither this nor the registered flag.
    int captureId = -1;
    // Registered clips are what Clip::getClip finds.
    bool registered = false;
};

inline QByteArray logRecords(const QList<LogRecord> &records)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(records.size());
    for (const LogRecord &record : records)
        stream << record.clipId << record.start << record.end << record.name << record.comment << record.logEntryId
               << record.thumbnail;
    return bytes;
}

// What an entry is, for comparing lists of entries.
inline QString describe(const AssetEntry &entry)
{
    // Tested before the single clip, so an entry with a clip list is described as a group whatever
    // else it holds. Clips 3 and 5 give group:3,5.
    if (!entry.clips.isEmpty()) {
        QStringList ids;
        for (const Qorm::ClipPtr &clip : entry.clips)
            ids << QString::number(clip->clipID());
        return QStringLiteral("group:") + ids.join(QLatin1Char(','));
    }
    if (entry.clip) {
        // Optional parts are added only when set: clip 3 with log entry 7, no in time and the
        // comment Goal gives clip:3 log:7 'Goal'.
        QString text = QStringLiteral("clip:%1").arg(entry.clip->clipID());
        if (entry.logEntryID != -1)
            text += QStringLiteral(" log:%1").arg(entry.logEntryID);
        // The in time alone decides; the out time is printed with it even when it is null.
        if (!entry.inTime.isNull())
            text += QStringLiteral(" %1-%2").arg(
                FakeDragExport::timecodeText(entry.inTime), FakeDragExport::timecodeText(entry.outTime));
        if (!entry.comment.isEmpty())
            text += QStringLiteral(" '%1'").arg(entry.comment);
        return text;
    }
    if (entry.sequence)
        return QStringLiteral("sequence:") + entry.sequence->name();
    if (entry.image)
        return QStringLiteral("image");
    if (entry.file)
        return QStringLiteral("file");
    return QStringLiteral("none");
}

inline QStringList describe(const QList<AssetEntry> &entries)
{
    QStringList list;
    for (const AssetEntry &entry : entries)
        list << describe(entry);
    return list;
}

// A browser model over a fixed list of entries, three columns wide.
class ListModel : public MediaMetaDataModel
{
public:
    // Changing this list sends no model signals, so fill it before a view or proxy reads the
    // model.
    QList<AssetEntry> rows;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        // hasIndex() checks against rowCount() and columnCount(), so a position outside them gives
        // an invalid index.
        return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
    }
    QModelIndex parent(const QModelIndex &) const override { return {}; }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // No rows under a valid parent keeps the list flat.
        return parent.isValid() ? 0 : rows.size();
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &, int) const override { return {}; }

    void setStore(AssetDataStore *) override { }
    AssetEntry entry(const QModelIndex &index) const override
    {
        // Only the row counts, so every column of a row gives the same entry; an unusable index
        // gives a default one.
        return index.isValid() && index.row() < rows.size() ? rows.at(index.row()) : AssetEntry();
    }
    // The accessors from here on give fixed blank answers; what a row holds can be learnt only
    // through entry().
    QString displayName(const QModelIndex &) const override { return {}; }
    qint64 fileSize(const QModelIndex &) const override { return 0; }
    QDateTime captured(const QModelIndex &) const override { return {}; }
    QDateTime modified(const QModelIndex &) const override { return {}; }
    QString videoCodec(const QModelIndex &) const override { return {}; }
    QString mediaSpace(const QModelIndex &) const override { return {}; }
    QString directory(const QModelIndex &) const override { return {}; }
    QString fileName(const QModelIndex &) const override { return {}; }
    int frameWidth(const QModelIndex &) const override { return 0; }
    int frameHeight(const QModelIndex &) const override { return 0; }
    Media::AspectRatio displayAspectRatio(const QModelIndex &) const override { return {}; }
    Media::Timecode timecodeStart(const QModelIndex &) const override { return {}; }
    Media::Timecode timecodeEnd(const QModelIndex &) const override { return {}; }
    Media::Timecode duration(const QModelIndex &) const override { return {}; }
    int status(const QModelIndex &) const override { return 0; }
    QString extension(const QModelIndex &) const override { return {}; }
    QString comments(const QModelIndex &) const override { return {}; }
    QString scene(const QModelIndex &) const override { return {}; }
    QString take(const QModelIndex &) const override { return {}; }
    QString tape(const QModelIndex &) const override { return {}; }
    QString project(const QModelIndex &) const override { return {}; }
    QStringList backups(const QModelIndex &) const override { return {}; }
};

} // namespace DragTest
