#pragma once

#include "interchange/assetio/AssetMetaData.h"
#include "media/core/AspectRatio.h"
#include "media/core/FrameFormat.h"
#include "media/core/FrameSize.h"
#include "media/core/Timecode.h"
#include "model/assets/Clip.h"
#include "model/assets/File.h"
#include "model/assets/Image.h"
#include "model/sequences/Sequence.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/LocationData.h"

#include <QColor>
#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUuid>

class QDebug;
class QObject;

// One row of a media browser: a live clip, sequence, image or file (or a group of clips), maybe
// standing for one log entry or capture marker of a clip, or for a sequence found in a project.
// Values that walk the asset's records are cached until the asset's revision changes (for a
// sequence, also that of its first clip, whose values its row shows). A copy
// shares the live assets but starts with an empty cache. Not thread-safe: the getters fill the
// cache.
class AssetEntry
{
public:
    AssetEntry();
    AssetEntry(QExplicitlySharedDataPointer<Qorm::Sequence> sequence, int projectID);
    explicit AssetEntry(QExplicitlySharedDataPointer<Qorm::Clip> clip);
    // A clip matched through a log entry and a capture marker; their data comes later.
    AssetEntry(QExplicitlySharedDataPointer<Qorm::Clip> clip, int logEntryID, int markerID);
    // A log entry of the clip; id -1 stands for a sequence entry over the clip.
    AssetEntry(QExplicitlySharedDataPointer<Qorm::Clip> clip, int logEntryID, const QString &name,
        const Media::Timecode &inTime, const Media::Timecode &outTime, const QString &comment,
        const QString &thumbnailID);
    // A capture marker of the clip.
    AssetEntry(QExplicitlySharedDataPointer<Qorm::Clip> clip, int markerID, const QString &name,
        const Media::Timecode &time, const QColor &color);
    explicit AssetEntry(QList<QExplicitlySharedDataPointer<Qorm::Clip>> clips);
    explicit AssetEntry(QExplicitlySharedDataPointer<Qorm::Image> image);
    explicit AssetEntry(QExplicitlySharedDataPointer<Qorm::File> file);

    // The copy leaves spannedSequence and thumbnailID empty and its cache uncomputed.
    AssetEntry(const AssetEntry &other);
    // Keeps this entry's spannedSequence and thumbnailID; clears its cache.
    AssetEntry &operator=(const AssetEntry &other);
    // The same live assets (identity) and the same log-entry, marker and project ids.
    bool operator==(const AssetEntry &other) const;
    bool operator!=(const AssetEntry &other) const { return !(*this == other); }

    QExplicitlySharedDataPointer<Qorm::Asset> asset() const;
    bool isValid() const;
    bool hasValidClip() const;
    bool hasValidSequence() const;
    bool hasValidImage() const;
    bool hasValidFile() const;
    bool hasValidLogEntry() const { return logEntryID > 0; }
    bool hasValidCaptureMarker() const { return markerID > 0; }
    bool isSubclip() const;
    bool isAvailableLocally() const;

    // Valid until the next call on this entry, or its end.
    const Qorm::FileLocationData &primaryFileLocationData() const;
    QList<Qorm::FileLocationData> allFileLocationData() const;
    QList<Qorm::LocationData> allFilesOnlineMediaSpaceLocations() const;
    QList<Qorm::LocationData> allFilesOfflineMediaSpaceLocations() const;
    QList<Qorm::LocationData> allFilesArchiveMediaSpaceLocations() const;
    AssetIO::AssetMetaData assetMetaData() const;

    QString getName() const;
    int status() const;
    qint64 fileSize() const;
    QDateTime captured() const;
    QDateTime modified() const;
    // The same in local time, converted once per asset revision: a conversion asks the C library
    // for the zone each time, too slow for a sort that reads the value at every comparison.
    QDateTime capturedLocal() const;
    QDateTime modifiedLocal() const;
    QString videoCodec() const;
    int frameWidth() const;
    int frameHeight() const;
    Media::FrameFormat frameFormat() const;
    Media::AspectRatio displayAspectRatio() const;
    Media::Timecode timecodeStart() const;
    Media::Timecode timecodeEnd() const;
    Media::Timecode duration() const;
    QString scene() const;
    QString take() const;
    QString tape() const;
    QString project() const;
    QString extension() const;
    QString fileType() const;
    QStringList mediaSpaces() const;
    QStringList directories() const;
    QStringList backups() const;

    // The picture: the entry's own thumbnail id (asked once), else the clip's, sequence's or
    // image's; fetched here when not yet known, which blocks: not for the GUI thread, which
    // uses the IfReady forms and a background fetch (beginThumbFetch).
    QPixmap getThumb();
    QPixmap getSmallThumb();

