/*
 * Puts a live picture area together from a player thread, a mutex-guarded current display and a
 * map of displays built on demand. Speed and position calls become commands queued on the thread;
 * the thread answers by pushing pictures back through push(), which forwards them to the current
 * display under displayLock. A still image brings up the simple display, and the next decoded
 * picture brings back the kind chosen at construction. The lock is not recursive, so nothing may
 * call switchTo() while holding it, nor wait for the player thread, whose pushes need it. Drops
 * are decoded into ids or a path and leave as signals.
 */
#include "playback/players/MediaPlayerWidget.h"
#include "LibraryLogging.h"

#include "media/core/TimecodePeriod.h"
#include "playback/display/GLPlayer.h"
#include "playback/display/OpenGLRenderer.h"
#include "playback/display/SimplePlayer.h"
#include "playback/players/ControlInterface.h"
#include "playback/players/MediaPlayerThread.h"
#include "util/app/CommandLineParser.h"
#include "util/settings/Settings.h"

#include <QApplication>
#include <QDataStream>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGLFormat>
#include <QLabel>
#include <QMap>
#include <QMimeData>
#include <QMouseEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QResizeEvent>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include <atomic>

namespace {
const QString clipFormat = QStringLiteral("application/preview/clip.id");
const QString logFormat = QStringLiteral("application/preview/log.id");
const QString markerFormat = QStringLiteral("application/preview/marker.id");
// Defined above noGlRegistered because statics of one source file are initialised in order, and
// that initialiser reads this string.
const QString noGl = QStringLiteral("nogl");

// The values double as keys of the displays map. NoDisplay is never a key; it is the starting
// state, so the first switchTo() always builds a display.
enum DisplayKind { Simple = 0, OpenGL = 1, NoDisplay = 2 };

// Returns a reference to a function-local static, so it exists at first use and setOpenGLProbe()
// can replace it. The default answer is worked out once per process; a replacement is called anew
// for each widget.
std::function<bool()> &openGLProbe()
{
    // Rendered in software, OpenGL would compose the whole window on every repaint: the
    // simple display keeps the window responsive.
    static std::function<bool()> probe = [] {
        static const bool usable = [] {
            if (!QGLFormat::hasOpenGL()) {
                qCWarning(lcLibrary) << "No OpenGL support";
                return false;
            }
            if (OpenGLRenderer::hardwareRendered())
                return true;
            // OpenGL that exists but runs in software counts as unusable, just like none at all.
            qCInfo(lcLibrary) << "OpenGL renders in software here: pictures are painted without it";
            return false;
        }();
        return usable;
    };
    return probe;
}

// The option and its settings key, once at start-up.
const bool noGlRegistered = [] {
    CommandLineParser::addOption(noGl, QStringLiteral("disable OpenGL use"));
    return true;
}();
} // namespace

class MediaPlayerWidget::MediaPlayerWidgetPrivate : public QObject
{
public:
    explicit MediaPlayerWidgetPrivate(MediaPlayerWidget *owner)
        : QObject(owner)
        , owner(owner)
        , thread(new MediaPlayerThread(this, owner))
    {
        Q_UNUSED(noGlRegistered)
        auto *layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        // The first pair of parentheses fetches the probe, the second runs it.
        if (openGLProbe()()) {
            pictureKind = OpenGL;
            // Either the stored setting or the command-line option is enough to turn OpenGL off.
            // pictureKind then stays Simple, so later pushes of pictures do not bring OpenGL back.
            if (Settings::instance()->value(Settings::Key(noGl), false, Settings::LocalStore).toBool()
                || CommandLineParser::instance()->isOptionSet(noGl))
                pictureKind = Simple;
            if (pictureKind == OpenGL) {
                switchTo(OpenGL);
                return;
            }
            qCDebug(lcLibrary) << "OpenGL: disabled";
        } else {
            qCDebug(lcLibrary) << "OpenGL: not used";
        }
        switchTo(Simple);
    }
    ~MediaPlayerWidgetPrivate() override
    {
        // The thread is also a QObject child of this object, but children are deleted only after
        // the members are gone. Deleting it by hand keeps displayLock and current alive for a push
        // still in progress.
        thread->shutdown();
        // Ended before the rest of this goes: its last step may still push to the widget.
        delete thread;
    }

