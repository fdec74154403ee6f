#pragma once

#include "media/audio/AudioLevels.h"
#include "media/core/AspectRatio.h"
#include "media/core/Timecode.h"
#include "model/preview/PreviewInterface.h"
#include "playback/display/Player.h"

#include <QFrame>
#include <QImage>

#include <functional>

namespace Media {
class Picture;
}

class ControlInterface;
class MediaPlayerThread;

// The picture area of a preview. It owns the player thread, shows its pictures on the OpenGL
// display or the simple one, and is itself the display the thread pushes to: a push goes to the
// display shown. Displays are switched on the GUI thread only. It turns speed and position
// requests into player commands, frames the picture red while the control records, and takes
// drops of files, clips, log entries and markers.
class MediaPlayerWidget : public QFrame, public Player
{
    Q_OBJECT

public:
    explicit MediaPlayerWidget(QWidget *parent = nullptr);
    ~MediaPlayerWidget() override;

    // Null detaches.
    void setControlInterface(ControlInterface *control);
    ControlInterface *controlInterface() const;
    MediaPlayerThread *playerThread() const;

    void reset() override;
    // Any thread; from the GUI thread it first switches to the display of decoded pictures.
    void push(Media::Picture picture) override;
    // Any thread: the display shown has room.
    bool hasRoomForPicture() const override;
    // GUI thread: shows the image on the simple display.
    void push(QImage image) override;
    // GUI thread: the display shown paints no picture until the next one (the simple display
    // keeps its last picture for a null one, so it is given a null image).
    void clearPicture();
    void setAspectRatio(const Media::AspectRatio &ratio) override;
    Media::AspectRatio aspectRatio() const;
    void setImageScaling(bool scaling) override;
    bool imageScaling() const;
    void setBorderColor(const QColor &colour) override;
    QImage getImage() const override;

    // The thread's speed.
    double speed() const;
    bool isPlaying() const;
    // The speed last asked for, whether or not a control plays it yet.
    int requestedSpeed() const;
    bool isMuted() const;
    Media::AudioLevels levels() const;
    // The display that shows now: 0 simple, 1 OpenGL, 2 none yet.
    int currentDisplayKind() const;
    Player *currentDisplay() const;

    // A short text over the picture while its source is on its way; empty hides it.
    void setBusyText(const QString &text);
    QString busyText() const;

    // Whether OpenGL may be used, asked once per widget; tests answer it.
    static void setOpenGLProbe(const std::function<bool()> &probe);

signals:
    void fileDropped(const QString &path);
    void clipDropped(int clip_db_id);
    void sequenceDropped(int sequence_db_id);
    void logEntryDropped(int clip_id, int entry_db_id);
    void markerDropped(int clip_id, int marker_db_id);
    void dragStarted(const QPointF &position);
    // A display shows a new picture (GUI thread): getImage() gives it.
    void pictureShown();

public slots:
    void setCurrentTimecode(const Media::Timecode &time);
    void setPlaybackSuspended(bool suspended);
    void setMuted(bool muted);
    void setLevels(Media::AudioLevels levels);
    void stopLoop();
    void startLoop();
    // Truncated to whole frames per step.
    void setSpeed(double speed);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    class MediaPlayerWidgetPrivate;
    MediaPlayerWidgetPrivate *d;
};
