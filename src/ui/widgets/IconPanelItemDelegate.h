#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

// Paints an icon panel's cell: the picture over a rounded label box with the value's text, and
// toggles a value's check with a single click anywhere in the cell. A value without a picture
// shows the default person picture.
class IconPanelItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit IconPanelItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // As wide as the picture; as high as the picture and its label below it.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Over the label, below the picture.
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The label below each picture, in pixels.
    static const int LabelHeight = 20;

    // The picture scaled to fill the size (keeping its aspect ratio, cut at the right and
    // bottom), made once per picture and size and then kept in the pixmap cache.
    static QPixmap filling(const QPixmap &picture, const QSize &size);
    static QPixmap defaultPicture();
};
