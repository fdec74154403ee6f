#pragma once

#include "ui/shared/ModelItemDelegate.h"

// Draws the sequence table's thumbnails and edits its in and out points in a timecode editor,
// writing every change to the model at once.
class SequenceModelItemDelegate : public Qorm::ModelItemDelegate
{
    Q_OBJECT

public:
    explicit SequenceModelItemDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

public slots:
    void emitCommitData();
};
