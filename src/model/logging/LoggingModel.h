#pragma once

#include "LogListEntry.h"
#include "media/core/TimecodePeriod.h"

#include "model/customui/CustomUI.h"
#include "model/sequences/Sequence.h"
#include "records/logentries/LogEntryData.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QUrl>

#include <memory>

class QMimeData;
class PreviewInterface;

namespace Qorm {
class SequenceEntry;
}

namespace Logging {

class LoggingModelPrivate;
class LogDataProviderInterface;
class LogDefaultValueProviderInterface;

// Custom columns are values beyond ColumnFirstCustom: the fixed type makes every int a Column.
enum Column : int {
    ColumnNumber = 0,
    ColumnDatabaseID = 1,
    ColumnThumb = 2,
    ColumnColor = 3,
    ColumnName = 4,
    ColumnIn = 5,
    ColumnOut = 6,
    ColumnMark = 7,
    ColumnComment = 8,
    ColumnRating = 9,
    ColumnUser = 10,
    ColumnEvent = 11,
    ColumnFirstCustom = 12
};

enum Role { LocalIDRole = 257, SortRole = 258, RatingColorRole = 259, RatingRole = 260, RowStatusRole = 268 };

class LoggingModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit LoggingModel(QObject *parent = nullptr);
    ~LoggingModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Drags of rows and drops of ranges, entries and files.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(
        const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;

    int addEntry(const Logging::LogListEntry &entry, int id);
    bool removeEntry(int id);
    Logging::LogListEntry *entry(const QModelIndex &index) const;
    Logging::LogListEntry *entry(int id) const;
    QList<Qorm::LogEntryData> allEntries(int captureID) const;
    QModelIndex indexForEntry(int id, int column) const;
    QModelIndex indexForEntryByDatabaseID(int databaseID, int column) const;
    QModelIndex indexForEntry(const Media::Timecode &in, const Media::Timecode &out) const;
    CustomModelField customData(const QModelIndex &index) const;
    // Whether the time may become the in, mark or out point (the index's column) of the index's
    // entry: it lies within the times the entry's capture covers (given in the period when it
    // does not), an in point comes before the out point and an out point after the in point.
    enum class PointFit { Fits, OutsideCapture, NotBeforeOut, NotAfterIn };
    PointFit pointFit(
        const QModelIndex &index, const Media::Timecode &point, Media::TimecodePeriod *period = nullptr) const;
    // Repaints the first columns of the entry's row (thumbnail, colour), where the highlight of
    // the entry shows; -1 and unknown ids are ignored.
    void updateDataForEntry(int id);
    int customColumn(const QString &key) const;
    void refreshThumbnails();
    void updateCaptureFiles();
    void setReadOnly(bool readOnly);
    void setDragReorder(bool dragReorder);
    void setLogDefaultValueInterface(Logging::LogDefaultValueProviderInterface *provider);
    // Shared: a flush or a read out on the model's worker keeps the provider until it ends, also
    // after the model let go of it (another provider, or the model's close).
    void setLogDataProviderInterface(std::shared_ptr<Logging::LogDataProviderInterface> provider);
    void setLoggingEntryTimeout(int milliseconds);
    // The size the views show a row's picture at: a picture the entry does not hold is fetched
    // to fit it (MediaMetaData::ThumbnailFetcher), not at its document's size, and kept apart
    // from the entry's own. Invalid (the default): as the entry's own would be read. Shown larger
    // than before, the rows' pictures are asked for again.
    void setPictureSize(const QSize &size);
    QSize pictureSize() const;

    // What is not stored on the metadata service yet, and why, for the window to say.
    struct Unsent
    {
        enum Reason {
            None,
            // On its way, as every change is for a moment.
            Sending,
            // A request has been out longer than the service usually takes.
            Slow,
            // The last flush could not reach the service.
            Unreachable,
            // The service answered and refused a request.
            Refused,
            // The service answered a read with something other than what was asked (a sign-in
            // page, an error object, a list cut short).
            OtherAnswer
        };
        // New or changed entries, and deletions, not stored yet.
        int count = 0;
        // The deletions among them.
        int deletions = 0;
        Reason reason = None;
        // The network's or the service's word on the last failure.
        QString detail;
        // Why they cannot be kept on this computer meanwhile; empty while they are.
        QString notKept;
        // While they cannot all be kept (notKept): how many are on this computer as they are, and
        // how many only as they were before their latest change; the others (the deletions among
        // them) have nothing there.
        int keptWhole = 0;
        int keptEarlier = 0;
        // A journal keeps them on this computer until they are stored.
        bool kept = false;
        // Files of unsent entries earlier runs left that could not be read, set aside in that folder.
        int setAside = 0;
        QString setAsideFolder;
        // Something holds them up, or they could be lost: the window says so.
        bool worthTelling() const { return count > 0 && (reason > Sending || !notKept.isEmpty()); }
    };
    Unsent unsent() const;

    // The shown sequences whose entries could not be read from the metadata service, and why:
    // they are read again with each flush until the service gives them.
    struct Unread
    {
        // The names of the clips, captures or sequences, in the order they are shown.
        QStringList names;
        // Unreachable, Refused or OtherAnswer; None while everything shown was read.
        Unsent::Reason reason = Unsent::None;
        // The network's or the service's word on the last failure.
        QString detail;
        bool worthTelling() const { return !names.isEmpty(); }
    };
    Unread unread() const;
    // The names of the shown sequences whose entries are being read, in the order they are shown;
    // empty once the read has come or while nothing waits on a service.
    QStringList loadingNames() const;
    // Whether the model shows exactly these sequences and their read has come back (also one
    // that failed: unread() tells of it). Until then the entries shown are not all they hold.
    bool hasRead(const QList<Qorm::SequencePtr> &sequences) const;

    // The state behind the table, for the code that shares it (drops, flush) and for tests.
    LoggingModelPrivate *impl() const { return m_impl; }

public slots:
    void setSequences(const QList<Qorm::SequencePtr> &sequences);
    // The preview that a dropped range without a picture takes its picture from; not owned.
    void setPreviewInterface(PreviewInterface *preview);

signals:
    void entryAdded(Logging::LogListEntry *entry);
    void entryFetched(Logging::LogListEntry *entry);
    void selectEntryUI(Logging::LogListEntry *entry);
    void loadEntry();
    void filesDropped(const QList<QUrl> &urls);
    void remoteLogEntryChangeStart();
    void remoteLogEntryChangeEnd();
    // The entries of the sequences just set are being read (true) or have come (false).
    void loadingChanged(bool loading);
    // What unsent() says changed.
    void unsentChanged();
    // What unread() says changed.
    void unreadChanged();

private:
    // Repaints the pictures of the rows that show it.
    void showFetchedThumbnail(const QString &thumbnailID);

    // The flush and the remote paths announce the rows they add and remove.
    friend class LoggingModelPrivate;
    LoggingModelPrivate *m_impl;
};

// Writes one Final Cut Pro project file for the entries and appends its URL.
void dragFCPEntries(QList<QUrl> *urls, const QList<Qorm::SequenceEntry> &entries);

} // namespace Logging