    ControlInterface *liveControl() const { return control.data(); }
    bool playable() const { return liveControl() && liveControl()->haveInput(); }

    void speedCommand(int speed)
    {
        // Recorded before the thread sees the command, so requestedSpeed() can differ from speed()
        // until the command is carried out.
        requested = speed;
        thread->addCommand({MediaPlayerThread::MediaPlayerCommand::SetSpeed, speed});
    }
    void jumpCommand(int position)
    {
        thread->addCommand({MediaPlayerThread::MediaPlayerCommand::JumpToPosition, position});
    }

    // GUI thread only; waits for a push from the player thread in progress.
    void switchTo(int kind)
    {
        // Held for the whole switch, so the player thread finds either the old display or the
        // finished new one, never one half set up.
        QMutexLocker lock(&displayLock);
        if (kind == currentKind)
            return;
        // The old display is reset and hidden but kept in the map, so switching back reuses it.
        if (currentKind != NoDisplay && displays.contains(currentKind)) {
            displays[currentKind].player->reset();
            displays[currentKind].widget->hide();
        }
        currentKind = kind;
        if (!displays.contains(kind)) {
            Display made;
            if (kind == OpenGL) {
                qCDebug(lcLibrary) << "switching to OPENGL";
                auto *gl = new GLPlayer(owner);
                made = {gl, gl};
            } else {
                qCDebug(lcLibrary) << "switching to SIMPLE";
                auto *simple = new SimplePlayer(owner);
                made = {simple, simple};
            }
            // The owner pointer is captured by value, since the callback outlives this call. The
            // display is a child widget of the owner.
            made.player->setPictureShown([owner = owner] { emit owner->pictureShown(); });
            owner->layout()->addWidget(made.widget);
            displays.insert(kind, made);
        }
        Display &shown = displays[kind];
        // Ratio and scaling changes reach only the display shown at the time, so one coming back,
        // or newly made, is given the stored values here.
        shown.player->setAspectRatio(aspectRatio);
        shown.player->setImageScaling(imageScaling);
        shown.widget->show();
        current = shown.player;
    }

    void onStateChanged()
    {
        QMutexLocker lock(&displayLock);
        if (!current)
            return;
        ControlInterface *live = liveControl();
        // Red needs a live control that is recording; no control at all gives the same green as an
        // idle one.
        current->setBorderColor(live && live->isRecording() ? QColor(255, 0, 0) : QColor(0, 160, 0));
    }
    void onDurationChanged()
    {
        // Sends the control's own current position as a jump. Without a control that has input
        // there is nothing to seek, so no command is queued.
        if (playable())
            jumpCommand(liveControl()->position());
    }

    struct Display
    {
        Player *player = nullptr;
        QWidget *widget = nullptr;
    };

    MediaPlayerWidget *owner;
    MediaPlayerThread *thread;
    // A QPointer, so a control destroyed elsewhere reads as null here instead of dangling.
    QPointer<ControlInterface> control;
    QLabel *busy = nullptr;
    QList<QMetaObject::Connection> connections;
    Media::AspectRatio aspectRatio;
    bool imageScaling = false;
    QPoint dragStart;
    // Guards the display shown against the player thread's pushes.
    mutable QMutex displayLock;
    int currentKind = NoDisplay;
    // The display kind for decoded pictures, settled in the constructor; currentKind may differ
    // from it while a still image is shown.
    int pictureKind = Simple;
    Player *current = nullptr;
    QMap<int, Display> displays;
    // True while a switch back is queued on the GUI thread, so a run of pushes posts one call
    // rather than one per frame.
    std::atomic<bool> switchBackPosted {false};
    int requested = 0;
    Media::AudioLevels levels;
};

