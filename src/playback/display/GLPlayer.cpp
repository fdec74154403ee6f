/*
 * Shows pictures in an OpenGL widget as one centred, textured quad, drawn through a shader program
 * or the fixed-function pipeline. push() copies a picture and stores it directly on the GUI
 * thread, or sends it there in a ThreadSafeUpdateEvent from another; event() then stores it and
 * asks for a repaint, and paintGL() uploads it if it is new. The current picture and its flag are
 * shared under a mutex. GL objects are made from initializeGL() on and need the widget's context
 * current. A set glFunctions marks the shader path throughout.
 */
#include "playback/display/GLPlayer.h"
#include "LibraryLogging.h"

#include "playback/display/GLTextureBuilder.h"

#include "media/pictures/OwnedPicture.h"
#include "util/core/ResourceData.h"
#include "util/files/FileUtils.h"
#include "util/settings/Settings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QMutex>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_0>
#include <QResource>
#include <QThread>

#include <atomic>
#include <mutex>

// Kept outside any namespace because Q_INIT_RESOURCE does not work inside one. The once flag lets
// readShader() call it each time.
static void initShaderResources()
{
    // The shaders live in this static library's resource set, which nothing registers for it.
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(playback_display_shaders); });
}

namespace {

// Pictures from the player thread that may wait for the GUI thread at once: about half a second.
const int maximumPicturesOnTheWay = 12;

// A stored true selects the shader path, as the name does not say: settings that users of
// earlier versions stored rely on that meaning, so it is kept.
const Settings::Key &disableShaderKey()
{
    static const Settings::Key key("disable-shader");
    return key;
}

const Settings::Key &debugShaderKey()
{
    static const Settings::Key key("debug-shader");
    return key;
}

const Settings::Key &vertexShaderKey()
{
    static const Settings::Key key("vertex-shader");
    return key;
}

const Settings::Key &fragmentShaderKey()
{
    static const Settings::Key key("fragment-shader");
    return key;
}

// A static inside a function, so the hook can be set before the first player exists; it is empty
// until then.
GLPlayer::SplashMessageHook &splashMessageHook()
{
    static GLPlayer::SplashMessageHook hook;
    return hook;
}

// Latin-1 text up to the first zero byte.
QString shaderText(QByteArray bytes)
{
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromLatin1(bytes);
}

// The folder of the user's settings file: shader files are taken from there only, never from
// wherever the program happened to be started.
QString userShaderFolder()
{
    const QString file = Settings::instance()->storeFile(Settings::LocalStore);
    // An empty result makes readShader() skip the user's files and go to the built-in shaders.
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

QString glString(QOpenGLFunctions *functions, GLenum name)
{
    // GL returns null for a name the context does not accept, such as GL_EXTENSIONS in a core
    // profile.
    const GLubyte *text = functions->glGetString(name);
    return text ? QString::fromLatin1(reinterpret_cast<const char *>(text)) : QString();
}

void clearGlErrors(QOpenGLFunctions *functions)
{
    // Bounded: a lost context reports the same error for ever.
    for (int i = 0; i < 32 && functions->glGetError() != GL_NO_ERROR; ++i) { }
}

// The compile log of a shader or the link log of a program.
QString infoLog(QOpenGLFunctions *functions, GLuint object, bool program)
{
    // GL counts the closing zero in this length, so a log of 11 characters gives 12, and
    // shaderText() cuts the zero off again. Starting from 0 makes a query that writes nothing read
    // as having no log.
    GLint length = 0;
    if (program)
        functions->glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        functions->glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length < 1)
        return QStringLiteral("no info log");
    QByteArray log(length, '\0');
    if (program)
        functions->glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        functions->glGetShaderInfoLog(object, length, nullptr, log.data());
    return shaderText(log);
}

} // namespace

// Brings no picture: event() answers it with a plain repaint.
ThreadSafeUpdateEvent::ThreadSafeUpdateEvent()
    : QEvent(EventType)
{
}

