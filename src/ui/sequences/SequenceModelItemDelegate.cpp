/*
 * Gives the in and out point columns a TimecodeEdit and leaves the other cells to the base
 * delegate. createEditor wires the editor's change signal to emitCommitData, whose commitData
 * signal makes the view call setModelData while the editor stays open.
 */
#include "ui/sequences/SequenceModelItemDelegate.h"

#include "ui/sequences/SequenceModel.h"
#include "ui/time/TimecodeEdit.h"

SequenceModelItemDelegate::SequenceModelItemDelegate(QObject *parent)
    : Qorm::ModelItemDelegate(parent)
{
    setThumbnailColumn(SequenceModel::ColumnThumb);
}

QWidget *SequenceModelItemDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.isValid() && (index.column() == SequenceModel::ColumnIn || index.column() == SequenceModel::ColumnOut)) {
        auto *editor = new TimecodeEdit(parent);
        editor->setAccessibleName(index.column() == SequenceModel::ColumnIn ? tr("In point") : tr("Out point"));
        connect(editor, &TimecodeEdit::timecodeChanged, this, &SequenceModelItemDelegate::emitCommitData);
        return editor;
    }
    return Qorm::ModelItemDelegate::createEditor(parent, option, index);
}

void SequenceModelItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // The cast tells the two kinds of editor apart: one made by the base class fails it and goes
    // back to the base class, here and in setModelData.
    if (auto *timecode = qobject_cast<TimecodeEdit *>(editor)) {
        timecode->setTimecode(index.data(Qt::EditRole).value<Media::Timecode>());
        return;
    }
    Qorm::ModelItemDelegate::setEditorData(editor, index);
}

void SequenceModelItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *timecode = qobject_cast<TimecodeEdit *>(editor)) {
        model->setData(index, QVariant::fromValue(timecode->timecode()), Qt::EditRole);
        return;
    }
    Qorm::ModelItemDelegate::setModelData(editor, model, index);
}

void SequenceModelItemDelegate::emitCommitData()
{
    // sender() is set only while a signal is invoking this slot; a direct call finds null and
    // emits nothing.
    auto *editor = qobject_cast<QWidget *>(sender());
    if (editor)
        emit commitData(editor);
}
