/*
 * Paints a tile as a picture with a label, sizes it, toggles it and places its editor. The view's
 * decoration size is the picture's size throughout: paint, sizeHint and updateEditorGeometry all
 * derive the label's place from it and have to agree. Toggling only writes the check state into
 * the model; the next paint reads it back from there. Scaled pictures are shared through the
 * pixmap cache.
 */
#include "ui/widgets/IconPanelItemDelegate.h"

#include "ui/shared/UtilPainting.h"

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QTextLayout>

namespace {

void drawText(QPainter *painter, const QStyleOptionViewItem &option, const QRect &box)
{
    UtilPainting::drawItemText(painter, option, box, true);
}

bool isChecked(const QModelIndex &index)
{
    return index.data(Qt::CheckStateRole).toBool();
}

// Whatever is not fully checked becomes checked. The result is the model's own answer, which
// editorEvent passes on as whether the event was used.
bool flip(QAbstractItemModel *model, const QModelIndex &index)
{
    const Qt::CheckState state = index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    return model->setData(index, int(state), Qt::CheckStateRole);
}

} // namespace

IconPanelItemDelegate::IconPanelItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

// Loaded at the first call and not at program start, as a pixmap needs the application object to
// exist.
QPixmap IconPanelItemDelegate::defaultPicture()
{
    static const QPixmap picture(QStringLiteral(":/icons/person"));
    return picture;
}

// Scales the picture until it covers the size, then cuts off what sticks out on the right and at
// the bottom. The result is null for a null picture or an empty size.
QPixmap IconPanelItemDelegate::filling(const QPixmap &picture, const QSize &size)
{
    if (picture.isNull() || size.isEmpty())
        return QPixmap();
    if (picture.size() == size)
        return picture;
    // Small areas are drawn fast; the smooth scaling only pays from 33 pixels up.
    const bool smooth = size.height() >= 33;
    // The picture's cache key is part of the name, so a replaced picture never finds the old one's
    // cut.
    const QString key = QStringLiteral("IconPanelItemDelegate:%1:%2x%3:%4")
                            .arg(picture.cacheKey())
                            .arg(size.width())
                            .arg(size.height())
                            .arg(smooth ? 1 : 0);
    QPixmap cut;
    if (QPixmapCache::find(key, &cut))
        return cut;
    QPixmap source = picture;
    // A picture many times the cell's size (a 1080p still) is first brought to four times it
    // quickly: smoothing from there looks the same and costs a fraction.
    const QSize coarse = size * 4;
    // For a cell of 65 by 45 the coarse size is 260 by 180. A picture of 1920 by 1080 is more than
    // twice that both ways, so it is first brought to 320 by 180, then smoothly to 80 by 45, and
    // the right 15 columns are cut off.
    if (smooth && picture.width() > 2 * coarse.width() && picture.height() > 2 * coarse.height())
        source = picture.scaled(coarse, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation);
    const QPixmap scaled = source.scaled(
        size, Qt::KeepAspectRatioByExpanding, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    cut = scaled.copy(QRect(QPoint(0, 0), size).intersected(scaled.rect()));
    QPixmapCache::insert(key, cut);
    return cut;
}

void IconPanelItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &given, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    const bool checked = isChecked(index);
    QStyleOptionViewItem option = given;
    initStyleOption(&option, index);
    painter->save();

    // The view's icon size: initStyleOption shrinks the decoration to a small picture's own size.
    const QSize pictureSize = given.decorationSize;
    const QRect pictureArea(option.rect.topLeft(), pictureSize);
    QRect labelArea;
    if (option.decorationPosition == QStyleOptionViewItem::Left) {
        labelArea = QRect(pictureArea.right() + 1, option.rect.top(), option.rect.right() - pictureArea.right(),
            option.rect.height());
    } else {
        // The bottom of a QRect is its last row of pixels, hence the + 1: in a cell 65 high with a
        // picture of 45, bottom() is 44 and the label takes rows 45 to 64, 20 pixels.
        labelArea = QRect(option.rect.left(), pictureArea.bottom() + 1, pictureSize.width(),
            option.rect.bottom() - pictureArea.bottom());
    }

    QPixmap picture = qvariant_cast<QPixmap>(index.data(Qt::DecorationRole));
    if (picture.isNull())
        picture = defaultPicture();
    // Reached without a picture only if the default one could not be loaded either; the plain fill
    // then still tells checked from unchecked.
    if (picture.isNull())
        painter->fillRect(pictureArea, checked ? QColor(0xda, 0xd8, 0xd9) : QColor(0x3b, 0x3b, 0x3b));
    else
        painter->drawPixmap(pictureArea.topLeft(), filling(picture, pictureArea.size()));

    // From here on the label's corner is the origin, which box and gradient rely on; restore()
    // undoes it for the next tile.
    painter->translate(labelArea.topLeft());
    painter->setRenderHint(QPainter::Antialiasing, true);
    const bool lit = checked || (option.state & QStyle::State_Selected);
    QLinearGradient gradient(0, 0, 0, labelArea.height());
    gradient.setColorAt(0, lit ? QColor(0x3f, 0x45, 0x50) : QColor(0x37, 0x3e, 0x48));
    gradient.setColorAt(1, lit ? QColor(0x2a, 0x33, 0x3f) : QColor(0x19, 0x1f, 0x25));
    const QRect box(QPoint(0, 0), labelArea.size());
    painter->setPen(Qt::NoPen);
    painter->fillPath(UtilPainting::makeRoundedCorners(box, 4, true), gradient);

    if (!option.text.isEmpty()) {
        QColor colour(0x9f, 0x9f, 0xa3);
        // The order decides: a disabled tile stays grey even when checked, and a lit one keeps its
        // dark text under the pointer.
        if (!(option.state & QStyle::State_Enabled))
            colour = Qt::gray;
        else if (lit)
            colour = QColor(0x09, 0x09, 0x09);
        else if (option.state & QStyle::State_MouseOver)
            colour = Qt::white;
        painter->setPen(QPen(colour, 1, Qt::SolidLine));
        drawText(painter, option, box);
    }
    painter->restore();
}

QSize IconPanelItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return QSize(-1, -1);
    const QSize decoration = option.decorationSize;
    // Adds back the label that IconPanel took off the icon size: 45 + 20 gives a cell of 65 again.
    if (option.decorationPosition == QStyleOptionViewItem::Top)
        return QSize(decoration.width(), decoration.height() + LabelHeight);
    return QSize(decoration.width(), decoration.height());
}

bool IconPanelItemDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const Qt::ItemFlags flags = model->flags(index);
    // An editable panel's items are not checkable, so they leave here and the view can open an
    // editor.
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) || !(option.state & QStyle::State_Enabled))
        return false;
    if (!index.data(Qt::CheckStateRole).isValid())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The whole tile counts, not just a check box, but a release outside it toggles nothing.
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->pos()))
            return false;
        return flip(model, index);
    }
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Used up without a toggle. The release before it and the one after it each flip the tile,
        // so a double click ends where it began.
        return mouse->button() == Qt::LeftButton && option.rect.contains(mouse->pos());
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        return flip(model, index);
    }
    default:
        return false;
    }
}

QWidget *IconPanelItemDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor)
        editor->setAccessibleName(tr("Value"));
    return editor;
}

void IconPanelItemDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    QRect rect = option.rect;
    // Leaves the picture uncovered: the editor lies over the label alone.
    rect.setTop(rect.top() + option.decorationSize.height());
    editor->setGeometry(rect);
}