MediaPlayerWidget::MediaPlayerWidget(QWidget *parent)
    : QFrame(parent)
    , d(nullptr)
{
    d = new MediaPlayerWidgetPrivate(this);
    setAcceptDrops(true);
}

MediaPlayerWidget::~MediaPlayerWidget()
{
    // The thread goes with its parent, the private part, and waits for its loop to end.
    delete d;
    // The displays are child widgets and are destroyed after this point; controlInterface() tests
    // for null and so can still be called.
    d = nullptr;
}

void MediaPlayerWidget::setOpenGLProbe(const std::function<bool()> &probe)
{
    // Affects widgets constructed afterwards; existing ones have already made their choice.
    openGLProbe() = probe;
}

void MediaPlayerWidget::setBusyText(const QString &text)
{
    if (text.isEmpty()) {
        if (d->busy)
            d->busy->hide();
        return;
    }
    if (!d->busy) {
        // Over the picture, outside the layout, so the picture keeps its size.
        d->busy = new QLabel(this);
        d->busy->setObjectName(QStringLiteral("busyText"));
        d->busy->setAlignment(Qt::AlignCenter);
        // Lets clicks and drags through to what lies beneath the text.
        d->busy->setAttribute(Qt::WA_TransparentForMouseEvents);
        d->busy->setStyleSheet(
            QStringLiteral("QLabel { color: white; background: rgba(0, 0, 0, 140); padding: 4px; }"));
    }
    d->busy->setText(text);
    d->busy->setAccessibleName(text);
    // Sized to the new text before it is centred: a label 200 wide in a widget 640 wide goes to x
    // = (640 - 200) / 2 = 220.
    d->busy->adjustSize();
    d->busy->move((width() - d->busy->width()) / 2, (height() - d->busy->height()) / 2);
    d->busy->show();
    d->busy->raise();
}

QString MediaPlayerWidget::busyText() const
{
    // isHidden() rather than isVisible(): the text is also reported while the widget itself is not
    // on screen yet.
    return d->busy && !d->busy->isHidden() ? d->busy->text() : QString();
}

void MediaPlayerWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // No layout manages the label, so it has to be centred again by hand.
    if (d->busy)
        d->busy->move((width() - d->busy->width()) / 2, (height() - d->busy->height()) / 2);
}

void MediaPlayerWidget::setControlInterface(ControlInterface *control)
{
    ControlInterface *live = d->control.data();
    if (live == control)
        return;
    // The slots are lambdas, which can be disconnected individually only through the stored
    // connection handles.
    for (const QMetaObject::Connection &connection : qAsConst(d->connections))
        disconnect(connection);
    d->connections.clear();
    // May block until the thread finishes its step. displayLock must not be held here, since that
    // step may need it for hasRoomForPicture() or push().
    d->thread->setControlInterface(control);
    d->control = control;
    if (!control)
        return;
    d->connections << connect(control, &PreviewInterface::stateChanged, d, [this] { d->onStateChanged(); });
    d->connections << connect(control, &PreviewInterface::durationChanged, d, [this] { d->onDurationChanged(); });
    // Sets the border at once, because a control that is already recording may not signal a
    // change.
    d->onStateChanged();
}

ControlInterface *MediaPlayerWidget::controlInterface() const
{
    // The private part is null while its own constructor runs, and a display made there may
    // already ask for the control.
    return d ? d->control.data() : nullptr;
}

MediaPlayerThread *MediaPlayerWidget::playerThread() const
{
    return d->thread;
}

void MediaPlayerWidget::reset()
{
    qCDebug(lcLibrary) << "MediaPlayerWidget::reset";
    d->thread->reset();
}

