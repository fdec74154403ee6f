/*
 * Paints column 0 of an item view as a thumbnail with an optional caption, and leaves the other
 * columns to the base delegate. The size hint, the split into picture and text areas and the
 * painting rest on the same decoration size and paddings, so a change to one must be made in the
 * others. While painting, the model's roles are gathered into one argument set for the thumbnail,
 * then the caption is laid out, shortened if it doesn't fit, and drawn. The aspect ratio is the
 * state kept between calls.
 */
#include "ui/assetbrowsers/AssetViewItemDelegate.h"

#include "model/assets/Thumbnail.h"
#include "model/browser/MediaMetaDataModel.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace {

// QTextLayout starts a new line at this character but not at a plain newline; the base delegate's
// display text already has newlines turned into it.
const QChar lineSeparator(0x2028);

bool usable(const QModelIndex &index)
{
    return index.isValid() && index.row() >= 0 && index.column() >= 0 && index.model();
}

// A missing or unconvertible value gives 0, so an item without a status is painted with no flag
// set.
int intOf(const QVariant &value)
{
    if (value.type() == QVariant::Int)
        return value.toInt();
    bool ok = false;
    const int converted = value.toInt(&ok);
    return ok ? converted : 0;
}

QColor colourOf(const QVariant &value)
{
    if (value.canConvert<QColor>())
        return value.value<QColor>();
    return QColor();
}

// Lays the text out in lines of the given width, one under the other; the widest natural line
// and the total height.
QSizeF layoutTextLines(QTextLayout &layout, qreal width)
{
    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width comes first: it lays the line out, and only then is its height known for
        // placing the next one.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = qMax(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return QSizeF(widest, height);
}

QTextOption textOptionOf(const QStyleOptionViewItem &option)
{
    QTextOption textOption;
    // ManualWrap breaks only at line separators, so a line can come out wider than the width it
    // was given; callers must compare the natural width as well as the height.
    textOption.setWrapMode(
        option.features & QStyleOptionViewItem::WrapText ? QTextOption::WordWrap : QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    return textOption;
}

} // namespace

AssetViewItemDelegate::AssetViewItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

AssetViewItemDelegate::~AssetViewItemDelegate() = default;

void AssetViewItemDelegate::setAspectRatio(const Media::AspectRatio &ratio)
{
    m_aspectRatio = ratio;
}

QSize AssetViewItemDelegate::pictureSize(const QSize &decoration) const
{
    // Painted 4 pixels inside the decoration, beside the status column (every item has a status
    // of 0 or more). Too small for any picture: the smallest, not the document's size.
    return MediaMetaData::Thumbnail::pictureArea(decoration - QSize(8, 8), m_aspectRatio, 0).expandedTo(QSize(1, 1));
}

QSize AssetViewItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!usable(index))
        return QSize(-1, -1);
    if (index.column() != 0)
        return QStyledItemDelegate::sizeHint(option, index);
    const QSize decoration = option.decorationSize;
    // With a font height of 16, a 160x90 decoration gives 160x118: the 12 extra pixels are the
    // caption's padding, and areas() reserves the same height.
    if (option.decorationPosition == QStyleOptionViewItem::Top)
        return QSize(decoration.width(), decoration.height() + option.fontMetrics.height() + 12);
    return decoration;
}

AssetViewItemDelegate::Areas AssetViewItemDelegate::areas(const QStyleOptionViewItem &option)
{
    const QRect rect = option.rect;
    const int dw = option.decorationSize.width();
    const int dh = option.decorationSize.height();
    Areas result;
    // QRect's corner points are inclusive, hence the -1: left 10 and width 160 end at 169.
    result.picture = QRect(QPoint(rect.left(), rect.top()), QPoint(rect.left() + dw - 1, rect.top() + dh - 1));
    if (option.decorationPosition == QStyleOptionViewItem::Left) {
        result.text = QRect(QPoint(rect.left() + dw, rect.top()), rect.bottomRight());
    } else {
        const int fh = option.fontMetrics.height();
        result.text
            = QRect(QPoint(rect.left(), rect.top() + dh), QPoint(rect.left() + dw - 1, rect.top() + dh + fh + 11));
    }
    return result;
}

