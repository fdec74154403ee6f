// The transport controls' road in a real window (run under Xvfb): an ingest preview's deck driven
// by clicks through the window, the buttons following the preview as it starts playing and
// recording, and a click of record while recording splitting the recording.
#include "FakePreview.h"
#include "FixtureResources.h"
#include "RealWindows.h"

#include "ui/time/TransportControls.h"
#include "ui/widgets/ImageButton.h"

#include <QtTest>

class TestTransportWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void driveADeck();
};

void TestTransportWindow::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "real windows: run through tests/support/ui/run-under-xvfb");
    FixtureResources::install();
}

void TestTransportWindow::driveADeck()
{
    TransportControls controls;
    FakePreview preview;
    preview.ingest = true;
    preview.recordable = true;
    preview.playState = PreviewInterface::Stopped;
    controls.setPreviewInterface(&preview);
    // The preview does what it is told and says so.
    QObject::connect(&controls, &TransportControls::playClicked, &preview,
        [&preview] { preview.changeState(PreviewInterface::Playing); });
    QObject::connect(&controls, &TransportControls::recordClicked, &preview, [&preview] {
        if (preview.playState != PreviewInterface::Recording)
            preview.changeState(PreviewInterface::Recording);
    });
    QVERIFY(RealWindows::showActive(&controls));
    auto *play = controls.findChild<ImageButton *>(QStringLiteral("play"));
    auto *record = controls.findChild<ImageButton *>(QStringLiteral("record"));
    auto *forward = controls.findChild<ImageButton *>(QStringLiteral("frame_forward"));

    RealWindows::click(play);
    QTRY_VERIFY(play->isActive());
    RealWindows::click(forward);
    QTRY_COMPARE(preview.calls, (QStringList {"play", "framesForward 1"}));

    RealWindows::click(record);
    QTRY_VERIFY(record->isActive());
    QCOMPARE(preview.calls.last(), QStringLiteral("startRecord"));
    QVERIFY(!forward->isEnabled());
    QVERIFY(record->hasFocus());
    RealWindows::click(record);
    QTRY_COMPARE(preview.calls.last(), QStringLiteral("chunkNow null"));
    controls.setPreviewInterface(nullptr);
}

QTEST_MAIN(TestTransportWindow)
#include "tst_transport_window.moc"
