#pragma once

#include "playback/display/Player.h"

#include "media/pictures/OwnedPicture.h"

#include <QEvent>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

#include <functional>

// The repaint request the OpenGL display posts to itself; from the player thread it brings the
// picture to show.
class ThreadSafeUpdateEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = QEvent::Type(QEvent::User + 7);
    ThreadSafeUpdateEvent();
    // The picture and the count of pushes on the GUI thread before it.
    ThreadSafeUpdateEvent(const Media::OwnedPicture &picture, int generation);
    ~ThreadSafeUpdateEvent() override;

    bool bringsPicture() const { return m_bringsPicture; }
    const Media::OwnedPicture &picture() const { return m_picture; }
    int generation() const { return m_generation; }

private:
    Media::OwnedPicture m_picture;
    int m_generation = 0;
    bool m_bringsPicture = false;
};

// The display that shows pictures with OpenGL. The player thread only copies each picture in;
// conversion, upload and drawing happen when the widget paints, on the GUI thread. The colour
// conversion from Y'CbCr runs in a fragment shader (the shader path) or on the CPU before the
// upload (the fixed-function path). Needs a context that offers the fixed-function pipeline
// (matrix stack, immediate-mode drawing) and GLSL of that era.
class GLPlayer : public QOpenGLWidget, public Player, public QOpenGLFunctions
{
    Q_OBJECT

public:
    // Shows a start-up message; the application points it at its splash screen.
    using SplashMessageHook = std::function<void(const QString &message)>;
    static void setSplashMessageHook(const SplashMessageHook &hook);

    explicit GLPlayer(QWidget *parent = nullptr);
    ~GLPlayer() override;

    // The picture is copied. From another thread it is taken on the GUI thread, in turn with
    // the events posted after it (the player's time of it), so that the two show together; a
    // display whose GUI thread is far behind drops it. A null picture blanks the display.
    void push(Media::Picture picture) override;
    using Player::push;
    bool hasRoomForPicture() const override;
    void setAspectRatio(const Media::AspectRatio &ratio) override;
    void setImageScaling(bool scaling) override;
    QImage getImage() const override;
    QPointF getImagePos(const QPoint &point) override;
    void setBorderColor(const QColor &colour) override;

    // The size the current picture is drawn at in an area of the given size.
    QSize targetSize(const QSize &available) const;
    // The same for a picture of that display size and ratio: widened to the forced ratio (other
    // than 1:1), else to the picture's own, then fitted to the area when it is too large or
    // scaling is on.
    static QSize targetSize(const QSize &available, const QSize &displaySize, const Media::AspectRatio &pictureRatio,
        const Media::AspectRatio &forcedRatio, bool imageScaling);

    // Known once the context is made.
    bool usesShaders() const;
    // The size of the texture last uploaded; empty before any.
    QSize textureSize() const;

    // A shader's source: the compiled-in ":/shaders/<name>", or, while "debug-shader" is on, the
    // file "<name>.txt" in the user's settings folder when there is one.
    static QString readShader(const QString &name);

protected:
    bool event(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    // Whether textures may have sizes that are no power of two.
    virtual bool npotTexturesSupported() const;

private:
    struct GLPlayerPrivate;
    GLPlayerPrivate *d;
};
