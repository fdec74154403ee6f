#include "ui/widgets/ImageLabel.h"

#include "ui/modal/ModalCalls.h"
#include "ui/widgets/DroppedFiles.h"
#include "util/thread/BackgroundCall.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QToolTip>
#include <QUrl>

namespace {

std::function<void()> &readHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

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

    // A picture handed over whole inside the program: taken at once, over any read under way.
    void takeNow(const QPixmap &pixmap)
    {
        ++reads;
        const bool wasReading = reading;
        reading = false;
        notice.clear();
        take(pixmap);
        if (wasReading)
            emit label->readingChanged(false);
    }

    // A picture read, or why an SVG read gave none (of files, the file's name).
    struct Read
    {
        QImage image;
        UtilImage::NotDrawn notDrawn = UtilImage::NotDrawn::No;
        QString refused;
        QString name;
    };

    // Reads the user's picture on a background thread and fits it to the label as it is now;
    // it is taken when it comes unless a later one was given meanwhile. The label says so while
    // it is read, and what refusal says when it does not read. The read touches nothing of the
    // label: a label destroyed meanwhile is not called back.
    void read(std::function<Read()> readPicture, std::function<QString(const Read &)> refusal)
    {
        const quint64 read = ++reads;
        const bool wasReading = reading;
        reading = true;
        notice = ImageLabel::tr("Reading the picture…");
        label->update();
        if (!wasReading)
            emit label->readingChanged(true);
        const QSize box = label->size();
        const std::function<void()> hook = readHook();
        Thread::runInBackground(
            this,
            [readPicture = std::move(readPicture), box, hook] {
                if (hook)
                    hook();
                Read got = readPicture();
                if (!got.image.isNull() && !box.isEmpty())
                    got.image = got.image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                return got;
            },
            [this, read, refusal = std::move(refusal)](const Read &got) {
                if (read != reads)
                    return; // a later picture's read supersedes this one
                reading = false;
                notice = got.image.isNull() ? refusal(got) : QString();
                if (got.image.isNull())
                    label->update();
                else
                    take(QPixmap::fromImage(got.image));
                emit label->readingChanged(false);
                emit label->readFinished();
            });
    }

    // The files, read in their order until one holds a picture. The notice names the first SVG
    // among them that was refused or that its drawing program left undrawn, and why.
    void readFiles(const QStringList &paths)
    {
        read(
            [paths] {
                Read got;
                got.name = QFileInfo(paths.first()).fileName();
                for (const QString &path : paths) {
                    UtilImage::NotDrawn notDrawn = UtilImage::NotDrawn::No;
                    QString refused;
                    got.image = DroppedFiles::loadImage(path, &notDrawn, &refused);
                    if (!got.image.isNull())
                        return got;
                    const bool told = got.notDrawn != UtilImage::NotDrawn::No || !got.refused.isEmpty();
                    if (!told && (notDrawn != UtilImage::NotDrawn::No || !refused.isEmpty())) {
                        got.notDrawn = notDrawn;
                        got.refused = refused;
                        got.name = QFileInfo(path).fileName();
                    }
                }
                return got;
            },
            [several = paths.size() > 1](const Read &got) {
                if (several && got.notDrawn == UtilImage::NotDrawn::No && got.refused.isEmpty())
                    return ImageLabel::tr("None of the files holds a picture that can be shown.");
                return DroppedFiles::notShown(got.name, got.notDrawn, got.refused);
            });
    }

    // The height the notice takes, wrapped across the label's width.
    int noticeHeight(const QFontMetrics &metrics, int width) const
    {
        return metrics
                   .boundingRect(QRect(0, 0, qMax(width - 4, 1), 100000), Qt::AlignHCenter | Qt::TextWordWrap, notice)
                   .height()
            + 4;
    }

    ImageLabel *label;
    QPixmap picture;
    bool replaced = false;
    ModalCalls *calls = nullptr;
    // The number of the last read asked for, whether it is under way, and what the label tells.
    quint64 reads = 0;
    bool reading = false;
    QString notice;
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

bool ImageLabel::isReading() const
{
    return d->reading;
}

QString ImageLabel::notice() const
{
    return d->notice;
}

void ImageLabel::setReadHookForTesting(std::function<void()> hook)
{
    readHook() = std::move(hook);
}

bool ImageLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && !d->notice.isEmpty()
        && d->noticeHeight(fontMetrics(), width()) > height()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), d->notice, this);
        return true;
    }
    return QLabel::event(event);
}

void ImageLabel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    const QString path = ModalCalls::orReal(d->calls)->openFileName(nullptr, tr("Open File"),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
        QStringLiteral("Images (*.png *.jpg *.jpeg)"));
    if (!path.isEmpty())
        d->readFiles({path});
}

void ImageLabel::paintEvent(QPaintEvent *event)
{
    if (d->picture.isNull()) {
        QLabel::paintEvent(event);
    } else {
        QPainter painter(this);
        painter.drawPixmap((width() - d->picture.width()) / 2, (height() - d->picture.height()) / 2, d->picture);
    }
    if (d->notice.isEmpty())
        return;
    // The notice across the foot of the label, as plain text on the window's colour: two lines
    // high, or as many as it needs (a refusal's reason) up to the whole label, from its start.
    QPainter painter(this);
    const int line = fontMetrics().height() + 4;
    const int needed = d->noticeHeight(fontMetrics(), width());
    const int high = qMin(height(), qMax(2 * line, needed));
    QRect band(0, height() - high, width(), high);
    painter.fillRect(band, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    const Qt::Alignment vertical = needed > high ? Qt::AlignTop : Qt::AlignVCenter;
    painter.drawText(band.adjusted(2, 0, -2, 0), Qt::AlignHCenter | vertical | Qt::TextWordWrap, d->notice);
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
        // Another program's pictures come encoded, and are read in the background; a picture
        // handed over whole inside the program is taken as it is.
        if (mime->formats().filter(QStringLiteral("image/")).isEmpty()) {
            d->takeNow(QPixmap::fromImage(qvariant_cast<QImage>(mime->imageData())));
            return;
        }
        const QList<QByteArray> encoded = DroppedFiles::encodedPictures(mime);
        d->read(
            [encoded] {
                ImageLabelPrivate::Read got;
                got.image = DroppedFiles::readEncodedPicture(encoded, &got.notDrawn, &got.refused);
                return got;
            },
            [](const ImageLabelPrivate::Read &got) {
                return DroppedFiles::droppedNotShown(got.notDrawn, got.refused);
            });
        return;
    }
    if (!mime->hasUrls())
        return;
    // Not even looked at here: the files may lie on a share that is slow to answer.
    QStringList paths;
    for (const QUrl &url : mime->urls()) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty())
            paths << path;
    }
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    d->readFiles(paths);
}
