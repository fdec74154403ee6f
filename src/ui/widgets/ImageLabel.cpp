#include "ui/widgets/ImageLabel.h"

#include "ui/modal/ModalCalls.h"
#include "ui/widgets/DroppedFiles.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QUrl>

class ImageLabel::ImageLabelPrivate : public QObject
{
public:
    explicit ImageLabelPrivate(ImageLabel *owner)
        : QObject(owner)
        , label(owner)
    {
    }

    // A user's picture, fitted to the label as it is now.
    void take(const QPixmap &pixmap)
    {
        if (pixmap.isNull())
            return;
        replaced = true;
        picture = pixmap.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        label->update();
    }

    ImageLabel *label;
    QPixmap picture;
    bool replaced = false;
    ModalCalls *calls = nullptr;
};

ImageLabel::ImageLabel(QWidget *parent)
    : QLabel(parent)
    , d(new ImageLabelPrivate(this))
{
    setAcceptDrops(true);
}

ImageLabel::~ImageLabel() = default;

void ImageLabel::setImage(const QPixmap &picture)
{
    d->picture = picture;
    d->replaced = false;
    update();
}

QPixmap ImageLabel::newImage() const
{
    return d->replaced ? d->picture : QPixmap();
}

QPixmap ImageLabel::image() const
{
    return d->picture;
}

void ImageLabel::setModalCalls(ModalCalls *calls)
{
    d->calls = calls;
}

void ImageLabel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    const QString path = ModalCalls::orReal(d->calls)->openFileName(nullptr, tr("Open File"),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
        QStringLiteral("Images (*.png *.jpg *.jpeg)"));
    if (!path.isEmpty())
        d->take(DroppedFiles::loadPicture(path));
}

void ImageLabel::paintEvent(QPaintEvent *event)
{
    if (d->picture.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawPixmap((width() - d->picture.width()) / 2, (height() - d->picture.height()) / 2, d->picture);
}

void ImageLabel::dragEnterEvent(QDragEnterEvent *event)
{
    if (!isEnabled()) {
        QLabel::dragEnterEvent(event);
        return;
    }
    const QMimeData *mime = event->mimeData();
    if (!mime)
        return;
    if (mime->hasUrls()) {
        for (const QUrl &url : mime->urls()) {
            if (!url.toLocalFile().isEmpty()) {
                event->acceptProposedAction();
                return;
            }
        }
    }
    if (mime->hasImage())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ImageLabel::dragMoveEvent(QDragMoveEvent *event)
{
    event->accept();
}

void ImageLabel::dropEvent(QDropEvent *event)
{
    if (!isEnabled())
        return;
    const QMimeData *mime = event->mimeData();
    if (!mime)
        return;
    if (mime->hasImage()) {
        d->take(QPixmap::fromImage(DroppedFiles::imageFromMimeData(mime)));
        return;
    }
    if (!mime->hasUrls())
        return;
    for (const QUrl &url : mime->urls()) {
        const QString path = url.toLocalFile();
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        const QPixmap picture = DroppedFiles::loadPicture(path);
        if (picture.isNull())
            continue;
        event->acceptProposedAction();
        d->take(picture);
        return;
    }
}
