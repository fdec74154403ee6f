/*
 * Holds what the panels share: the selection mode, empty defaults for optional settings, the lock
 * button and the file drop. setEditable switches whether the widget accepts drops at all. A drag
 * is accepted on entry if one of its URLs is a local file, and the drop hands the existing files
 * to the subclass through filesDropped.
 */
#include "ui/widgets/FieldsPanel.h"

#include "ui/widgets/ImageButton.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

FieldsPanel::FieldsPanel(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
{
}

void FieldsPanel::setSelectionMode(QAbstractItemView::SelectionMode mode)
{
    m_selectionMode = mode;
}

void FieldsPanel::setEditable(bool editable)
{
    setAcceptDrops(editable);
}

// The empty setters and the false from locked() let a subclass without such a setting leave them
// alone.
void FieldsPanel::setMinimumItemCount(int) { }

void FieldsPanel::setIconSize(QSize) { }

void FieldsPanel::setLocked(bool) { }

bool FieldsPanel::locked() const
{
    return false;
}

void FieldsPanel::showLockIcon(bool) { }

ImageButton *FieldsPanel::createLockButton(QWidget *parent)
{
    auto *button = new ImageButton(parent);
    button->setObjectName(QStringLiteral("lock_button"));
    button->setEnabled(true);
    button->setCheckable(true);
    button->setChecked(true);
    button->setProperty("image", QPixmap(QStringLiteral(":/buttons/lock")));
    button->setProperty("pressedImage", QPixmap(QStringLiteral(":/buttons/lock_on")));
    button->setProperty("hoverImage", QPixmap(QStringLiteral(":/buttons/lock_hover")));
    button->setProperty("pressedHoverImage", QPixmap(QStringLiteral(":/buttons/lock_on_hover")));
    button->setToolTip(tr("Lock"));
    // Unlike toggled, clicked is not emitted by setChecked(), so setting the lock from code does
    // not come back as a user's change.
    connect(button, &QAbstractButton::clicked, this, &FieldsPanel::lockChanged);
    return button;
}

void FieldsPanel::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *mime = event->mimeData();
    if (!mime || !mime->hasUrls())
        return;
    for (const QUrl &url : mime->urls()) {
        // toLocalFile() is empty for a URL that is no file, such as a web link. One local file is
        // enough; dropEvent sorts out the rest.
        if (!url.toLocalFile().isEmpty()) {
            event->acceptProposedAction();
            return;
        }
    }
}

void FieldsPanel::dragMoveEvent(QDragMoveEvent *event)
{
    event->accept();
}

void FieldsPanel::dropEvent(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    if (!mime)
        return;
    QList<QFileInfo> files;
    for (const QUrl &url : mime->urls()) {
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            continue;
        const QFileInfo file(path);
        if (file.exists())
            files << file;
    }
    // Existence is tested only at the drop, so an accepted drag can still end with no files;
    // filesDropped never gets an empty list.
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    filesDropped(files);
}