void MediaPlayerWidget::push(Media::Picture picture)
{
    if (QThread::currentThread() == thread()) {
        // Done before displayLock is taken below, because switchTo() locks it too and would
        // deadlock.
        d->switchTo(d->pictureKind);
    } else if (!d->switchBackPosted.exchange(true)) {
        // The player thread never makes or hides widgets: the GUI thread switches back to the
        // display of pictures, and until then the pushes go to the display shown.
        QMetaObject::invokeMethod(
            d,
            [this] {
                // Cleared before the switch, so a push arriving from now on can queue another one.
                // With d as the context, a call still queued when d is destroyed is dropped.
                d->switchBackPosted = false;
                d->switchTo(d->pictureKind);
            },
            Qt::QueuedConnection);
    }
    QMutexLocker lock(&d->displayLock);
    if (d->current)
        d->current->push(picture);
}

bool MediaPlayerWidget::hasRoomForPicture() const
{
    QMutexLocker lock(&d->displayLock);
    // No display counts as room, so the caller is not held back by a widget that shows nothing.
    return !d->current || d->current->hasRoomForPicture();
}

void MediaPlayerWidget::push(QImage image)
{
    // Leaves pictureKind alone, which is how the next decoded picture finds its way back. After
    // the switch current is set, so it needs no null test.
    d->switchTo(Simple);
    QMutexLocker lock(&d->displayLock);
    d->current->push(image);
}

void MediaPlayerWidget::clearPicture()
{
    QMutexLocker lock(&d->displayLock);
    if (!d->current)
        return;
    if (d->currentKind == Simple)
        d->current->push(QImage());
    else
        d->current->push(Media::Picture());
}

void MediaPlayerWidget::setAspectRatio(const Media::AspectRatio &ratio)
{
    // Stored as well as forwarded, for switchTo() to hand to whichever display is shown next.
    d->aspectRatio = ratio;
    QMutexLocker lock(&d->displayLock);
    if (d->current)
        d->current->setAspectRatio(ratio);
}

Media::AspectRatio MediaPlayerWidget::aspectRatio() const
{
    return d->aspectRatio;
}

void MediaPlayerWidget::setImageScaling(bool scaling)
{
    d->imageScaling = scaling;
    QMutexLocker lock(&d->displayLock);
    if (d->current)
        d->current->setImageScaling(scaling);
}

bool MediaPlayerWidget::imageScaling() const
{
    return d->imageScaling;
}

void MediaPlayerWidget::setBorderColor(const QColor &colour)
{
    QMutexLocker lock(&d->displayLock);
    if (d->current)
        d->current->setBorderColor(colour);
}

QImage MediaPlayerWidget::getImage() const
{
    QMutexLocker lock(&d->displayLock);
    return d->current ? d->current->getImage() : QImage();
}

double MediaPlayerWidget::speed() const
{
    return d->thread->speed();
}

bool MediaPlayerWidget::isPlaying() const
{
    return d->thread->isPlaying();
}

int MediaPlayerWidget::requestedSpeed() const
{
    return d->requested;
}

bool MediaPlayerWidget::isMuted() const
{
    return d->thread->muted();
}

Media::AudioLevels MediaPlayerWidget::levels() const
{
    return d->levels;
}

int MediaPlayerWidget::currentDisplayKind() const
{
    QMutexLocker lock(&d->displayLock);
    return d->currentKind;
}

Player *MediaPlayerWidget::currentDisplay() const
{
    QMutexLocker lock(&d->displayLock);
    return d->current;
}

void MediaPlayerWidget::setCurrentTimecode(const Media::Timecode &time)
{
    if (!d->playable())
        return;
    // Positions count frames from the control's start time, so the timecode is turned into the
    // length of the period between the two.
    d->jumpCommand(int(Media::TimecodePeriod(d->liveControl()->startTime(), time).totalFrames()));
}

void MediaPlayerWidget::setPlaybackSuspended(bool suspended)
{
    d->speedCommand(suspended ? 0 : 1);
}

