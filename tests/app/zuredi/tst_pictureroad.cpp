// A picture dropped on the user's picture in the user details dialog, in real windows against
// qorm-standin on free ports, by the X server's own pointer and buttons (XTest). A child of this
// test logs in as the demo user and, once the main window has read the user, opens the details
// over it; beside the dialog a small window of its own offers a picture file to drag, and the
// child drags it onto the dialog's picture and lets go. The read of the picture is held on its background thread (a
// seam of the label, standing for a picture that takes long to read) while the window's GUI
// thread is watched: it turns on throughout, the label says that the picture is being read, and
// once the read is let go the label shows the picture, fitted to it.
#include "GuiGapProbe.h"
#include "LoginDriver.h"
#include "PrivateHome.h"
#include "Road.h"
#include "StandInPorts.h"

#include "FakeInput.h"
#include "app/zuredi/Startup.h"
#include "ui/widgets/ImageLabel.h"
#include "ui/widgets/UserButton.h"
#include "ui/widgets/UserDetailsDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const char ChildArgument[] = "--pictureroad-child";
// How many ticks (10 ms each) of the probe the window must turn while the read is held.
const int HeldTicks = 100;

bool exposed(QWidget *widget)
{
    return widget && widget->isVisible() && widget->window()->windowHandle()
        && widget->window()->windowHandle()->isExposed();
}

QPoint middleOf(QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// A window of the child's own that drags a file, as a file manager does, once pressed and moved.
class DragSource : public QLabel
{
public:
    DragSource(const QString &path, QWidget *parent)
        : QLabel(parent, Qt::Tool | Qt::FramelessWindowHint)
        , m_path(path)
    {
        setText(QStringLiteral("picture"));
        setAlignment(Qt::AlignCenter);
        resize(120, 80);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressed = event->pos();
        m_armed = true;
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_armed || (event->pos() - m_pressed).manhattanLength() < QApplication::startDragDistance())
            return;
        m_armed = false;
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(m_path)});
        drag->setMimeData(mime);
        LoginDriver::say(QStringLiteral("drag started"));
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        LoginDriver::say(QStringLiteral("drag ended: %1")
                             .arg(action == Qt::CopyAction ? QStringLiteral("copied") : QStringLiteral("not taken")));
    }

private:
    const QString m_path;
    QPoint m_pressed;
    bool m_armed = false;
};

// The road in the child's main window, a step per poll as the window gets there.
class PictureRoad : public QObject
{
public:
    PictureRoad(QMainWindow *window, const QString &screenshot, const QString &picture)
        : QObject(window)
        , m_window(window)
        , m_screenshot(screenshot)
        , m_picture(picture)
        , m_held(std::make_shared<QSemaphore>())
    {
        if (!m_input.isValid()) {
            LoginDriver::say(QStringLiteral("no fake input: %1").arg(m_input.error()));
            QTimer::singleShot(0, this, [this] { LoginDriver::keepPictureAndClose(m_window, m_screenshot); });
            return;
        }
        // Each read of a picture waits on the background thread until the road lets it go.
        const std::shared_ptr<QSemaphore> held = m_held;
        ImageLabel::setReadHookForTesting([held] { held->acquire(); });
        m_steps = {
            [this] { return openDetails(); },
            [this] { return showSource(); },
            [this] { return press(); },
            [this] { return dragOver(); },
            [this] { return reading(); },
            [this] { return answeringWhileHeld(); },
            [this] { return shown(); },
            [this] { return closeDetails(); },
        };
        connect(&m_poll, &QTimer::timeout, this, [this] { step(); });
        m_poll.start(20);
    }
    ~PictureRoad() override
    {
        m_held->release(100);
        ImageLabel::setReadHookForTesting(nullptr);
    }

private:
    void step()
    {
        if (m_step < m_steps.size() && m_steps.at(m_step)())
            ++m_step;
    }

