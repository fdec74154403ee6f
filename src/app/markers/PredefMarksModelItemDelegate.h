#pragma once

#include <QStyledItemDelegate>

class ModalCalls;

// Paints the colour column of the predefined-markers table as a tinted marker handle and edits
// colour and key; a key that is reserved or already another command's is refused with a warning.
class PredefMarksModelItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit PredefMarksModelItemDelegate(QObject *parent = nullptr);

    // The warnings go through these calls; null for real message boxes.
    void setModalCalls(ModalCalls *calls) { m_calls = calls; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    ModalCalls *m_calls = nullptr;
};
