#pragma once

#include <QStyledItemDelegate>

// Paints the capture view's tiles: the thumbnail with a soft drop shadow and a one-pixel frame, a
// small preview sign and the label below. The frame and label are lit when the tile is chosen:
// checked in ganged mode, selected in classic mode. In ganged mode a left click on the thumbnail,
// Space or Select toggles the tile's check mark; in classic mode events are the base's.
class CaptureViewItemDelegate : public QStyledItemDelegate
{
public:
    explicit CaptureViewItemDelegate(QObject *parent = nullptr);
    ~CaptureViewItemDelegate() override;

    // Nothing is repainted.
    void enableClassicMode(bool enable) { m_classicMode = enable; }
    bool classicMode() const { return m_classicMode; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The decoration size, 30 pixels higher with the decoration on top; (-1, -1) for an invalid
    // index.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where a tile of the option puts its thumbnail and its label.
    static void imageRects(const QStyleOptionViewItem &option, QRect &thumbnail, QRect &text);

    // Whether the event was used.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    bool toggle(QAbstractItemModel *model, const QModelIndex &index) const;
    void paintLabel(QPainter *painter, const QStyleOptionViewItem &option, const QRect &box) const;

    bool m_classicMode = false;
};