    // The details of the user logged in, over the main window, once the window has read the
    // user (its user button turns on then), as the user button opens them.
    bool openDetails()
    {
        auto *button = m_window->findChild<UserButton *>();
        if (!button || !button->isEnabled())
            return false;
        Qorm::UserData user;
        user.setUserName(QStringLiteral("demo"));
        auto *dialog = new UserDetailsDialog(m_window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setUser(user);
        dialog->open();
        LoginDriver::say(QStringLiteral("opening the details"));
        return true;
    }

    bool showSource()
    {
        // Told every two seconds while it waits, for the story of a failure.
        int made = 0;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<UserDetailsDialog *>(widget);
            made += dialog ? 1 : 0;
            if (dialog && exposed(dialog))
                m_dialog = dialog;
        }
        if (++m_waits % 100 == 0) {
            LoginDriver::say(QStringLiteral("waiting for the details: dialogs %1, shown %2, label %3, source %4")
                                 .arg(made)
                                 .arg(m_dialog ? QStringLiteral("yes") : QStringLiteral("no"),
                                     exposed(m_label) ? QStringLiteral("shown") : QStringLiteral("not shown"),
                                     exposed(m_source) ? QStringLiteral("shown") : QStringLiteral("not shown")));
        }
        if (!m_dialog)
            return false;
        m_label = m_dialog->findChild<ImageLabel *>(QStringLiteral("label_thumbnail"));
        if (!exposed(m_label))
            return false;
        if (!m_source) {
            // A window of the dialog's own: the dialog's modality lets it take the pointer.
            m_source = new DragSource(m_picture, m_dialog);
            m_source->move(10, 10);
            m_source->show();
        }
        if (!exposed(m_source))
            return false;
        LoginDriver::say(QStringLiteral("label: %1x%2").arg(m_label->width()).arg(m_label->height()));
        return true;
    }

    bool press()
    {
        // From the press to the picture shown: the drag, the drop and the read.
        m_probe = std::make_unique<GuiGapProbe>();
        m_pressed = middleOf(m_source);
        m_input.moveTo(m_pressed);
        m_input.button(1, true);
        LoginDriver::say(QStringLiteral("pressed"));
        return true;
    }

    // In small moves, as a hand goes, onto the label, a pixel to and fro there; then let go.
    bool dragOver()
    {
        ++m_moves;
        const QPoint target = middleOf(m_label);
        if (m_moves <= 20) {
            m_input.moveTo(m_pressed + (target - m_pressed) * m_moves / 20);
            return false;
        }
        m_input.moveTo(target + QPoint(m_moves % 2, 0));
        if (m_moves < 30)
            return false;
        m_input.button(1, false);
        LoginDriver::say(QStringLiteral("released"));
        return true;
    }

    bool reading()
    {
        if (!m_label->isReading())
            return false;
        m_ticksAtDrop = m_probe->ticks();
        LoginDriver::say(QStringLiteral("reading: ") + m_label->notice());
        return true;
    }

    // The window turns on while the read is held; then the read goes on.
    bool answeringWhileHeld()
    {
        if (m_probe->ticks() < m_ticksAtDrop + HeldTicks)
            return false;
        LoginDriver::say(
            QStringLiteral("held: %1 ticks, still reading: %2, notice: %3")
                .arg(m_probe->ticks() - m_ticksAtDrop)
                .arg(m_label->isReading() ? QStringLiteral("yes") : QStringLiteral("no"), m_label->notice()));
        m_held->release();
        return true;
    }

    bool shown()
    {
        if (m_label->isReading())
            return false;
        const QPixmap picture = m_label->newImage();
        LoginDriver::say(QStringLiteral("picture: %1x%2").arg(picture.width()).arg(picture.height()));
        LoginDriver::say(QStringLiteral("notice after: ") + m_label->notice());
        LoginDriver::say(
            QStringLiteral("ran freely: ") + (m_probe->ranFreely() ? QStringLiteral("yes") : QStringLiteral("no")));
        LoginDriver::say(
            QStringLiteral("probe: ") + m_probe->report().replace(QLatin1Char('\n'), QLatin1String(" | ")));
        m_probe.reset();
        QTimer::singleShot(0, m_dialog, &QDialog::reject);
        return true;
    }

    bool closeDetails()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<UserDetailsDialog *>(widget) && widget->isVisible())
                return false;
        }
        m_poll.stop();
        LoginDriver::keepPictureAndClose(m_window, m_screenshot);
        return true;
    }

    QMainWindow *m_window;
    const QString m_screenshot;
    const QString m_picture;
    const std::shared_ptr<QSemaphore> m_held;
    FakeInput m_input;
    QList<std::function<bool()>> m_steps;
    int m_step = 0;
    QTimer m_poll;
    UserDetailsDialog *m_dialog = nullptr;
    ImageLabel *m_label = nullptr;
    DragSource *m_source = nullptr;
    QPoint m_pressed;
    int m_moves = 0;
    int m_waits = 0;
    int m_ticksAtDrop = 0;
    std::unique_ptr<GuiGapProbe> m_probe;
};

