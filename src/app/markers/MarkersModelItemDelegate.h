#pragma once

#include "ui/widgets/MarkerHandlePainter.h"

#include <QList>
#include <QModelIndexList>
#include <QPointer>
#include <QStyledItemDelegate>

class CustomUIWidget;

namespace Markers {

// Paints and edits the cells of the markers table: the colour as a tinted marker handle, a
// timecode field for the time (every change committed at once), the colour picker, a line edit
// for the comment and the custom-field editors. Edits of time, colour and comment become "Update
// Marker" commands on the application's undo stack: for each selected marker when the edited row
// is one of them (several in one "Update Markers" undo step), otherwise for the edited row alone.
// Custom values go straight to the model. GUI thread only.
class MarkersModelItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit MarkersModelItemDelegate(QObject *parent = nullptr);
    ~MarkersModelItemDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The custom-field editors made so far; entries whose editor is gone read as null.
    const QList<QPointer<CustomUIWidget>> &customEditors() const { return m_customEditors; }

private:
    class MarkersModelItemDelegatePrivate;

    // The rows selected in the markers panel's view (its indexes, column 0); none without a panel.
    virtual QModelIndexList selectedRows() const;

    MarkersModelItemDelegatePrivate *d;
    mutable QList<QPointer<CustomUIWidget>> m_customEditors;
    MarkerHandlePainter m_handlePainter;
};

// The first live custom-field editor whose widget is the editor; null when none.
CustomUIWidget *customWidgetForEditor(QWidget *editor, const QList<QPointer<CustomUIWidget>> &editors);

} // namespace Markers
