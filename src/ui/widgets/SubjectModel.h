#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

// One row of a subject table: a subject and its description. Empty when both texts are.
struct SubjectDescription
{
    QString subject;
    QString description;

    bool isEmpty() const { return subject.isEmpty() && description.isEmpty(); }
    bool operator==(const SubjectDescription &other) const
    {
        return subject == other.subject && description == other.description;
    }
    bool operator!=(const SubjectDescription &other) const { return !(*this == other); }
};

// Numbered rows of subjects and descriptions. While editable it keeps one empty row at the end,
// so there is always a row to type into; rows are reordered by dragging them within the table
// ("application/internal-index"), and renumbered after every move.
class SubjectModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SubjectModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // One empty row, whatever the count; out-of-range rows append.
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // One row, whatever the count.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    // Moves the first (smallest) dragged row to just after the row dropped on, or to the top for
    // a drop on no row.
    bool dropMimeData(
        const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;

    QList<SubjectDescription> rows() const { return m_rows; }
    void setRows(const QList<SubjectDescription> &rows);
    bool isEditable() const { return m_editable; }
    // Inside a model reset: on, an empty row is appended unless the last one is empty; off, the
    // trailing empty rows go.
    void setEditable(bool editable);
    // Views pick the new headers up at their next reset.
    void setColumnNames(const QStringList &names);
    // Moves the row to just after the row "to", or to the top for -1; false when either is out
    // of range.
    bool moveItem(int from, int to);

signals:
    // A row was inserted, removed or moved; the index (column 0) should become current.
    void itemMoved(const QModelIndex &newIndex);

private:
    void keepEmptyRow();

    QList<SubjectDescription> m_rows;
    bool m_editable = true;
    QStringList m_columnNames;
};
