#pragma once

#include "ui/restorejobs/KebJob.h"

#include <QAbstractTableModel>
#include <QSize>

#include <functional>

// One restore job as a table: a row per entry, read from the job on demand; edits of an entry's
// name, start, end and backup go through the job. Rows drag out as files for editing
// applications (or, with the Option key, as one HTML page) through the drag-export seam; clips,
// images, files, log entries and sequence entries dropped in are added to the job.
class KebJobModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    class KebJobModelPrivate;

    enum Column {
        StatusColumn = 0,
        ProgressColumn = 1,
        ThumbColumn = 2,
        NameColumn = 3,
        StartColumn = 4,
        EndColumn = 5,
        BackupColumn = 6,
        SpaceColumn = 7,
        ColumnCount = 8,
    };
    enum Role {
        BackupIdsRole = Qt::UserRole + 1,
        BackupTextsRole = Qt::UserRole + 2,
        StatusFlagsRole = Qt::UserRole + 12,
        ExtensionRole = Qt::UserRole + 15,
    };

    explicit KebJobModel(QObject *parent = nullptr);
    ~KebJobModel() override;

    void setKebJob(Keb::KebJobPtr job);
    Keb::KebJobPtr kebJob() const;
    bool isReadOnly() const;
    // The size the views show a row's picture at: one the asset does not hold is fetched to fit
    // it (MediaMetaData::ThumbnailFetcher), not at its document's size, and not taken into the
    // asset. Invalid (the default): as the asset's own would be read. Shown larger than before,
    // the rows' pictures are asked for again.
    void setPictureSize(const QSize &size);
    QSize pictureSize() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // True when the job took the value (it refuses a start or end outside the clip or out of
    // order).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // One row at a time.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(
        const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;

    // Puts the entry after the row (appends for -1), or moves the job's own entry of that id
    // there; with the Command key held a copy is added instead.
    void addSequenceEntry(Keb::KebJobEntry entry, int row);

    // The keyboard modifiers a drag or drop sees; the application's unless a test sets its own
    // (an empty function restores them).
    static void setModifiersSource(const std::function<Qt::KeyboardModifiers()> &source);
    // "%1 - %2": disk or tape (or the tapes' names), and when the backup was made.
    static QString backupText(const Qorm::BackupLocationData &backup);

signals:
    void error(const QString &message);

public slots:
    void onEntryAdded(const Keb::KebJobEntry &entry, int position);
    void onEntryRemoved(const Keb::KebJobEntry &entry, int position);

private:
    KebJobModelPrivate *d;
};