// The generation is the one at the time of the push; event() compares it with the current one to
// tell whether the picture comes too late.
ThreadSafeUpdateEvent::ThreadSafeUpdateEvent(const Media::OwnedPicture &picture, int generation)
    : QEvent(EventType)
    , m_picture(picture)
    , m_generation(generation)
    , m_bringsPicture(true)
{
}

ThreadSafeUpdateEvent::~ThreadSafeUpdateEvent() = default;

struct GLPlayer::GLPlayerPrivate
{
    explicit GLPlayerPrivate(GLPlayer *owner)
        : owner(owner)
    {
    }

    // This and the two GL clean-up functions below need the widget's context to be current.
    void buildProgram();
    void tearDownProgram();
    void takePicture(const Media::OwnedPicture &picture);
    void releaseGlResources();
    void setProjection(int width, int height);

    GLPlayer *owner;
    // Set on the shader path only: the program is built and torn down only through it.
    QOpenGLFunctions *glFunctions = nullptr;
    // The fixed-function calls (matrix stack, immediate mode) that QOpenGLFunctions leaves out.
    QOpenGLFunctions_2_0 *legacy = nullptr;
    // 0 is GL's name for no object, and the clean-up relies on it.
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLuint fragmentShader = 0;
    GLint uniformLocations[4] = {0, 0, 0, 0}; // "R", "G", "B", "Brightness"
    GLfloat uniformValues[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool useShaders = true;
    GLenum textureFilter = GL_LINEAR;
    GLuint texture = 0;

    // Guards the current picture and the new-picture flag, which painting reads.
    mutable QMutex mutex;
    Media::OwnedPicture currentPicture;
    bool newPicture = true;
    // Pictures from the player thread on their way to the GUI thread, and the pushes on the GUI
    // thread, after which those on their way before are too late.
    std::atomic<int> picturesOnTheWay {0};
    // Raised by a push on the GUI thread and read by pushes from other threads, hence atomic.
    std::atomic<int> generation {0};

    // GUI thread only.
    Media::AspectRatio aspectRatio;
    bool imageScaling = false;
    // An invalid colour switches the border off in paintGL().
    QColor borderColour = Qt::green;
    GLTextureBuilder textureBuilder;
    // The size of the last texture uploaded, which may differ from the picture's own; invalid
    // before the first.
    QSize textureSize;
};

void GLPlayer::GLPlayerPrivate::takePicture(const Media::OwnedPicture &picture)
{
    // Picture and flag change under one lock, so painting cannot see the flag without the picture
    // it belongs to.
    QMutexLocker lock(&mutex);
    newPicture = true;
    currentPicture = picture;
}

void GLPlayer::GLPlayerPrivate::tearDownProgram()
{
    if (!glFunctions)
        return;
    if (program && vertexShader && fragmentShader) {
        glFunctions->glDetachShader(program, vertexShader);
        glFunctions->glDetachShader(program, fragmentShader);
        glFunctions->glDeleteShader(vertexShader);
        glFunctions->glDeleteShader(fragmentShader);
        glFunctions->glDeleteProgram(program);
    }
    // Zeroed so that a second call finds nothing to delete.
    program = 0;
    vertexShader = 0;
    fragmentShader = 0;
    for (GLint &location : uniformLocations)
        location = 0;
}

void GLPlayer::GLPlayerPrivate::buildProgram()
{
    if (!glFunctions)
        return;
    QOpenGLFunctions *f = glFunctions;
    // A rebuild, as on a double click, must free the old program before its names are overwritten.
    tearDownProgram();
    vertexShader = f->glCreateShader(GL_VERTEX_SHADER);
    fragmentShader = f->glCreateShader(GL_FRAGMENT_SHADER);

    Settings *settings = Settings::instance();
    const QByteArray vertexSource
        = readShader(settings->value(vertexShaderKey(), QStringLiteral("VertexShader")).toString()).toLatin1();
    const QByteArray fragmentSource
        = readShader(settings->value(fragmentShaderKey(), QStringLiteral("FragmentShader")).toString()).toLatin1();
    // These point into the two byte arrays, which must stay alive until glShaderSource has copied
    // the text. The null lengths passed there mean that the text ends at its zero byte.
    const char *vertexText = vertexSource.constData();
    const char *fragmentText = fragmentSource.constData();
    f->glShaderSource(vertexShader, 1, &vertexText, nullptr);
    f->glShaderSource(fragmentShader, 1, &fragmentText, nullptr);

    // A shader that fails to compile is logged and the build goes on; the link status then reports
    // the failure for the whole program. The status is set to 0 before each query, so that one
    // writing nothing counts as failed.
    GLint compiled = 0;
    f->glCompileShader(vertexShader);
    f->glGetShaderiv(vertexShader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        qCDebug(lcLibrary) << "Vertex shader compiled";
    else
        qCDebug(lcLibrary).noquote() << "Failed to compile the vertex shader" << infoLog(f, vertexShader, false);

    compiled = 0;
    f->glCompileShader(fragmentShader);
    f->glGetShaderiv(fragmentShader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        qCDebug(lcLibrary) << "Fragment shader compiled";
    else
        qCWarning(lcLibrary).noquote() << "Failed to compile the fragment shader" << infoLog(f, fragmentShader, false);

    // Errors left by earlier calls are not the attachments'.
    clearGlErrors(f);
    program = f->glCreateProgram();
    f->glAttachShader(program, vertexShader);
    if (f->glGetError() != GL_NO_ERROR)
        qCWarning(lcLibrary) << "Failed to attach vertex shader";
    // The check above also cleared any error it found, so the next check speaks for this call
    // alone.
    f->glAttachShader(program, fragmentShader);
    if (f->glGetError() != GL_NO_ERROR)
        qCWarning(lcLibrary) << "Failed to attach fragment shader";
    f->glLinkProgram(program);
    GLint linked = 0;
    f->glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A failed link sets no error state of its own; its status says it.
    if (f->glGetError() != GL_NO_ERROR || !linked)
        qCWarning(lcLibrary).noquote() << "Failed to link program" << infoLog(f, program, true);

    // The order must match uniformValues, as paintGL() pairs the two by index. A name the linked
    // program does not use gets location -1, which glUniform1f ignores silently.
    const char *const names[4] = {"R", "G", "B", "Brightness"};
    for (int i = 0; i < 4; ++i)
        uniformLocations[i] = f->glGetUniformLocation(program, names[i]);
}

// Runs when the context goes and again from the destructor; everything is zeroed here, so the
// second run does nothing. The program goes first because tearing it down needs glFunctions.
void GLPlayer::GLPlayerPrivate::releaseGlResources()
{
    tearDownProgram();
    if (texture) {
        owner->glDeleteTextures(1, &texture);
        texture = 0;
    }
    glFunctions = nullptr;
    legacy = nullptr;
}

void GLPlayer::GLPlayerPrivate::setProjection(int width, int height)
{
    if (!legacy)
        return;
    legacy->glMatrixMode(GL_PROJECTION);
    legacy->glLoadIdentity();
    // Puts the origin in the middle of the widget with y upwards: 640 by 480 gives x from -320 to
    // 320 and y from -240 to 240. Halves are whole numbers, so a width of 641 gives the same range
    // as 640.
    legacy->glOrtho(-(width / 2), width / 2, -(height / 2), height / 2, 0, 10);
    legacy->glMatrixMode(GL_MODELVIEW);
}

void GLPlayer::setSplashMessageHook(const SplashMessageHook &hook)
{
    splashMessageHook() = hook;
}

GLPlayer::GLPlayer(QWidget *parent)
    : QOpenGLWidget(parent)
    , d(new GLPlayerPrivate(this))
{
    if (splashMessageHook())
        splashMessageHook()(tr("Initializing OpenGL..."));
}

GLPlayer::~GLPlayer()
{
    // There is no context if the widget was never initialised, and then there are no GL objects
    // either.
    if (context()) {
        // The base class destroys the context after d is deleted; its aboutToBeDestroyed signal
        // must not reach the lambda from initializeGL(), which uses d.
        disconnect(context(), nullptr, this, nullptr);
        makeCurrent();
        d->releaseGlResources();
        doneCurrent();
    }
    delete d;
}

bool GLPlayer::usesShaders() const
{
    return d->glFunctions != nullptr;
}

QSize GLPlayer::textureSize() const
{
    return d->textureSize;
}

// With the debug setting on, "VertexShader" is looked for as VertexShader.txt beside the user's
// settings file; if that cannot be used, or the setting is off, the built-in resource of that name
// is taken. When both are missing the result is empty, and buildProgram() carries on with the
// empty text.
QString GLPlayer::readShader(const QString &name)
{
    if (Settings::instance()->value(debugShaderKey(), false).toBool()) {
        const QString folder = userShaderFolder();
        // A name with a separator would reach outside the folder.
        if (!folder.isEmpty() && !name.isEmpty() && !name.contains(QLatin1Char('/'))) {
            const QString path = QDir(folder).filePath(name + QStringLiteral(".txt"));
            // Read on the GUI thread: a FIFO of that name is not waited on.
            QFile file;
            if (QFileInfo::exists(path) && FileUtils::openRegularFile(file, path)) {
                // Line ends written as CR LF reach the shader compiler as plain LF.
                file.setTextModeEnabled(true);
                qCDebug(lcLibrary) << "readShader: reading shader information from file:"
                                   << QFileInfo(path).absoluteFilePath();
                return shaderText(file.readAll());
            }
        }
    }
    initShaderResources();
    const QResource resource(QStringLiteral(":/shaders/%1").arg(name), QLocale::system());
    if (resource.isValid())
        return shaderText(getResourceData(resource));
    qCWarning(lcLibrary) << "Could not read shader:" << name;
    return QString();
}

// May be called from the player thread or the GUI thread; a null picture clears the display.
void GLPlayer::push(Media::Picture picture)
{
    // Copied at once: the decoder reuses its memory.
    const Media::OwnedPicture copy
        = picture.isNull() ? Media::OwnedPicture() : Media::OwnedPicture::createByCopying(picture);
    if (QThread::currentThread() == thread()) {
        // Makes pictures still on the way too late: one sent at generation 3 arrives when the
        // count is 4, and event() drops it instead of replacing this newer one.
        ++d->generation;
        d->takePicture(copy);
        QCoreApplication::postEvent(this, new ThreadSafeUpdateEvent, Qt::NormalEventPriority);
        // Told from the event loop: the caller may hold a lock getImage() takes.
        if (!copy.picture().isNull())
            QMetaObject::invokeMethod(
                this, [this] { tellShown(); }, Qt::QueuedConnection);
        return;
    }
    // A GUI thread that far behind would pile up pictures.
    if (d->picturesOnTheWay.fetch_add(1) >= maximumPicturesOnTheWay) {
        // fetch_add returned the count before this picture. With 12 waiting, the thirteenth sees
        // 12, takes its own count back and is dropped.
        --d->picturesOnTheWay;
        return;
    }
    // The event queue owns the event, and event() lowers the count when it arrives.
    QCoreApplication::postEvent(this, new ThreadSafeUpdateEvent(copy, d->generation.load()), Qt::NormalEventPriority);
}

bool GLPlayer::hasRoomForPicture() const
{
    // True for this moment only, as another thread may push meanwhile; push() therefore counts
    // again for itself.
    return d->picturesOnTheWay.load() < maximumPicturesOnTheWay;
}

bool GLPlayer::event(QEvent *event)
{
    if (event->type() == ThreadSafeUpdateEvent::EventType) {
        // The type is a user type, which other code may post too.
        const auto *request = dynamic_cast<ThreadSafeUpdateEvent *>(event);
        if (request && request->bringsPicture()) {
            // Lowered for late pictures too, since they no longer wait; otherwise dropped ones
            // would use up the room for good.
            --d->picturesOnTheWay;
            if (request->generation() == d->generation.load()) {
                d->takePicture(request->picture());
                update();
                if (!request->picture().picture().isNull())
                    tellShown();
                return true;
            }
        }
        // Reached by requests without a picture and by late ones, whose picture is ignored.
        update();
        return true;
    }
    return QOpenGLWidget::event(event);
}

void GLPlayer::setAspectRatio(const Media::AspectRatio &ratio)
{
    if (d->aspectRatio == ratio)
        return;
    d->aspectRatio = ratio;
    update();
}

void GLPlayer::setImageScaling(bool scaling)
{
    if (d->imageScaling == scaling)
        return;
    d->imageScaling = scaling;
    update();
}

void GLPlayer::setBorderColor(const QColor &colour)
{
    if (d->borderColour == colour)
        return;
    d->borderColour = colour;
    update();
}

QSize GLPlayer::targetSize(const QSize &available, const QSize &displaySize, const Media::AspectRatio &pictureRatio,
    const Media::AspectRatio &forcedRatio, bool imageScaling)
{
    // Without a picture the display size is invalid, with a height of -1, and the whole available
    // area is the answer.
    const int h = displaySize.height();
    if (h <= 0)
        return available;
    // A forced ratio wins unless it is Square, which counts as nothing forced; then comes the
    // picture's own ratio, then its display size. A 720 by 576 picture has 1.25 from its size, but
    // a stated 16:9 makes its natural size 1024 by 576.
    double ratio = double(displaySize.width()) / h;
    if (forcedRatio.isValid() && forcedRatio != Media::AspectRatio(Media::AspectRatio::Square))
        ratio = forcedRatio.ratio();
    else if (pictureRatio.isValid())
        ratio = pictureRatio.ratio();
    // Media state ratios of any pair of 32-bit terms: the natural width can lie far beyond an int.
    return fitInBox(ratio * h, h, available, imageScaling);
}

namespace {

QSize displaySizeOf(const Media::Picture &picture)
{
    return picture.isNull() ? QSize() : QSize(picture.displaySize().width(), picture.displaySize().height());
}

} // namespace

QSize GLPlayer::targetSize(const QSize &available) const
{
    // Copied under the lock and worked on after it, so a thread storing a picture is not held up
    // by the calculation.
    Media::OwnedPicture current;
    {
        QMutexLocker lock(&d->mutex);
        current = d->currentPicture;
    }
    const Media::Picture &picture = current.picture();
    return targetSize(available, displaySizeOf(picture), picture.displayAspectRatio(), d->aspectRatio, d->imageScaling);
}

QImage GLPlayer::getImage() const
{
    Media::OwnedPicture current;
    {
        QMutexLocker lock(&d->mutex);
        current = d->currentPicture;
    }
    const Media::Picture &picture = current.picture();
    if (picture.isNull())
        return QImage();
    // The size paintGL() starts from, without the few units it takes off for the border.
    const QSize target
        = targetSize(size(), displaySizeOf(picture), picture.displayAspectRatio(), d->aspectRatio, d->imageScaling);
    // The ratio of the image is ignored on purpose: the target already has the ratio to show, and
    // keeping the image's own would undo a forced one. Targets up to 32 high are scaled the fast
    // way.
    return picture.convertDisplayToQImage().scaled(
        target, Qt::IgnoreAspectRatio, target.height() > 32 ? Qt::SmoothTransformation : Qt::FastTransformation);
}

QPointF GLPlayer::getImagePos(const QPoint &point)
{
    return relativePositionInCentredPicture(point, size(), targetSize(size()));
}

void GLPlayer::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Edited shader files take effect without a restart.
    if (d->glFunctions) {
        // Outside initializeGL(), resizeGL() and paintGL() the context is not made current by the
        // widget.
        makeCurrent();
        d->buildProgram();
        doneCurrent();
    }
    update();
    event->accept();
}

bool GLPlayer::npotTexturesSupported() const
{
    return hasOpenGLFeature(QOpenGLFunctions::NPOTTextures);
}

void GLPlayer::initializeGL()
{
    // Must come before the other GL calls, which go through the functions resolved here.
    initializeOpenGLFunctions();
    // A context made again (the widget moved to another window) gets its objects anew.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        // The signal may arrive while another context is current, and the deletes would then hit
        // the wrong one.
        makeCurrent();
        d->releaseGlResources();
        doneCurrent();
    });
    // Null when the context has no such functions, as in a core profile; paintGL() then stops
    // after clearing.
    d->legacy = context()->versionFunctions<QOpenGLFunctions_2_0>();
    if (d->legacy)
        d->legacy->initializeOpenGLFunctions();
    else
        qCWarning(lcLibrary) << "GLPlayer: the context offers no fixed-function pipeline; nothing will be drawn";

    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    QString text = QStringLiteral("\n  OpenGL Information:\n");
    text += QStringLiteral("    Vendor: %1\n").arg(glString(this, GL_VENDOR));
    text += QStringLiteral("    Renderer: %1\n").arg(glString(this, GL_RENDERER));
    text += QStringLiteral("    Version: %1\n").arg(glString(this, GL_VERSION));
    text += QStringLiteral("    Extensions: %1\n").arg(glString(this, GL_EXTENSIONS));
    for (const char *version : {"1_1", "1_2", "1_3", "1_4", "1_5", "2_0"})
        text += QStringLiteral("    GL_VERSION_%1: %2\n").arg(QLatin1String(version)).arg(1);
    text += QStringLiteral("          is valid: %1\n").arg(context()->isValid() ? 1 : 0);
    text += QStringLiteral("    Max. tex. size: %1\n").arg(maxTextureSize);
    // The queries above can leave an error behind, for example the one for extensions, which later
    // checks would take for their own.
    clearGlErrors(this);
    qCDebug(lcLibrary).noquote() << "info:" << text;

