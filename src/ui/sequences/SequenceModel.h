#pragma once

#include "model/sequences/Sequence.h"

#include <QAbstractTableModel>
#include <QSize>

#include <functional>

class QMimeData;

// One row per entry of a live sequence: number, thumbnail, name, in, out, duration, comment.
// Names, points and comments are edited through the sequence; entries come and go by drops,
// the clipboard and single-row removal.
class SequenceModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ColumnNumber, ColumnThumb, ColumnName, ColumnIn, ColumnOut, ColumnDuration, ColumnComment };
    // What Qorm::ModelItemDelegate reads for its status icons.
    static constexpr int StatusRole = Qt::UserRole + 12;

    explicit SequenceModel(QObject *parent = nullptr);
    ~SequenceModel() override;

    void setSequence(Qorm::SequencePtr sequence);
    Qorm::SequencePtr sequence() const;
    bool isReadOnly() const;
    // The size the views show a row's picture at: one the entry does not hold is fetched to fit
    // it (MediaMetaData::ThumbnailFetcher), not at its document's size, and not taken into the
    // entry. Invalid (the default): as the entry's own would be read. Shown larger than before,
    // the rows' pictures are asked for again.
    void setPictureSize(const QSize &size);
    QSize pictureSize() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(
        const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    bool insertRows(int row, int count, const QModelIndex &parent) override;
    bool removeRows(int row, int count, const QModelIndex &parent) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The rows as new entries: pasting them always adds. Null without a column-0 index.
    QMimeData *mimeDataForCopy(const QList<QModelIndex> &indexes) const;
    // Moves an entry of this sequence to just after the row, or adds one there (-1: at the end).
    void addSequenceEntry(Qorm::SequenceEntry entry, int row);

    // The keyboard modifiers of a drag or drop; the offscreen platform has none to give.
    static void setModifiersForTesting(std::function<Qt::KeyboardModifiers()> modifiers);

signals:
    void error(const QString &message);

public slots:
    void onEntryAdded(const Qorm::SequenceEntry &entry, int index);
    void onEntryRemoved(const Qorm::SequenceEntry &entry, int index);

private:
    class SequenceModelPrivate;
    SequenceModelPrivate *d;
};
