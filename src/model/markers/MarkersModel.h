#pragma once

#include "MarkerListEntry.h"

#include "model/sequences/Sequence.h"

#include <QAbstractTableModel>
#include <QList>
#include <QUrl>

struct CustomModelField;
class QMimeData;

namespace Qorm {
class OldCaptureMarker;
}

namespace Markers {

// The markers of the shown sequence as a table: number, time, colour, comment, then one
// column per custom field that the current template defines for markers. It keeps no rows of
// its own: every cell is read from the SequenceMarkers object it owns, which sends the edits
// to the metadata service on its own timer. Ids are the markers' internal ids.
class MarkersModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ColumnNumber = 0, ColumnTime = 1, ColumnColour = 2, ColumnComment = 3, FirstCustomColumn = 4 };

    explicit MarkersModel(QObject *parent = nullptr);
    // Sends the pending changes of the shown markers first.
    ~MarkersModel() override;

    void setReadOnly(bool readOnly);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(
        const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;

    // An empty entry (id -1) for an invalid index.
    Markers::MarkerListEntry entry(const QModelIndex &index) const;
    QList<Qorm::OldCaptureMarker> allEntries() const;
    // Invalid indexes when no marker matches.
    QModelIndex indexForEntry(int id, int column) const;
    QModelIndex indexForEntryByDatabaseID(int dbID, int column) const;
    // In the time column.
    QModelIndex indexForEntry(const Media::Timecode &time) const;

    // Returns the new marker's id, or -1 when refused.
    int addEntry(const Markers::MarkerListEntry &entry, int id);
    // True when a marker was deleted.
    bool removeEntry(int id);
    // Announce a marker that is already in (or about to leave) the list.
    void addEntryInternal(int id);
    void removeEntryInternal(int id);

    // The custom field of a custom column; an empty field for any other index.
    CustomModelField customData(const QModelIndex &index) const;

    // The shown sequence's markers are still being read: the rows come when they are in.
    bool isLoading() const;
    // The shown sequence's markers could not be read (the rows are those shown before), the
    // network's or the service's words, whether the service refused or answered with something
    // else; and the sequence's name.
    bool readFailed() const;
    QString readFailure() const;
    bool readRefused() const;
    bool readAnswered() const;
    QString sequenceName() const;

public slots:
    void setSequence(Qorm::SequencePtr sequence);

signals:
    void filesDropped(const QList<QUrl> &files);
    // A change made here and not yet saved met another user's change to the same marker; the
    // text tells the user which was kept.
    void markerConflict(const QString &message);
    void loadingChanged(bool loading);
    // What readFailed() and readFailure() say changed.
    void readFailureChanged();

private:
    class MarkersModelPrivate;
    MarkersModelPrivate *d;
};

} // namespace Markers
