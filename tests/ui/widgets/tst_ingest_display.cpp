// The ingest display widget: muted from the start, a null time and silence on two channels at
// each switch of source and at destruction, the live source handed to the preview, and the
// preview's time and levels passed on.
#include "playback/FakePreviewPlayers.h"

#include "playback/players/MediaPlayerWidget.h"
#include "playback/players/ShowFrameEvent.h"
#include "ui/preview/Preview.h"
#include "ui/widgets/IngestDisplayWidget.h"

#include <QApplication>
#include <QLayout>
#include <QSignalSpy>
#include <QtTest>

namespace {

Ingest::Server *someServer()
{
    // Only passed on, never used: the stand-in players record whether there is one.
    alignas(8) static char storage[8];
    return reinterpret_cast<Ingest::Server *>(storage);
}

bool silentOnTwo(const QVariant &value)
{
    const auto levels = value.value<Media::AudioLevels>();
    return levels.channelCount() == 2 && levels.channel(0) == 0.0 && levels.channel(1) == 0.0;
}

} // namespace

class TestIngestDisplay : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void switchingSources();
    void destruction();
    void passedOn();
};

void TestIngestDisplay::construction()
{
    IngestDisplayWidget display;
    MediaPlayerWidget *player = display.playerWidget();
    QVERIFY(player->isMuted());
    QVERIFY(player->imageScaling());
    QCOMPARE(player->parentWidget(), &display);
    QCOMPARE(display.layout()->contentsMargins(), QMargins());
    QCOMPARE(display.preview()->mode(), Preview::ModeNone);

    display.setMuted(false);
    QVERIFY(!player->isMuted());
    display.setAspectRatio(Media::AspectRatio(Media::AspectRatio::Display4_3));
    QCOMPARE(player->aspectRatio(), Media::AspectRatio(Media::AspectRatio::Display4_3));
}

void TestIngestDisplay::switchingSources()
{
    FakePlayers::Script script;
    FakePlayers::Makers makers(&script);
    IngestDisplayWidget display;
    display.preview()->setPlayers(&makers);
    QSignalSpy time(&display, &IngestDisplayWidget::currentTimeChanged);
    QSignalSpy levels(&display, &IngestDisplayWidget::audioLevelsChanged);

    const QUuid first = QUuid::createUuid();
    display.setIngest(someServer(), first);
    QCOMPARE(time.count(), 1);
    QVERIFY(time.at(0).at(0).value<Media::Timecode>().isNull());
    QCOMPARE(levels.count(), 1);
    QVERIFY(silentOnTwo(levels.at(0).at(0)));
    QCOMPARE(script.log, QStringList({"qorm reset", "qorm setInputModule server source"}));
    QCOMPARE(display.playerWidget()->requestedSpeed(), 1);
    QCOMPARE(display.playerWidget()->controlInterface(), makers.qorm.data());

    // Another source: the announcements come before the new source's own values.
    display.playerWidget()->setSpeed(0);
    display.setIngest(someServer(), QUuid::createUuid());
    QCOMPARE(time.count(), 2);
    QCOMPARE(levels.count(), 2);
    QVERIFY(silentOnTwo(levels.at(1).at(0)));

    // No server: no source and no playback.
    display.playerWidget()->setSpeed(0);
    display.setIngest(nullptr, first);
    QCOMPARE(script.log.last(), "qorm setInputModule none source");
    QCOMPARE(display.playerWidget()->requestedSpeed(), 0);
    QCOMPARE(time.count(), 3);
}

void TestIngestDisplay::destruction()
{
    FakePlayers::Script script;
    FakePlayers::Makers makers(&script);
    auto *display = new IngestDisplayWidget;
    display->preview()->setPlayers(&makers);
    display->setIngest(someServer(), QUuid::createUuid());
    QSignalSpy time(display, &IngestDisplayWidget::currentTimeChanged);
    QSignalSpy levels(display, &IngestDisplayWidget::audioLevelsChanged);
    script.log.clear();
    delete display;
    QCOMPARE(time.count(), 1);
    QCOMPARE(levels.count(), 1);
    QVERIFY(silentOnTwo(levels.at(0).at(0)));
    // The source is released, then the player with the preview.
    QCOMPARE(script.log, QStringList({"qorm setInputModule none none", "qorm reset"}));
    QVERIFY(makers.qorm.isNull());
}

void TestIngestDisplay::passedOn()
{
    IngestDisplayWidget display;
    QSignalSpy time(&display, &IngestDisplayWidget::currentTimeChanged);
    QSignalSpy levels(&display, &IngestDisplayWidget::audioLevelsChanged);
    const Media::Timecode at(12, 0, 0, 1, Media::FrameRate(25, 1, false));
    ShowFrameEvent event(at, Media::AudioLevels(8, 0.5));
    QApplication::sendEvent(display.playerWidget(), &event);
    QCOMPARE(time.count(), 1);
    QCOMPARE(time.at(0).at(0).value<Media::Timecode>(), at);
    QCOMPARE(levels.at(0).at(0).value<Media::AudioLevels>().channelCount(), 8);
}

QTEST_MAIN(TestIngestDisplay)
#include "tst_ingest_display.moc"