QString AssetViewItemDelegate::fittedText(const QStyleOptionViewItem &option, const QString &text, QSize size)
{
    QTextLayout layout(text, option.font);
    layout.setTextOption(textOptionOf(option));
    const QSizeF laidOut = layoutTextLines(layout, size.width());
    if (laidOut.width() <= size.width() && laidOut.height() <= size.height())
        return text;
    // Each line is shortened by itself, so a long first line doesn't swallow the ones after it,
    // and the number of separated lines stays the same.
    QStringList lines = text.split(lineSeparator);
    for (QString &line : lines)
        line = option.fontMetrics.elidedText(line, option.textElideMode, size.width());
    return lines.join(lineSeparator);
}

void AssetViewItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!usable(index))
        return;
    if (index.column() != 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem prepared(option);
    if (option.version >= 4) {
        initStyleOption(&prepared, index);
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &prepared, painter, option.widget);
    }
    painter->save();
    // Taken from the option as passed in, not from the prepared copy: initStyleOption can replace
    // the decoration size with the pixmap's own, which would shift both areas away from the size
    // hint.
    const Areas area = areas(option);

    ThumbnailArguments arguments;
    arguments.rect = area.picture.adjusted(4, 4, -4, -4);
    arguments.aspectRatio = m_aspectRatio;
    arguments.pixmap = index.data(Qt::DecorationRole).value<QPixmap>();
    arguments.flags = intOf(index.data(StatusRole));
    arguments.colour = colourOf(index.data(ColourRole));
    // Either source is enough: a status of 0x41 has bit 0x40 set and turns the handles on even
    // when the log entry role is false.
    arguments.handles = index.data(LogEntryRole).toBool() || (arguments.flags & 0x40);
    arguments.extension = index.data(ExtensionRole).toString();
    arguments.sequence = index.data(HasSequenceRole).toBool();
    arguments.lockStatus = index.data(SequenceLockStatusRole).toInt();
    paintThumbnail(painter, arguments);

    if (!prepared.text.isEmpty()) {
        QPalette::ColorGroup group = QPalette::Active;
        if (!(prepared.state & QStyle::State_Enabled))
            group = QPalette::Disabled;
        else if (!(prepared.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(QPen(prepared.palette.brush(group, QPalette::HighlightedText), 0));
        const QRect textRect = area.text.adjusted(4, 4, -4, -4);
        QTextLayout layout(prepared.text, prepared.font);
        layout.setTextOption(textOptionOf(prepared));
        QSizeF laidOut = layoutTextLines(layout, textRect.width());
        QString shown = prepared.text;
        if (laidOut.width() > textRect.width() || laidOut.height() > textRect.height()) {
            shown = fittedText(prepared, prepared.text, textRect.size());
            // Setting the text discards the lines laid out before, so the layout is run again, and
            // the new height is needed for the alignment below.
            layout.setText(shown);
            laidOut = layoutTextLines(layout, textRect.width());
        }
        // The rectangle keeps the full width because the text option already aligns each line
        // horizontally; only the vertical place is decided here. A 16 pixel high text centred in
        // 20 pixels starts 2 pixels down.
        const QRect layoutRect = QStyle::alignedRect(
            prepared.direction, prepared.displayAlignment, QSize(textRect.width(), int(laidOut.height())), textRect);
        layout.draw(painter, layoutRect.topLeft(), QVector<QTextLayout::FormatRange>(), QRectF());
        textPainted(layoutRect, shown);
    }
    painter->restore();
}

void AssetViewItemDelegate::paintThumbnail(QPainter *painter, const ThumbnailArguments &arguments) const
{
    MediaMetaData::Thumbnail::paint(painter, arguments.rect, arguments.aspectRatio, arguments.pixmap,
        arguments.extension, arguments.flags, arguments.colour, arguments.handles, arguments.sequence,
        arguments.lockStatus);
}

// Does nothing here; paint() passes it the caption's rectangle and the text as drawn, after any
// shortening, and skips the call for an empty caption.
void AssetViewItemDelegate::textPainted(const QRect &, const QString &) const { }
