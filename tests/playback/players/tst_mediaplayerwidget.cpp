/*
 * Drives a MediaPlayerWidget with direct calls, hand-made Qt events and scripted controls, then
 * checks the display it chose, the speed it asks for, its drop and drag signals, the pixels on
 * screen and the pictures it reports. Each test builds its own widget, so what tests share is the
 * Settings singleton and the static OpenGL probe. Both are changed before the widget is
 * constructed and put back by cleanup(). Plain comparisons state what must hold at once; the QTRY_
 * macros run the event loop for results that come from it or from the player thread.
 */
#include "playback/PlayerThreadDoubles.h"
#include "playback/ScriptedControl.h"
#include "playback/players/MediaPlayerThread.h"
#include "playback/players/MediaPlayerWidget.h"
#include "util/settings/Settings.h"

#include <QDataStream>
#include <QGLFormat>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>
#include <thread>

namespace {
// Streams the values one by one, not as a QList, so no element count goes in front: ids({4, 9}) is
// 8 bytes, two big-endian 32-bit numbers.
QByteArray ids(const QList<int> &values)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (int value : values)
        stream << value;
    return bytes;
}

// The 60x40 size matters to the tests that compute where the picture lies in the widget. RGB32 has
// no alpha, so pixels read back compare equal to opaque colours.
QImage solid(const QColor &colour)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}
} // namespace

class TestMediaPlayerWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Comes before the tests' first use of Settings::instance(), so values they store go to
        // the temporary folder.
        Settings::setConfFile(m_settings.filePath("zuredi.conf"));
        MediaPlayerWidget::setOpenGLProbe([] { return false; });
    }
    // Qt Test runs this after each data row, also a failed one. A failed check returns from the
    // test at once, so a restore at the end of the test body would be skipped.
    void cleanup()
    {
        Settings::instance()->remove(Settings::Key("nogl"));
        MediaPlayerWidget::setOpenGLProbe([] { return false; });
    }

    void displayChoice_data()
    {
        QTest::addColumn<bool>("openGL");
        QTest::addColumn<bool>("noGl");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("no OpenGL") << false << false << int(QtDebugMsg) << "OpenGL: not used";
        // The probe reports OpenGL here, so only the setting can explain display kind 0. In the
        // row above it is the other way round.
        QTest::newRow("nogl set") << true << true << int(QtDebugMsg) << "OpenGL: disabled";
    }
    void displayChoice()
    {
        QFETCH(bool, openGL);
        QFETCH(bool, noGl);
        QFETCH(int, type);
        QFETCH(QString, message);
        MediaPlayerWidget::setOpenGLProbe([openGL] { return openGL; });
        Settings::instance()->setValue(Settings::Key("nogl"), noGl, Settings::LocalStore);
        // Also a check: Qt Test fails the row if the message never comes. It is set up before the
        // widget exists, so a message logged during construction counts.
        QTest::ignoreMessage(QtMsgType(type), qPrintable(message));
        MediaPlayerWidget widget;
        QCOMPARE(widget.currentDisplayKind(), 0);
        // A null picture must not bring about a switch of display.
        widget.push(Media::Picture());
        QCOMPARE(widget.currentDisplayKind(), 0);
    }

    void speedRequests()
    {
        MediaPlayerWidget widget;
        // Requests are whole speeds cut towards zero: 2.9 gives 2 where rounding would give 3, and
        // -1.5 gives -1 where rounding down would give -2.
        widget.setSpeed(2.9);
        QCOMPARE(widget.requestedSpeed(), 2);
        widget.setSpeed(-1.5);
        QCOMPARE(widget.requestedSpeed(), -1);
        widget.setPlaybackSuspended(false);
        QCOMPARE(widget.requestedSpeed(), 1);
        // Leaves the request at 0, so a startLoop() that asked for play would show in the check
        // after it.
        widget.setPlaybackSuspended(true);
        QCOMPARE(widget.requestedSpeed(), 0);
        // Nothing playable: startLoop asks for nothing.
        widget.startLoop();
        QCOMPARE(widget.requestedSpeed(), 0);
        widget.setMuted(true);
        QVERIFY(widget.isMuted());
    }

    void drops_data()
    {
        // An empty format means no custom payload, an empty "emitted" means no signal at all, and
        // "entered" is whether the drag enter is accepted.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("emitted");
        QTest::addColumn<bool>("entered");
        QTest::newRow("clip") << "application/preview/clip.id" << ids({42}) << QStringList() << "clip 42" << true;
        QTest::newRow("log entry") << "application/preview/log.id" << ids({4, 9}) << QStringList() << "log 4 9" << true;
        QTest::newRow("marker") << "application/preview/marker.id" << ids({5, 11}) << QStringList() << "marker 5 11"
                                << true;
        // A marker needs two ids. The enter is accepted on the format alone, and the drop then
        // emits nothing.
        QTest::newRow("short marker") << "application/preview/marker.id" << ids({5}) << QStringList() << "" << true;
        QTest::newRow("a file") << "" << QByteArray() << QStringList {"/media/a.mov"} << "file /media/a.mov" << true;
        QTest::newRow("first file wins") << "" << QByteArray() << QStringList {"/media/a.mxf", "/media/b.mov"}
                                         << "file /media/a.mxf" << true;
        // Only the first file decides: /media/b.mov behind the list is not taken instead, though
        // the enter is accepted.
        QTest::newRow("xml first") << "" << QByteArray() << QStringList {"/media/list.xml", "/media/b.mov"} << ""
                                   << true;
        QTest::newRow("aaf first") << "" << QByteArray() << QStringList {"/media/x.aaf"} << "" << true;
        // The suffix is compared with case, so .XML is not held back as .xml is.
        QTest::newRow("upper-case XML is a file")
            << "" << QByteArray() << QStringList {"/media/list.XML"} << "file /media/list.XML" << true;
        QTest::newRow("remote only") << "" << QByteArray() << QStringList {"http://host/a.mov"} << "" << false;
        QTest::newRow("text") << "text/plain" << QByteArray("hello") << QStringList() << "" << false;
    }
    void drops()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, files);
        QFETCH(QString, emitted);
        QFETCH(bool, entered);
        MediaPlayerWidget widget;
        // All four signals write to one list, so a wrong signal, or a second one, fails the
        // comparison as surely as a missing one.
        QStringList seen;
        connect(&widget, &MediaPlayerWidget::clipDropped, [&](int id) { seen << QString("clip %1").arg(id); });
        connect(&widget, &MediaPlayerWidget::logEntryDropped,
            [&](int clip, int entry) { seen << QString("log %1 %2").arg(clip).arg(entry); });
        connect(&widget, &MediaPlayerWidget::markerDropped,
            [&](int clip, int marker) { seen << QString("marker %1 %2").arg(clip).arg(marker); });
        connect(&widget, &MediaPlayerWidget::fileDropped, [&](const QString &path) { seen << "file " + path; });
        QMimeData data;
        if (!format.isEmpty())
            data.setData(format, payload);
        QList<QUrl> urls;
        for (const QString &file : files)
            urls << (file.startsWith("http") ? QUrl(file) : QUrl::fromLocalFile(file));
        if (!urls.isEmpty())
            data.setUrls(urls);

        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Starts out refused, so an accepted event afterwards is the result of its handling.
        enter.setAccepted(false);
        QApplication::sendEvent(&widget, &enter);
        QCOMPARE(enter.isAccepted(), entered);
        // Sent even where the enter was refused, so for "remote only" and "text" the drop handling
        // itself has to emit nothing.
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &drop);
        QCOMPARE(seen, emitted.isEmpty() ? QStringList() : QStringList {emitted});
    }

    void stillImagesAndBorders()
    {
        MediaPlayerWidget widget;
        widget.resize(100, 80);
        widget.show();
        widget.push(solid(Qt::blue));
        QCOMPARE(widget.getImage().pixelColor(30, 20), QColor(Qt::blue));
        // Declared after the widget, so it is destroyed first, while the widget it is attached to
        // still exists.
        ScriptedControl control(&widget);
        // Set before attaching and with no signal sent: the border must follow the state the
        // control already has.
        control.current = PreviewInterface::Recording;
        widget.setControlInterface(&control);
        QImage shown = widget.grab().toImage();
        // The picture is centred at its own size: (100 - 60) / 2 = 20 across and (80 - 40) / 2 =
        // 20 down. Its top left pixel is where the border is painted.
        const QRect picture(20, 20, 60, 40);
        QCOMPARE(shown.pixelColor(picture.topLeft()), QColor(255, 0, 0));
        control.current = PreviewInterface::Playing;
        emit control.stateChanged(PreviewInterface::Playing);
        shown = widget.grab().toImage();
        QCOMPARE(shown.pixelColor(picture.topLeft()), QColor(0, 160, 0));
    }

    // The busy text sits over the middle of the picture, stays there when the widget is resized,
    // leaves the picture its size and goes with an empty text.
    void busyTextOverThePicture()
    {
        MediaPlayerWidget widget;
        widget.resize(200, 120);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        widget.push(solid(Qt::blue));
        // The display, made before any text.
        QWidget *display = widget.findChild<QWidget *>();
        QVERIFY(display);
        const QSize picture = display->size();
        QVERIFY(widget.busyText().isEmpty());
        widget.setBusyText(QStringLiteral("Opening"));
        QCOMPARE(widget.busyText(), QStringLiteral("Opening"));
        auto *label = widget.findChild<QLabel *>(QStringLiteral("busyText"));
        QVERIFY(label);
        QVERIFY(label->isVisible());
        QCOMPARE(label->accessibleName(), QStringLiteral("Opening"));
        // QRect::center() works in whole pixels, 99 for a width of 200, so one pixel of difference
        // is allowed.
        QVERIFY(qAbs(label->geometry().center().x() - widget.rect().center().x()) <= 1);
        QVERIFY(qAbs(label->geometry().center().y() - widget.rect().center().y()) <= 1);
        QCOMPARE(display->size(), picture);
        // Clicks reach the picture under the text.
        QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));
        widget.resize(400, 300);
        // The middle moves from 99 to 199, so the wait cannot pass on the old place. Once x is
        // right, y has to be right too.
        QTRY_VERIFY(qAbs(label->geometry().center().x() - widget.rect().center().x()) <= 1);
        QVERIFY(qAbs(label->geometry().center().y() - widget.rect().center().y()) <= 1);
        widget.setBusyText(QString());
        QVERIFY(widget.busyText().isEmpty());
        QVERIFY(!label->isVisible());
    }

    void dragsStartBeyondTheDistance()
    {
        MediaPlayerWidget widget;
        widget.resize(100, 80);
        widget.show();
        widget.push(solid(Qt::blue));
        QSignalSpy drags(&widget, &MediaPlayerWidget::dragStarted);
        const int distance = QApplication::startDragDistance();
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
        // Exactly the start distance from the press is not enough; it must be exceeded. A move
        // names no button of its own, the one held is in the buttons argument.
        QMouseEvent near(QEvent::MouseMove, QPointF(40 + distance, 40), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &near);
        QCOMPARE(drags.count(), 0);
        // Now distance + 10 from the press, which starts one drag.
        QMouseEvent far(QEvent::MouseMove, QPointF(50 + distance, 40), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &far);
        QCOMPARE(drags.count(), 1);
        QVERIFY(drags.at(0).at(0).toPointF().x() > 0.5);
        // Off the picture: no drag.
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        // Far enough for a drag at distance + 10, so only the press in the margin, outside the
        // picture that begins at (20, 20), explains that none starts.
        QMouseEvent off(QEvent::MouseMove, QPointF(2, 12 + distance), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &off);
        QCOMPARE(drags.count(), 1);
    }

    // In a real window with OpenGL: still images go to the simple display, pictures back to the
    // OpenGL one; a push from another thread goes to the display shown and the GUI thread
    // switches back.
    void displaySwitches()
    {
        if (QGuiApplication::platformName() != "xcb")
            QSKIP("needs a real window system");
        MediaPlayerWidget::setOpenGLProbe([] { return QGLFormat::hasOpenGL(); });
        MediaPlayerWidget widget;
        widget.resize(100, 80);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QCOMPARE(widget.currentDisplayKind(), 1);
        // Kept to check later that the same display object comes back instead of a new one.
        Player *gl = widget.currentDisplay();
        widget.push(solid(Qt::blue));
        QCOMPARE(widget.currentDisplayKind(), 0);
        QVERIFY(!dynamic_cast<QWidget *>(gl)->isVisible());
        Media::OwnedPicture picture(Media::FrameFormat::PackingYUV422P, Media::FrameFormat::DominanceProgressive,
            Media::FrameFormat::PhysicalDominanceUndefined, Media::FrameGeometry::simple(8, 4), Media::ColorTable());
        std::thread player([&] { widget.push(picture.picture()); });
        // While the GUI thread waits here its event loop does not run, so the switch cannot have
        // happened yet and the next check of kind 0 is not a race.
        player.join();
        QCOMPARE(widget.currentDisplayKind(), 0);
        QTRY_COMPARE(widget.currentDisplayKind(), 1);
        QCOMPARE(widget.currentDisplay(), gl);
        QVERIFY(dynamic_cast<QWidget *>(gl)->isVisible());
        widget.push(solid(Qt::red));
        // Pushed from the GUI thread, the picture switches the display before push() returns,
        // hence no waiting.
        widget.push(picture.picture());
        QCOMPARE(widget.currentDisplayKind(), 1);
    }

    // The widget's own thread plays a control's frames onto the display shown.
    void playsAControl()
    {
        // Declared before the widget so that it outlives the widget and its player thread.
        RecordingAudioSystem audio;
        MediaPlayerWidget widget;
        widget.resize(100, 80);
        widget.show();
        ScriptedControl control(&widget);
        control.setStartTime(Media::Timecode::fromFrameCount(250, control.rate));
        ScriptedFrameInput *input = control.play(new ScriptedFrameInput(5, 2));
        widget.setControlInterface(&control);
        QCOMPARE(widget.controlInterface(), &control);
        // The clip starts at frame 250, so 253 is position 3. The loop then plays on to position 4
        // and the speed falls back to 0.
        widget.setCurrentTimecode(Media::Timecode::fromFrameCount(253, control.rate));
        QTRY_COMPARE(input->pos(), 3);
        QTRY_VERIFY(!widget.getImage().isNull());
        widget.startLoop();
        QTRY_COMPARE(input->pos(), 4);
        QTRY_VERIFY(audio.log.contains("playout"));
        QTRY_COMPARE(widget.speed(), 0.0);
        // A control that goes while attached lets go of the thread first.
        {
            ScriptedControl passing(&widget);
            // Long enough to be still playing when the scope ends, so the control is destroyed
            // under a running thread.
            passing.play(new ScriptedFrameInput(100000));
            widget.setControlInterface(&passing);
            widget.startLoop();
            QTRY_VERIFY(passing.position() > 2);
        }
        // Checked with no event loop in between: the thread and the widget must both have dropped
        // the control by the time its destructor is done.
        QVERIFY(!widget.playerThread()->controlInterface());
        QCOMPARE(widget.controlInterface(), nullptr);
    }

    // Each new picture a display shows is told of once getImage() gives it, from the event loop
    // (a slot may read the picture then), and by the control that drives the widget as its frame
    // shown: a still image, and the pictures the widget's thread plays from the control; not a
    // picture scaled again, nor the frames of a control that no longer drives the widget.
    void picturesShownAreToldOf()
    {
        RecordingAudioSystem audio;
        MediaPlayerWidget widget;
        widget.resize(100, 80);
        widget.show();
        ScriptedControl control(&widget);
        // Made for the same widget but never attached, so it must not report any frame.
        ScriptedControl other(&widget);
        control.setStartTime(Media::Timecode::fromFrameCount(250, control.rate));
        widget.setControlInterface(&control);
        QSignalSpy shown(&widget, &MediaPlayerWidget::pictureShown);
        QSignalSpy otherFrames(&other, &PreviewInterface::frameShown);
        QList<QImage> seen;
        connect(&control, &PreviewInterface::frameShown, &widget, [&] { seen << control.getImage(); });

        widget.push(solid(Qt::blue));
        // Nothing is signalled from inside push(); the signal waits for the event loop.
        QCOMPARE(shown.count(), 0);
        QTRY_COMPARE(seen.size(), 1);
        QVERIFY(!seen.at(0).isNull());
        // Scaled again: the same picture.
        widget.setImageScaling(true);
        widget.push(solid(Qt::red));
        QTRY_COMPARE(seen.size(), 2);
        // One for blue and one for red. A signal for the rescaled picture would make it three.
        QCOMPARE(shown.count(), 2);
        QCOMPARE(seen.at(1).pixelColor(0, 0), QColor(Qt::red));

        // Its input is given while no thread plays the control, as the program's players do.
        widget.setControlInterface(nullptr);
        ScriptedFrameInput *input = control.play(new ScriptedFrameInput(5, 2));
        widget.setControlInterface(&control);
        widget.setCurrentTimecode(Media::Timecode::fromFrameCount(253, control.rate));
        QTRY_COMPARE(input->pos(), 3);
        // The two still images are in the list already, so more than 2 means a played frame has
        // come.
        QTRY_VERIFY(seen.size() > 2);
        QVERIFY(!seen.last().isNull());
        QCOMPARE(otherFrames.count(), 0);

        widget.setControlInterface(nullptr);
        const int before = seen.size();
        widget.push(solid(Qt::green));
        // Up to here each picture the widget reported was also seen through the control, so both
        // counts agree. With 3 before, green makes 4 shown while the control's list stays at 3.
        QTRY_COMPARE(shown.count(), before + 1);
        QCOMPARE(seen.size(), before);
        QCOMPARE(otherFrames.count(), 0);
    }

private:
    // A member, so the folder lasts for the whole run and is removed with the test object.
    QTemporaryDir m_settings;
};

QTEST_MAIN(TestMediaPlayerWidget)
#include "tst_mediaplayerwidget.moc"