    // What a fetch of the picture needs, copied so that it runs on any thread.
    struct ThumbFetch
    {
        int generation = -1;
        QString thumbnailID;
        QExplicitlySharedDataPointer<Qorm::Clip> clip;
        QExplicitlySharedDataPointer<Qorm::Sequence> sequence;
        QExplicitlySharedDataPointer<Qorm::Image> image;
        // The size the view shows the picture at: it is read to fit that, and an asset's picture
        // read so is not taken into its record (Qorm::Asset::thumbnailWithin). Invalid: the
        // record's own, as it always was.
        QSize box;
        // Blocking. ownCame, when given, tells whether the picture is the one stored under the
        // entry's own id.
        QImage load(bool *ownCame = nullptr) const;
    };
    // Whether the picture is known (it may be none); until then the IfReady forms give null and
    // the file type's icon with the status marks.
    bool thumbReady() const;
    // Whether a fetch begun here has not ended yet.
    bool thumbFetching() const;
    // Whether the picture known serves a view that shows it within the box: read within one at
    // least as large one way (MediaMetaData::ThumbnailFetcher::serves), or none came, which is
    // not asked for again. An invalid box is the record's.
    bool thumbServes(const QSize &box) const;
    QPixmap thumbIfReady() const;
    QPixmap smallThumbIfReady();
    // Marks the fetch as running and gives what it needs, the picture to be read within the box.
    ThumbFetch beginThumbFetch(const QSize &box = QSize());
    // Takes the fetched picture unless the entry changed meanwhile (then the fetch may begin
    // again); true when the entry's rows should be shown again. The entry's own id is asked once,
    // unless its picture came (ownCame, from ThumbFetch::load): a larger one is read from it.
    bool endThumbFetch(const ThumbFetch &fetch, const QImage &image, bool ownCame = false);
    void invalidateThumbs();
    void setThumbnailOverride(const QString &thumbnailID);
    void setColor(const QColor &color);
    // Drops the cached values when the asset's revision changed.
    void checkAndInvalidate() const;
    void update() { }

    void connectValueChanged(QObject *receiver, const char *member) const;
    void disconnectValueChanged(QObject *receiver, const char *member) const;

    // Opens a media file or still picture with the desktop's application; any other kind of file
    // is revealed instead, so that no launcher or script is run. False when there is no local path.
    static bool open(const AssetEntry &entry);
    // Shows the file in the file manager (else opens its folder). False when there is no local path.
    static bool exploreTo(const AssetEntry &entry);

    QExplicitlySharedDataPointer<Qorm::Sequence> sequence;
    QExplicitlySharedDataPointer<Qorm::Clip> clip;
    QList<QExplicitlySharedDataPointer<Qorm::Clip>> clips;
    QExplicitlySharedDataPointer<Qorm::Image> image;
    QExplicitlySharedDataPointer<Qorm::File> file;
    QExplicitlySharedDataPointer<Qorm::Sequence> spannedSequence;
    int logEntryID = -1;
    int markerID = -1;
    int projectID = -1;
    Media::Timecode inTime;
    Media::Timecode outTime;
    QString comment;
    QColor color;
    QString name;
    Qorm::LocationData location;
    QUuid mediaSpaceUUID;
    bool invalidated = false;
    QString thumbnailID;
    QPixmap thumb;
    QPixmap smallThumb;

private:
    ThumbFetch thumbFetchNow() const;
    void takeThumb(const ThumbFetch &fetch, const QImage &image, bool ownCame);
    QPixmap smallThumbOf(const QPixmap &full) const;

    // Each change of what the picture comes from starts a new generation; a fetch's result is
    // taken only in the generation it began in.
    int m_thumbGeneration = 0;
    int m_thumbKnownGeneration = -1;
    int m_thumbFetchingGeneration = -1;
    // The box thumb was read within (ThumbFetch::box).
    QSize m_thumbBox;

    template<class T>
    struct Cached
    {
        bool computed = false;
        T value = T();
    };
    struct Cache
    {
        Cached<QString> displayName;
        Cached<QStringList> directories;
        Cached<QStringList> mediaSpaces;
        Cached<QStringList> backups;
        Cached<QString> extension;
        Cached<QString> scene;
        Cached<QString> take;
        Cached<QString> tape;
        Cached<QString> project;
        Cached<QString> videoCodec;
        Cached<Media::FrameSize> frameSize;
        Cached<Media::FrameFormat> frameFormat;
        Cached<QDateTime> captured;
        Cached<QDateTime> modified;
        Cached<QDateTime> capturedLocal;
        Cached<QDateTime> modifiedLocal;
        Cached<qint64> fileSize;
        Cached<int> status;
    };

    void copyFrom(const AssetEntry &other);
    Media::FrameSize computeFrameSize() const;
    QList<Qorm::FileLocationData> ownLocationRecords() const;
    static QString localPath(const AssetEntry &entry);

    mutable Cache m_cache;
    mutable int m_cachedRevision = 0;
    // A sequence's row: its first clip, whose values it shows, at that revision.
    mutable const Qorm::Clip *m_cachedFirstClip = nullptr;
    mutable int m_cachedFirstRevision = 0;
    mutable Qorm::FileLocationData m_primaryFileLocation;
};

QDebug &operator<<(QDebug &debug, const AssetEntry &entry);
QDebug &operator<<(QDebug &debug, const AssetEntry *entry);

// Signals of the browsers carry entries by value.
Q_DECLARE_METATYPE(AssetEntry)