void MediaPlayerWidget::setMuted(bool muted)
{
    d->thread->setMuted(muted);
}

void MediaPlayerWidget::setLevels(Media::AudioLevels levels)
{
    d->levels = levels;
    d->thread->setLevels(levels);
}

void MediaPlayerWidget::stopLoop()
{
    d->speedCommand(0);
}

void MediaPlayerWidget::startLoop()
{
    if (!d->playable()) {
        qCDebug(lcLibrary) << "MediaPlayerWidget::startLoop: failed:" << d->liveControl();
        return;
    }
    qCDebug(lcLibrary) << "MediaPlayerWidget::startLoop: success:";
    d->speedCommand(1);
}

void MediaPlayerWidget::setSpeed(double speed)
{
    // The cast drops the fraction towards zero: -1.5 plays at -1, and 0.5 becomes 0, which pauses.
    d->speedCommand(int(speed));
}

void MediaPlayerWidget::mousePressEvent(QMouseEvent *event)
{
    d->dragStart = event->localPos().toPoint();
    QFrame::mousePressEvent(event);
}

void MediaPlayerWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (d->dragStart.isNull())
        return;
    const QPoint at = event->localPos().toPoint();
    // The distance is horizontal plus vertical: with a start distance of 10, moving 6 across and 4
    // down is not yet a drag, 7 and 4 is.
    if ((at - d->dragStart).manhattanLength() <= QApplication::startDragDistance())
        return;
    if (Player *shown = currentDisplay()) {
        const QPointF position = shown->getImagePos(at);
        if (!position.isNull())
            emit dragStarted(position);
    }
    // Cleared whether or not a position was found, so one press gives at most one dragStarted.
    d->dragStart = QPoint();
}

void MediaPlayerWidget::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data->hasUrls()) {
        for (const QUrl &url : data->urls()) {
            // A single local file among the urls is enough to accept the drag.
            if (!url.toLocalFile().isEmpty()) {
                event->acceptProposedAction();
                return;
            }
        }
    }
    if (data->hasFormat(clipFormat) || data->hasFormat(logFormat) || data->hasFormat(markerFormat))
        event->acceptProposedAction();
}

void MediaPlayerWidget::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    // Reads count 32-bit integers and returns all or none: a 6-byte payload asked for two yields
    // the first, runs out on the second and gives an empty list.
    auto ints = [&](const QString &format, int count) {
        QDataStream stream(data->data(format));
        QList<int> values;
        for (int i = 0; i < count; ++i) {
            int value = 0;
            stream >> value;
            values << value;
        }
        // A short payload names no record.
        return stream.status() == QDataStream::Ok ? values : QList<int>();
    };
    // The application's own formats come before urls, and the first one present settles the drop:
    // even when its payload is too short, the others are not tried.
    if (data->hasFormat(clipFormat)) {
        const QList<int> ids = ints(clipFormat, 1);
        if (!ids.isEmpty())
            emit clipDropped(ids[0]);
        return;
    }
    if (data->hasFormat(logFormat)) {
        const QList<int> ids = ints(logFormat, 2);
        if (!ids.isEmpty())
            emit logEntryDropped(ids[0], ids[1]);
        return;
    }
    if (data->hasFormat(markerFormat)) {
        const QList<int> ids = ints(markerFormat, 2);
        if (!ids.isEmpty())
            emit markerDropped(ids[0], ids[1]);
        return;
    }
    // Reports the first local file only. Urls without a local path are skipped, while an .xml or
    // .aaf file reached first ends the drop without a signal.
    for (const QUrl &url : data->urls()) {
        const QString path = url.toLocalFile();
        if (path.endsWith(QLatin1String(".xml")) || path.endsWith(QLatin1String(".aaf")))
            return;
        if (path.isEmpty())
            continue;
        event->acceptProposedAction();
        emit fileDropped(path);
        return;
    }
}
