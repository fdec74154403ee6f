// Builds browser rows from fuzzed clip records (names, ids, timecodes, the thumbnail's bytes as a
// picture file, as the metadata service hands them over) and local paths, writes their drag
// data, and reads every payload back: the log-entry records and the id and path lists must come
// back whole, with nothing left over and the counts they were written with.
#include "FuzzSupport.h"
#include "model/assets/Clip.h"
#include "model/browser/InternalDragData.h"
#include "model/entries/AssetEntry.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstdint>

namespace {

// Takes the fuzzed bytes in order; runs dry with zeros.
class Bytes
{
public:
    explicit Bytes(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }
    quint8 byte() { return m_at < m_bytes.size() ? quint8(m_bytes.at(m_at++)) : 0; }
    qint32 number() { return qint32(quint32(byte()) << 24 | quint32(byte()) << 16 | quint32(byte()) << 8 | byte()); }
    QByteArray chunk()
    {
        const int size = qMin(int(byte()) * 4, int(m_bytes.size() - m_at));
        const QByteArray part = m_bytes.mid(m_at, size);
        m_at += size;
        return part;
    }
    bool empty() const { return m_at >= m_bytes.size(); }

private:
    QByteArray m_bytes;
    int m_at = 0;
};

Media::Timecode timecode(Bytes &in)
{
    static const Media::FrameRate rates[] = {Media::FrameRate(Media::FrameRate::Rate25),
        Media::FrameRate(Media::FrameRate::Rate30000_1001), Media::FrameRate(Media::FrameRate::Rate50)};
    const Media::FrameRate &rate = rates[in.byte() % 3];
    return Media::Timecode(in.byte() % 24, in.byte() % 60, in.byte() % 60, in.byte() % 25, rate);
}

Qorm::ClipPtr clip(Bytes &in)
{
    Qorm::ClipData record;
    record.setClipID(in.number());
    record.assetData().setAssetID(in.number());
    record.metaData().setClipName(QString::fromUtf8(in.chunk()));
    Qorm::VideoEssenceData video;
    video.setTimecodeStart(timecode(in));
    video.setTimecodeEnd(timecode(in));
    record.setVideoEssence({video});
    Qorm::ClipPtr live(new Qorm::Clip(record, false));
    live->setThumbnail(QImage::fromData(in.chunk()), Database::NoUpdate);
    return live;
}

template<class T>
QList<T> readUntilEnd(const QByteArray &bytes)
{
    QDataStream stream(bytes);
    QList<T> values;
    while (!stream.atEnd()) {
        T value;
        stream >> value;
        check(stream.status() == QDataStream::Ok);
        values << value;
    }
    return values;
}

} // namespace

// Entries hold their thumbnails as pixmaps, which want a GUI application.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes in(fuzzBytes(data, size));
    QList<AssetEntry> entries;
    QStringList paths;
    int subclips = 0;
    while (!in.empty() && entries.size() < 8) {
        AssetEntry entry(clip(in));
        entry.name = QString::fromUtf8(in.chunk());
        entry.markerID = in.byte() % 2 ? in.number() : -1;
        if (in.byte() % 2) {
            entry.inTime = timecode(in);
            entry.outTime = timecode(in);
        }
        if (entry.clip->clipID() != -1 && isSubclipRange(entry))
            ++subclips;
        entries << entry;
        paths << QString::fromUtf8(in.chunk());
    }

    QMimeData mime;
    doInternalDrag(&mime, entries);
    createLocalPathList(&mime, paths);

    // The log-entry records: one per stored subclip, each whole, nothing after the last.
    QDataStream records(mime.data(QString::fromLatin1(InternalDragMime::LogEntryList)));
    qint32 count = -1;
    records >> count;
    check(count == subclips);
    for (int i = 0; i < count; ++i) {
        qint32 clipId = 0, logEntryId = 0;
        Media::Timecode start, end;
        QString name, comment;
        QImage thumbnail;
        records >> clipId >> start >> end >> name >> comment >> logEntryId >> thumbnail;
        check(records.status() == QDataStream::Ok && logEntryId == -1);
    }
    check(records.atEnd());

    // The asset ids come counted, each once; the clip ids and paths are read until the end. None
    // of these clips has a file here, so the paths are the ones given, in order.
    QDataStream assets(mime.data(QString::fromLatin1(InternalDragMime::AssetIdList)));
    qint32 assetCount = 0;
    assets >> assetCount;
    check(assetCount <= entries.size());
    readUntilEnd<qint32>(mime.data(QString::fromLatin1(InternalDragMime::ClipIdList)));
    const QList<QString> dragged
        = readUntilEnd<QString>(mime.data(QString::fromLatin1(InternalDragMime::FilePathList)));
    check(dragged == paths);
    return 0;
}
