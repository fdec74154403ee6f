// The logging preview's road in a real window: a sequence is handed over, the user clicks the
// play button, stops with the stop key and steps a frame with the right arrow, all reaching the
// player.
#include "FixtureResources.h"
#include "PreviewTestSupport.h"
#include "RealWindows.h"
#include "ScriptedModalCalls.h"

#include "app/preview/LoggingPreview.h"
#include "app/preview/PlayerActionHandler.h"
#include "playback/players/MediaPlayerWidget.h"
#include "ui/timeline/TimelineSlider.h"
#include "ui/widgets/ImageButton.h"
#include "util/settings/Settings.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

class TestLoggingPreviewWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playStopAndStep();

private:
    QTemporaryDir m_settings;
};

void TestLoggingPreviewWindow::initTestCase()
{
    Settings::setConfFile(m_settings.filePath("zuredi.conf"));
    FixtureResources::install();
    // The simple display: the window test is about the controls, not OpenGL.
    MediaPlayerWidget::setOpenGLProbe([] { return false; });
}

void TestLoggingPreviewWindow::playStopAndStep()
{
    FakePlayers::Script script;
    PreviewTest::Makers makers(&script);
    ScriptedModalCalls calls;
    PreviewTest::Servers servers;

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QGraphicsScene scene;
    auto *view = new QGraphicsView(&scene, &window);
    view->setFixedHeight(55);
    layout->addWidget(view);
    auto *slider = new TimelineSlider(&scene);
    auto *panel = new Logging::Preview(slider, &window, &makers, &calls, &servers);
    layout->addWidget(panel);
    window.resize(640, 480);
    PlayerActionHandler actions;
    actions.setWidget(&window);
    QVERIFY(RealWindows::showActive(&window));

    panel->setSequence(PreviewTest::makeSequence(1));
    actions.setInterface(panel->previewInterface());
    script.log.clear();

    auto *play = panel->findChild<ImageButton *>("play");
    QTRY_VERIFY(play->isEnabled());
    RealWindows::click(play);
    QTRY_COMPARE(script.log, QStringList {"sequence play"});
    QTest::keyClick(window.windowHandle(), Qt::Key_K);
    QTest::keyClick(window.windowHandle(), Qt::Key_Right);
    QTRY_COMPARE(script.log, QStringList({"sequence play", "sequence stop", "sequence framesForward 1"}));
    delete slider;
}

QTEST_MAIN(TestLoggingPreviewWindow)
#include "tst_loggingpreview_window.moc"