    const bool shaderSupport = hasOpenGLFeature(QOpenGLFunctions::Shaders);
    // The context's own shader support decides only where no value is stored.
    d->useShaders = Settings::instance()->value(disableShaderKey(), shaderSupport).toBool();
    if (d->useShaders) {
        // Must be set before buildProgram(), which does nothing without it.
        d->glFunctions = this;
        if (Settings::instance()->value(debugShaderKey(), false).toBool()) {
            qCDebug(lcLibrary).noquote() << "Fragment Shader:" << readShader(QStringLiteral("FragmentShader"));
            qCDebug(lcLibrary).noquote() << "Vertex Shader:" << readShader(QStringLiteral("VertexShader"));
        }
        d->buildProgram();
    }
    glEnable(GL_TEXTURE_2D);
    // Only the name is made here; paintGL() gives the texture its image and size.
    glGenTextures(1, &d->texture);
}

void GLPlayer::resizeGL(int width, int height)
{
    glViewport(0, 0, width, height);
    d->setProjection(width, height);
}

void GLPlayer::paintGL()
{
    // The picture and its flag are taken under the lock; the conversion and drawing run without
    // it, so the player thread never finds the display busy for long.
    if (!d->mutex.tryLock())
        return;
    // Held to the end of the paint, so a picture stored meanwhile cannot take away the one being
    // drawn.
    const Media::OwnedPicture working = d->currentPicture;
    const bool upload = d->newPicture;
    // Repaints of the same picture then reuse the texture, for instance after a resize.
    d->newPicture = false;
    d->mutex.unlock();
    const Media::Picture &picture = working.picture();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    d->setProjection(width(), height());
    if (!d->legacy)
        return;
    QOpenGLFunctions_2_0 *gl = d->legacy;

    QSize target
        = targetSize(size(), displaySizeOf(picture), picture.displayAspectRatio(), d->aspectRatio, d->imageScaling);
    int w = target.width();
    int h = target.height();

    if (!picture.isNull() && d->borderColour.isValid()) {
        // A picture that touches the widget's edge leaves no room for the border, so it is made
        // smaller. In a widget of 640 by 480, a picture of 640 by 360 becomes 636 by 356, and the
        // border around it 638 by 358.
        if (w == width() || h == height()) {
            w -= 4;
            h -= 4;
        }
        // Made even so that the halves below are whole numbers and both sides lie equally far from
        // the middle.
        w -= w % 2;
        h -= h % 2;
        // With texturing on, the polygon would be filled from the picture's texture instead of the
        // plain border colour.
        glDisable(GL_TEXTURE_2D);
        gl->glColor3f(
            GLfloat(d->borderColour.redF()), GLfloat(d->borderColour.greenF()), GLfloat(d->borderColour.blueF()));
        // One unit beyond the picture on each side. The polygon is filled, and the picture drawn
        // over it later leaves just this rim visible.
        const GLfloat x = GLfloat(w + 2) / 2;
        const GLfloat y = GLfloat(h + 2) / 2;
        gl->glBegin(GL_POLYGON);
        gl->glVertex2f(-x, y);
        gl->glVertex2f(x, y);
        gl->glVertex2f(x, -y);
        gl->glVertex2f(-x, -y);
        gl->glEnd();
        glEnable(GL_TEXTURE_2D);
    }

    if (upload && !picture.isNull()) {
        const GLTextureBuilder::Packing packing
            = d->glFunctions ? GLTextureBuilder::Packing::YCbCr : GLTextureBuilder::Packing::Rgb;
        // If the build fails, the earlier texture and its size stay in use; the flag is already
        // cleared, so the next try comes with the next picture.
        if (d->textureBuilder.build(picture, npotTexturesSupported(), packing)) {
            const QSize size = d->textureBuilder.size();
            glBindTexture(GL_TEXTURE_2D, d->texture);
            // No mipmaps are uploaded, and GL's default minifying filter needs them: without this
            // line the texture would count as incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(d->textureFilter));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(d->textureFilter));
            // The rows are tight.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // GL_RGB stands for three channels of a byte each; on the shader path they carry
            // YCbCr. A row of 5 texels takes 15 bytes, which the default alignment of 4 would read
            // as 16 and so slant the picture.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, size.width(), size.height(), 0, GL_RGB, GL_UNSIGNED_BYTE,
                d->textureBuilder.bytes().constData());
            d->textureSize = size;
        }
    }

    if (d->glFunctions) {
        // Comes before the uniforms, because glUniform1f sets them in the program in use.
        glUseProgram(d->program);
        for (int i = 0; i < 4; ++i)
            glUniform1f(d->uniformLocations[i], d->uniformValues[i]);
    } else {
        // Texture colours are multiplied by the current colour by default, so the border colour
        // left from above would tint the picture.
        gl->glColor3f(1.0f, 1.0f, 1.0f);
        glEnable(GL_TEXTURE_2D);
    }

    if (!picture.isNull()) {
        glBindTexture(GL_TEXTURE_2D, d->texture);
        const GLfloat x = GLfloat(w) / 2;
        const GLfloat y = GLfloat(h) / 2;
        // Texture coordinate 0, 0 goes to the upper left corner, so the first row uploaded is
        // drawn at the top although y points upwards.
        gl->glBegin(GL_QUADS);
        gl->glTexCoord2f(0, 0);
        gl->glVertex2f(-x, y);
        gl->glTexCoord2f(1, 0);
        gl->glVertex2f(x, y);
        gl->glTexCoord2f(1, 1);
        gl->glVertex2f(x, -y);
        gl->glTexCoord2f(0, 1);
        gl->glVertex2f(-x, -y);
        gl->glEnd();
    }

    // The border of the next paint is drawn by the fixed-function pipeline, which a program left
    // in use would replace.
    if (d->glFunctions)
        glUseProgram(0);
}
