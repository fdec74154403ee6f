#pragma once

#include "app/markers/PredefinedMarkersSettings.h"

#include <QAbstractTableModel>
#include <QList>

#include <functional>

class ShortCut;
class ShortCutsSandbox;

// The rows of the predefined-markers page: number, colour, comment and key of each marker. Keeps
// each row's shortcut in the settings dialog's sandbox under the id of its position, so the
// shortcut editor sees the markers' keys while the dialog is open. Rows are reordered by dragging
// them within the table ("application/internal-index").
class PredefMarksModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NumberColumn = 0, ColourColumn = 1, CommentColumn = 2, ShortcutColumn = 3 };

    explicit PredefMarksModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Count rows with the default marker colour and nothing else, at the row limited to the table
    // (a negative row appends). Refused for a count below 1.
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // Refused unless the whole range lies inside the table.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    // Moves the first (smallest) dragged row to just below the row dropped on, or first for a
    // drop on no row.
    bool dropMimeData(
        const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;

    QList<PredefinedMarkerProperties> markerList() const { return m_markers; }
    // Replaces the rows as they are; their shortcut ids are kept.
    void setMarkerList(const QList<PredefinedMarkerProperties> &list);
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);
    ShortCutsSandbox *shortCuts() const { return m_sandbox; }
    void setShortCuts(ShortCutsSandbox *sandbox) { m_sandbox = sandbox; }

    // Moves the row to just below the row "to", or first for -1; false when either is out of range.
    bool moveEntry(int from, int to);
    // Takes every row's shortcut out of the sandbox (before renumbering).
    void removeShortCuts();
    // Gives every row the shortcut of its position, in the sandbox and in the row.
    void updateShortCuts();

signals:
    // A row was inserted or moved there (column 0).
    void itemMoved(const QModelIndex &newIndex);

private:
    void updateSandboxShortCut(int row, const std::function<void(ShortCut &)> &change);

    QList<PredefinedMarkerProperties> m_markers;
    bool m_editable = true;
    ShortCutsSandbox *m_sandbox = nullptr;
};