int runChild(int argc, char **argv)
{
    Road::Child child;
    if (!child.read(argc, argv))
        return 2;
    QTemporaryDir pictures;
    const QString picture = pictures.filePath(QStringLiteral("me.png"));
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    if (!pictures.isValid() || !image.save(picture, "PNG"))
        return 3;
    const QString screenshot = child.screenshot;
    int count = child.count();
    Startup::setLoginDialog([screenshot, picture] {
        Road::applyStandInIngestPorts();
        LoginDriver::driveLogin(
            screenshot, [screenshot, picture](QMainWindow *window) { new PictureRoad(window, screenshot, picture); });
        return Startup::runZurediLoginDialog();
    });
    return Startup::run(count, child.arguments.data());
}

} // namespace

class TestPictureRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void slowPictureDroppedOnTheUserPicture();

private:
    QTemporaryDir m_state;
    Road::StandInRun m_standin;
};

void TestPictureRoad::initTestCase()
{
    QVERIFY(m_state.isValid());
    const QString why = m_standin.start(
        QStringLiteral(QORM_STANDIN), m_state.filePath(QStringLiteral("stack")), Road::Deadline::functionMs);
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void TestPictureRoad::cleanupTestCase()
{
    m_standin.stop();
}

void TestPictureRoad::slowPictureDroppedOnTheUserPicture()
{
    Road::Deadline deadline;
    QTemporaryDir home;
    QVERIFY(home.isValid());
    Road::DrivenChild child;
    QProcessEnvironment environment = privateHomeEnvironment(home);
    environment.insert(QStringLiteral("ZUREDI_TRUSTED_CERTIFICATES"), m_standin.certificate);
    child.process.setProcessEnvironment(environment);
    child.process.start(QCoreApplication::applicationFilePath(),
        {QLatin1String(ChildArgument), QStringLiteral("drop"),
            QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(QStringLiteral("zuredi-pictureroad.png")),
            m_standin.ports.toList(), QStringLiteral("-admin"), QStringLiteral("127.0.0.1")});
    ROAD_WAIT_AT_MOST(deadline, child.ended(), child.report(), 120000);
    QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
        child.report().constData());
    QVERIFY2(!child.said(QStringLiteral("no fake input: ")), child.report().constData());
    QCOMPARE(child.line(QStringLiteral("drag ended: ")), QStringLiteral("copied"));
    // The drop returned at once; the label told of the read while it was held, the window turning.
    QCOMPARE(child.line(QStringLiteral("reading: ")), QStringLiteral("Reading the picture…"));
    QVERIFY2(child.line(QStringLiteral("held: "))
                 .endsWith(QStringLiteral("still reading: yes, notice: Reading the "
                                          "picture…")),
        child.report().constData());
    QVERIFY2(child.line(QStringLiteral("ran freely: ")) == QLatin1String("yes"), child.report().constData());
    // 400 x 300 fitted to the label.
    const QStringList label = child.line(QStringLiteral("label: ")).split(QLatin1Char('x'));
    const QStringList picture = child.line(QStringLiteral("picture: ")).split(QLatin1Char('x'));
    QCOMPARE(label.size(), 2);
    QCOMPARE(picture.size(), 2);
    QCOMPARE(QSize(picture.at(0).toInt(), picture.at(1).toInt()),
        QSize(400, 300).scaled(QSize(label.at(0).toInt(), label.at(1).toInt()), Qt::KeepAspectRatio));
    QCOMPARE(child.line(QStringLiteral("notice after: ")), QString());
    qInfo("%s", qPrintable(child.line(QStringLiteral("probe: "))));
}

int main(int argc, char **argv)
{
    if (argc >= 5 && qstrcmp(argv[1], ChildArgument) == 0)
        return runChild(argc, argv);
    QCoreApplication application(argc, argv);
    TestPictureRoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pictureroad.moc"
