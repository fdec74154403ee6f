#pragma once

#include "media/core/AspectRatio.h"

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QStyledItemDelegate>

// Paints the asset view's list items in its two list modes: the thumbnail with its status badges
// (through MediaMetaData::Thumbnail::paint), and the item's text laid out and elided the way item
// views do it, but in a rectangle of its own: below the picture in icon mode, beside it in list
// mode. Column 0 of the asset model only; other columns are the styled delegate's.
class AssetViewItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // What one thumbnail is painted with.
    struct ThumbnailArguments
    {
        QRect rect;
        Media::AspectRatio aspectRatio;
        QPixmap pixmap;
        QString extension;
        int flags = 0;
        QColor colour;
        bool handles = false;
        bool sequence = false;
        int lockStatus = 0;
    };

    // The picture and text areas of an item, before the 4-pixel margins.
    struct Areas
    {
        QRect picture;
        QRect text;
    };

    explicit AssetViewItemDelegate(QObject *parent = nullptr);
    ~AssetViewItemDelegate() override;

    void setAspectRatio(const Media::AspectRatio &ratio);
    Media::AspectRatio aspectRatio() const { return m_aspectRatio; }
    // The size a picture is shown at in an item of that decoration size: what the items'
    // pictures are read to fit.
    QSize pictureSize(const QSize &decoration) const;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static Areas areas(const QStyleOptionViewItem &option);
    // The text as painted into a rectangle of that size: each line elided by itself once the
    // laid-out text no longer fits.
    static QString fittedText(const QStyleOptionViewItem &option, const QString &text, QSize size);

protected:
    // The thumbnail painter; a test records its arguments here.
    virtual void paintThumbnail(QPainter *painter, const ThumbnailArguments &arguments) const;
    // Where the laid-out text goes (its top-left corner in the layout rectangle).
    virtual void textPainted(const QRect &layoutRect, const QString &text) const;

private:
    Media::AspectRatio m_aspectRatio;
};
