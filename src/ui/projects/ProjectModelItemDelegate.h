#pragma once

// The project tree's delegate: the rating column as a picture with its value beside it, and
// the lock column as a padlock a click toggles; other columns as a styled delegate draws them.

#include <QRect>
#include <QSizeF>
#include <QStyledItemDelegate>

class QFont;
class QTextLayout;

class ProjectModelItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ProjectModelItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
};

QSizeF doTextLayout(QTextLayout &layout, int lineWidth);
// The painter is not used.
QRect textRectangle(QPainter *painter, const QRect &rect, const QFont &font, const QString &text);
