// The log entries' pictures as the logging table paints them, against a files stand-in that
// answers late or not at all: the GUI thread never waits (its longest gap stays short and it
// makes no blocking call), the empty frame shows meanwhile, repeated paints make one request, a
// failure is not asked again on every paint, a refusal never, a drawing stopped by what says
// nothing of the document is tried again later, the cell changes once the picture has come, and
// the rows' pictures are drawn at the size they are shown, so that many rows' are kept (the
// largest of each, whichever ends last), while a drag of those rows hands on each picture as
// stored.
#include "CountedSvgChildren.h"
#include "GuiGapProbe.h"
#include "HostilePictures.h"
#include "HostileSvg.h"
#include "LogFixtures.h"
#include "OffGuiThread.h"
#include "ReleaseGate.h"
#include "StandInServices.h"
#include "dragexport/PictureEncodes.h"
#include "logging/MemoryLogList.h"

#include "model/assets/ThumbnailFetcher.h"
#include "model/dragexport/DragExportAccess.h"
#include "model/dragexport/FormatBound.h"
#include "model/logging/LogDragPayloads.h"
#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"
#include "model/logging/QormCmdUpdateLog.h"
#include "model/sequences/SequenceEntry.h"
#include "model/undo/QormUndoStack.h"
#include "util/thread/BackgroundCall.h"

#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using Logging::LoggingModel;
using Logging::LogListEntry;
using MediaMetaData::ThumbnailFetcher;
using namespace LogFixtures;

namespace {

const int lateMs = 400;

int requestsFor(const TestHttp::Server &server, const QString &name)
{
    int count = 0;
    for (const TestHttp::Request &request : server.requests())
        count += request.path.endsWith(QLatin1Char('/') + name) ? 1 : 0;
    return count;
}

LogListEntry withPicture(const QString &thumbnailID, const QString &in, const QString &out)
{
    LogListEntry entry(QList<int> {7}, QImage(), QStringLiteral("Entry"), tc(in), tc(out), QString(), 2);
    entry.setThumbnailID(thumbnailID);
    entry.clearDirty();
    return entry;
}

// An entry as the service lists it: its picture named, not loaded.
void addStored(LoggingModel &model, const QString &thumbnailID, const QString &in, const QString &out)
{
    const int id = model.addEntry(withPicture(thumbnailID, in, out), -1);
    QVERIFY(id >= 0);
    LogListEntry *added = model.entry(id);
    added->setThumbnailID(thumbnailID);
    added->clearDirty();
}

QImage shown(const LoggingModel &model, int row)
{
    return model.data(model.index(row, Logging::ColumnThumb), Qt::DecorationRole).value<QImage>();
}

// Ten in the morning and that many seconds.
QString at(int seconds)
{
    return QStringLiteral("10:%1:%2:00")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The size a 16:9 row of the table's first width shows a picture at (less its margins and the
// status column), and one of a square picture in it.
const QSize rowPicture(40, 22);
const QSize squareInRow(22, 22);

// Drawings of 1024 x 1024 (4 MiB each, drawn whole): the cache of pictures holds 16.
const QSize drawingSize(1024, 1024);

QString drawingName(int number)
{
    return QStringLiteral("drawing-%1.svg").arg(number);
}

// Rows of the pictures stored under name(row), one each two seconds, each shown once at the row's
// size while none is at hand, until every one has arrived; their number cells in cells. False
// when one was at hand already or they did not all arrive within timeoutMs.
bool showStoredRows(LoggingModel &model, int rows, const std::function<QString(int)> &name, int timeoutMs,
    QModelIndexList *cells = nullptr)
{
    for (int row = 0; row < rows; ++row) {
        addStored(model, name(row), at(2 * row + 1), at(2 * row + 2));
        if (cells)
            *cells << model.index(row, Logging::ColumnNumber);
    }
    model.setPictureSize(rowPicture);
    QSignalSpy arrived(ThumbnailFetcher::instance(), &ThumbnailFetcher::arrived);
    for (int row = 0; row < rows; ++row) {
        if (!shown(model, row).isNull())
            return false;
    }
    return QTest::qWaitFor([&] { return arrived.count() >= rows; }, timeoutMs) && arrived.count() == rows;
}

} // namespace

class TestLoggingThumbnails : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void paintingFetchesInTheBackground_data();
    void paintingFetchesInTheBackground();
    void failureIsNotAskedAgainOnEveryPaint();
    void refusalIsKept();
    void fetchesTakeTurns();
    void modelGoneBeforeThePicture();
    void commandsNeverWaitForThePicture_data();
    void commandsNeverWaitForThePicture();
    void drawingStopsKeptOrTriedAgain_data();
    void drawingStopsKeptOrTriedAgain();
    void rowsKeepPicturesAtTheSizeShown();
    void rowsShownLargerAskAgain_data();
    void rowsShownLargerAskAgain();
    void smallerEndingLaterKeepsTheLarger();
    void largerBoxAskedOnTheWayReadOnce();
    void dragOfShownRowsCarriesStoredPictures_data();
    void dragOfShownRowsCarriesStoredPictures();
    void dragLeavesTheRowsPictures();
    void entryListsCarryStoredPictures_data();
    void entryListsCarryStoredPictures();

private:
    TestMetadata::StandInServices m_standIns;
};

void TestLoggingThumbnails::initTestCase()
{
    QVERIFY(m_standIns.start());
}

void TestLoggingThumbnails::cleanupTestCase()
{
    QTRY_VERIFY(!ThumbnailFetcher::instance()->isFetching(QStringLiteral("green.png")));
    ThumbnailFetcher::instance()->setRetryInterval(ThumbnailFetcher::defaultRetryMs);
    m_standIns.stop();
}

void TestLoggingThumbnails::init()
{
    // Each test asks for its pictures afresh; fetches of an earlier one have ended.
    QTRY_VERIFY(!ThumbnailFetcher::instance()->isFetching(QStringLiteral("green.png")));
    ThumbnailFetcher::instance()->forget();
    ThumbnailFetcher::instance()->setRetryInterval(ThumbnailFetcher::defaultRetryMs);
    m_standIns.files.setReplyDelay(0);
    m_standIns.files.setSilent(false);
    m_standIns.files.server().clearRequests();
    m_standIns.files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("green.png"),
        HostilePictures::encoded(QSize(16, 9), "PNG", Qt::green));
}

void TestLoggingThumbnails::paintingFetchesInTheBackground_data()
{
    QTest::addColumn<QString>("thumbnailID");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("stored picture") << "green.png" << QSize(16, 9) << QColor(Qt::green);
    // A 404 is an answer: the blank picture is kept in its place, as before.
    QTest::newRow("missing on the service") << "gone.png" << QSize(177, 100) << QColor(Qt::black);
}

void TestLoggingThumbnails::paintingFetchesInTheBackground()
{
    QFETCH(QString, thumbnailID);
    QFETCH(QSize, size);
    QFETCH(QColor, colour);

    m_standIns.files.setReplyDelay(lateMs);
    LoggingModel model;
    model.setSequences({loggingSequence("10:00:00:00", "10:10:00:00")});
    // Two entries show the same picture: one request serves both.
    addStored(model, thumbnailID, "10:00:01:00", "10:00:02:00");
    addStored(model, thumbnailID, "10:00:03:00", "10:00:04:00");
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    GuiGapProbe probe(lateMs);
    // Painted, and painted again while the fetch runs: the empty frame, no second request.
    for (int paint = 0; paint < 3; ++paint) {
        QVERIFY(shown(model, 0).isNull());
        QVERIFY(shown(model, 1).isNull());
    }
    QTRY_COMPARE(changed.count(), 2);
    for (const QList<QVariant> &signal : qAsConst(changed)) {
        QCOMPARE(signal.at(0).toModelIndex().column(), int(Logging::ColumnThumb));
        QCOMPARE(signal.at(1).toModelIndex(), signal.at(0).toModelIndex());
        QCOMPARE(signal.at(2).value<QVector<int>>(), QVector<int> {Qt::DecorationRole});
    }
    for (int row = 0; row < 2; ++row) {
        const QImage picture = shown(model, row);
        QCOMPARE(picture.size(), size);
        QCOMPARE(picture.pixelColor(0, 0), colour);
        // Fetched, not changed here: nothing to send back.
        QVERIFY(!model.impl()->entries.at(row)->needsUpdate());
    }
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
    QCOMPARE(requestsFor(m_standIns.files.server(), thumbnailID), 1);
}

// A files service that never answers: the window goes on, and the picture comes once it answers
// after the failure's pause.
void TestLoggingThumbnails::failureIsNotAskedAgainOnEveryPaint()
{
    const int timeoutSeconds = QormAPI::timeout();
    QormAPI::setTimeout(1);
    m_standIns.files.setSilent(true);
    LoggingModel model;
    model.setSequences({loggingSequence("10:00:00:00", "10:10:00:00")});
    addStored(model, QStringLiteral("green.png"), "10:00:01:00", "10:00:02:00");
    QSignalSpy failed(ThumbnailFetcher::instance(), &ThumbnailFetcher::failed);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    {
        // A wait on the silent service would last the client's time-out.
        GuiGapProbe probe(1000 * QormAPI::timeout());
        QVERIFY(shown(model, 0).isNull());
        QTRY_COMPARE(requestsFor(m_standIns.files.server(), QStringLiteral("green.png")), 1);
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 5000);
        // Painted again and again after the failure: no new request.
        for (int paint = 0; paint < 5; ++paint)
            QVERIFY(shown(model, 0).isNull());
        QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
        QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
    }
    QormAPI::setTimeout(timeoutSeconds);
    QCOMPARE(requestsFor(m_standIns.files.server(), QStringLiteral("green.png")), 1);
    QCOMPARE(changed.count(), 0);

    // Once the pause has passed the next paint asks again, and the picture shows.
    m_standIns.files.setSilent(false);
    ThumbnailFetcher::instance()->setRetryInterval(0);
    QVERIFY(shown(model, 0).isNull());
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(shown(model, 0).pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(requestsFor(m_standIns.files.server(), QStringLiteral("green.png")), 2);
}

// A picture the drawing child refuses (it spins until the child's CPU limit) is read once: painted
// again and again, also once a failed fetch may be asked again at once, the entries start no
// other child and ask the service nothing more.
void TestLoggingThumbnails::refusalIsKept()
{
    const SpinningSvgRefused quickly;
    CountedSvgChildren children;
    QVERIFY(children.isCounting());
    m_standIns.files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("spins.svg"), HostileSvg::spinning());
    ThumbnailFetcher::instance()->setRetryInterval(0);
    LoggingModel model;
    model.setSequences({loggingSequence("10:00:00:00", "10:10:00:00")});
    addStored(model, QStringLiteral("spins.svg"), "10:00:01:00", "10:00:02:00");
    addStored(model, QStringLiteral("spins.svg"), "10:00:03:00", "10:00:04:00");
    QSignalSpy failed(ThumbnailFetcher::instance(), &ThumbnailFetcher::failed);

    GuiGapProbe probe(1000);
    QVERIFY(shown(model, 0).isNull());
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 120000);
    for (int paint = 0; paint < 5; ++paint) {
        QVERIFY(shown(model, 0).isNull());
        QVERIFY(shown(model, 1).isNull());
        QVERIFY(!ThumbnailFetcher::instance()->isFetching(QStringLiteral("spins.svg")));
        QCoreApplication::processEvents();
    }
    QCOMPARE(failed.count(), 1);
    QCOMPARE(children.started(), 1);
    QCOMPARE(requestsFor(m_standIns.files.server(), QStringLiteral("spins.svg")), 1);
    QVERIFY2(probe.ranFreely(), qPrintable(probe.report()));
}

// Pictures from a slow service hold only some of the picture threads: the others wait their turn,
// in the order the rows were painted.
void TestLoggingThumbnails::fetchesTakeTurns()
{
    const QStringList names {QStringLiteral("one.png"), QStringLiteral("two.png"), QStringLiteral("three.png")};
    for (const QString &name : names)
        m_standIns.files.putFile(
            ResourceLocation::ResourceTypeImages, name, HostilePictures::encoded(QSize(16, 9), "PNG", Qt::green));
    m_standIns.files.setReplyDelay(lateMs);
    LoggingModel model;
    model.setSequences({loggingSequence("10:00:00:00", "10:10:00:00")});
    for (int i = 0; i < names.size(); ++i)
        addStored(model, names.at(i), QStringLiteral("10:00:0%1:00").arg(2 * i + 1),
            QStringLiteral("10:00:0%1:00").arg(2 * i + 2));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    GuiGapProbe probe(lateMs);
    for (int row = 0; row < names.size(); ++row)
        QVERIFY(shown(model, row).isNull());
    QTRY_COMPARE(m_standIns.files.server().requestCount(), ThumbnailFetcher::maxRunning);
    QVERIFY(ThumbnailFetcher::instance()->isFetching(names.last()));
    QCOMPARE(requestsFor(m_standIns.files.server(), names.last()), 0);
    QTRY_COMPARE(changed.count(), names.size());
    QStringList asked;
    for (const TestHttp::Request &request : m_standIns.files.server().requests())
        asked << request.path.section(QLatin1Char('/'), -1);
    QCOMPARE(asked.last(), names.last());
    for (int row = 0; row < names.size(); ++row)
        QCOMPARE(shown(model, row).pixelColor(0, 0), QColor(Qt::green));
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
}

void TestLoggingThumbnails::modelGoneBeforeThePicture()
{
    m_standIns.files.setReplyDelay(lateMs);
    auto model = std::make_unique<LoggingModel>();
    model->setSequences({loggingSequence("10:00:00:00", "10:10:00:00")});
    addStored(*model, QStringLiteral("green.png"), "10:00:01:00", "10:00:02:00");
    QVERIFY(shown(*model, 0).isNull());
    QVERIFY(ThumbnailFetcher::instance()->isFetching(QStringLiteral("green.png")));
    model.reset();
    QSignalSpy arrived(ThumbnailFetcher::instance(), &ThumbnailFetcher::arrived);
    QTRY_COMPARE(arrived.count(), 1);
    // The picture is kept for the next model that shows the entry.
    QCOMPARE(ThumbnailFetcher::cached(QStringLiteral("green.png")).pixelColor(0, 0), QColor(Qt::green));
}

// The commands of typing (Return in the logging text) and of in and out points read the
// entry's picture: they read what is at hand and never wait for it, undo puts back a picture
// that has come meanwhile and does not wipe one that has not.
void TestLoggingThumbnails::commandsNeverWaitForThePicture_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("picture came before the undo") << true;
    QTest::newRow("picture still on its way") << false;
}

void TestLoggingThumbnails::commandsNeverWaitForThePicture()
{
    QFETCH(bool, answered);

    m_standIns.files.setReplyDelay(answered ? 0 : 1500);
    Logging::MemoryLogList list;
    const int id = list.insert(withPicture(QStringLiteral("green.png"), "10:00:01:00", "10:00:02:00"));
    QormUndoStack *stack = QormUndoStack::instance();
    stack->clear();
    QSignalSpy arrived(ThumbnailFetcher::instance(), &ThumbnailFetcher::arrived);

    GuiGapProbe probe(answered ? 0 : 1500);
    QVERIFY(stack->push(new QormCmdUpdateLog(id, QStringLiteral("typed"))));
    QCOMPARE(list.byID(id).comments(), QStringLiteral("typed"));
    QCOMPARE(list.operations().join(' '), QStringLiteral("setComment"));
    // The command asked for the picture that undo puts back.
    QTRY_COMPARE(requestsFor(m_standIns.files.server(), QStringLiteral("green.png")), 1);
    if (answered)
        QTRY_COMPARE(arrived.count(), 1);
    list.clearCalls();
    stack->undo();
    QCOMPARE(list.byID(id).comments(), QString());
    // Every item back, and the picture only when it is at hand.
    QVERIFY(list.operations().contains(QStringLiteral("setComment")));
    QCOMPARE(list.operations().contains(QStringLiteral("setThumbnail")), answered);
    if (answered)
        QCOMPARE(list.byID(id).thumbnail().pixelColor(0, 0), QColor(Qt::green));
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
    stack->clear();
    // The fetch ends before the stand-ins do.
    QTRY_VERIFY(!ThumbnailFetcher::instance()->isFetching(QStringLiteral("green.png")));
}

// A drawing the child did not finish is kept as the picture's refusal only when the document
// stopped it; one stopped by what says nothing of it (a deadline passed on a loaded machine, a
// kill from the system, the drawing program missing for a moment) is asked for again once the
// failure's pause has passed, and not before.
void TestLoggingThumbnails::drawingStopsKeptOrTriedAgain_data()
{
    QTest::addColumn<QByteArray>("document");
    // "missing", a script run in the drawing program's place, or empty for the real one.
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("triedAgain");

    const QByteArray plain = HostileSvg::plain(Qt::green);
    QTest::newRow("its deadline passed (a loaded machine)") << plain << "exec sleep 120" << true;
    QTest::newRow("killed by the system") << plain << "kill -KILL $$" << true;
    QTest::newRow("ended from outside") << plain
                                        << "exec perl -e '$SIG{TERM} = \"DEFAULT\"; kill \"TERM\", $$; sleep 60'"
                                        << true;
    QTest::newRow("a wrapper that fails") << plain << "exit 1" << true;
    QTest::newRow("no drawing program") << plain << "missing" << true;
    QTest::newRow("a document refused before drawing") << HostilePictures::svgNested(1000) << "" << false;
    QTest::newRow("a child that crashes on it") << plain << "kill -SEGV $$" << false;
}

void TestLoggingThumbnails::drawingStopsKeptOrTriedAgain()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, program);
    QFETCH(bool, triedAgain);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const SvgChild::Limits usual = SvgChild::limits();
    const auto restored = qScopeGuard([usual] {
        SvgChild::setProgram(QString());
        SvgChild::setLimits(usual);
    });
    if (program == QLatin1String("missing")) {
        SvgChild::setProgram(dir.filePath(QStringLiteral("missing")));
    } else if (!program.isEmpty()) {
        QFile script(dir.filePath(QStringLiteral("child.sh")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n" + program.toUtf8() + "\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        SvgChild::setProgram(script.fileName());
        SvgChild::Limits limits = usual;
        limits.deadlineMs = 200;
        SvgChild::setLimits(limits);
    }
    const QString name = QStringLiteral("stopped.svg");
    m_standIns.files.putFile(ResourceLocation::ResourceTypeImages, name, document);
    LoggingModel model;
    model.setSequences({loggingSequence("10:00:00:00", "10:10:00:00")});
    addStored(model, name, "10:00:01:00", "10:00:02:00");
    QSignalSpy failed(ThumbnailFetcher::instance(), &ThumbnailFetcher::failed);
    QSignalSpy arrived(ThumbnailFetcher::instance(), &ThumbnailFetcher::arrived);

    QVERIFY(shown(model, 0).isNull());
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 60000);
    QCOMPARE(ThumbnailFetcher::refused(name), !triedAgain);
    // Painted again before the pause has passed: nothing asked, whatever stopped it.
    for (int paint = 0; paint < 3; ++paint)
        QVERIFY(shown(model, 0).isNull());
    QVERIFY(!ThumbnailFetcher::instance()->isFetching(name));
    QCOMPARE(requestsFor(m_standIns.files.server(), name), 1);

    // Once it has passed, with the drawing program back as it was.
    SvgChild::setProgram(QString());
    SvgChild::setLimits(usual);
    ThumbnailFetcher::instance()->setRetryInterval(0);
    QVERIFY(shown(model, 0).isNull());
    QCOMPARE(ThumbnailFetcher::instance()->isFetching(name), triedAgain);
    if (triedAgain) {
        QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), 1, 60000);
        QCOMPARE(shown(model, 0).pixelColor(0, 0), QColor(Qt::green));
    }
    QCOMPARE(requestsFor(m_standIns.files.server(), name), triedAgain ? 2 : 1);
}

// Sixty rows whose pictures are drawings of 1024 x 1024, scrolled down and up again: each is
// drawn once, at the size the row shows, and all stay kept; the entries' own pictures, which
// undo, drags and copies hand on, are read as they always were.
void TestLoggingThumbnails::rowsKeepPicturesAtTheSizeShown()
{
    const int rows = 60;
    for (int row = 0; row < rows; ++row)
        m_standIns.files.putFile(
            ResourceLocation::ResourceTypeImages, drawingName(row), HostileSvg::redSvg(drawingSize));
    CountedSvgChildren children;
    QVERIFY(children.isCounting());
    LoggingModel model;
    model.setSequences({loggingSequence("10:00:00:00", "10:10:00:00")});
    // Scrolled down: every row painted once while its picture is on its way.
    QVERIFY(showStoredRows(model, rows, drawingName, 240000));
    QCOMPARE(children.started(), rows);

    // Up again and down once more: every picture at hand, none asked for again, each at the
    // row's size.
    QList<QImage> pictures;
    QList<int> empty;
    for (int pass = 0; pass < 2; ++pass) {
        for (int step = 0; step < rows; ++step) {
            const int row = pass == 0 ? rows - 1 - step : step;
            pictures << shown(model, row);
            if (pictures.last().isNull())
                empty << row;
        }
    }
    QCOMPARE(empty, QList<int>());
    QCOMPARE(children.started(), rows);
    QCOMPARE(m_standIns.files.server().requestCount(), rows);
    for (const QImage &picture : qAsConst(pictures)) {
        QCOMPARE(picture.size(), squareInRow);
        QCOMPARE(picture.pixelColor(11, 11), QColor(Qt::red));
    }

    // The row's picture is not the entry's own: an entry's is read as it was, at its document's size.
    LogListEntry *first = model.impl()->entries.first();
    QVERIFY(first->thumbnail().isNull());
    QCOMPARE(first->thumbnailToFetch(), drawingName(0));
    const QImage own = OffGuiThread::run([first] { return first->fetchThumbnail(); });
    QCOMPARE(own.size(), drawingSize);
    QCOMPARE(first->thumbnail().size(), drawingSize);
    QVERIFY(!first->needsUpdate());
    QCOMPARE(children.started(), rows + 1);
}

void TestLoggingThumbnails::rowsShownLargerAskAgain_data()
{
    QTest::addColumn<QSize>("shownAt");
    QTest::addColumn<QSize>("shownLarger");
    // The square drawing's size in each.
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("largerPicture");
    QTest::newRow("wider and higher") << rowPicture << QSize(191, 107) << squareInRow << QSize(107, 107);
    // Larger one way is larger: the picture fills the box the way it grew.
    QTest::newRow("higher only") << rowPicture << QSize(40, 107) << squareInRow << QSize(40, 40);
    QTest::newRow("wider only") << QSize(22, 40) << QSize(107, 40) << squareInRow << QSize(40, 40);
}

// Shown larger (the picture column widened, or its rows made higher), a row asks for its picture
// at the new size and shows the smaller one until it has come; shown smaller, it keeps the larger.
void TestLoggingThumbnails::rowsShownLargerAskAgain()
{
    QFETCH(QSize, shownAt);
    QFETCH(QSize, shownLarger);
    QFETCH(QSize, picture);
    QFETCH(QSize, largerPicture);
    m_standIns.files.putFile(ResourceLocation::ResourceTypeImages, drawingName(0), HostileSvg::redSvg(drawingSize));
    LoggingModel model;
    model.setSequences({loggingSequence("10:00:00:00", "10:10:00:00")});
    addStored(model, drawingName(0), "10:00:01:00", "10:00:02:00");
    model.setPictureSize(shownAt);
    QSignalSpy arrived(ThumbnailFetcher::instance(), &ThumbnailFetcher::arrived);
    QVERIFY(shown(model, 0).isNull());
    QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), 1, 60000);
    QCOMPARE(shown(model, 0).size(), picture);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setPictureSize(shownLarger);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().column(), int(Logging::ColumnThumb));
    QCOMPARE(shown(model, 0).size(), picture);
    QVERIFY(ThumbnailFetcher::instance()->isFetching(drawingName(0)));
    QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), 2, 60000);
    QCOMPARE(shown(model, 0).size(), largerPicture);

    model.setPictureSize(shownAt);
    QCOMPARE(changed.count(), 2); // the picture that came, and no more
    QCOMPARE(shown(model, 0).size(), largerPicture);
    QVERIFY(!ThumbnailFetcher::instance()->isFetching(drawingName(0)));
    QCOMPARE(requestsFor(m_standIns.files.server(), drawingName(0)), 2);
}

// A record's picture read here (a drag's, an export's) while a row's smaller one is on its way:
// the row's, ending later, leaves the larger kept, which serves the row and the next record read
// with no request.
void TestLoggingThumbnails::smallerEndingLaterKeepsTheLarger()
{
    const QString name = QStringLiteral("kept-larger.png");
    m_standIns.files.putFile(
        ResourceLocation::ResourceTypeImages, name, HostilePictures::encoded(QSize(1024, 1024), "PNG", Qt::green));
    ReleaseGate gate;
    gate.hold();
    Thread::setPictureReadHookForTesting([&gate] { gate.pass(); });
    const auto letGo = qScopeGuard([&gate] {
        gate.release();
        QTRY_VERIFY(!ThumbnailFetcher::instance()->isFetching(QStringLiteral("kept-larger.png")));
        Thread::setPictureReadHookForTesting(nullptr);
    });
    LoggingModel model;
    model.setSequences({loggingSequence("10:00:00:00", "10:10:00:00")});
    addStored(model, name, "10:00:01:00", "10:00:02:00");
    model.setPictureSize(rowPicture);
    QSignalSpy arrived(ThumbnailFetcher::instance(), &ThumbnailFetcher::arrived);
    QVERIFY(shown(model, 0).isNull());
    QTRY_COMPARE(gate.waiting(), 1);

    const QImage record = OffGuiThread::run([&name] { return ThumbnailFetcher::fetchHere(name); });
    QCOMPARE(record.size(), QSize(1024, 1024));
    gate.release();
    QTRY_COMPARE(arrived.count(), 1);
    QVERIFY(!ThumbnailFetcher::instance()->isFetching(name));
    QCOMPARE(ThumbnailFetcher::cached(name, ThumbnailFetcher::recordBox()).size(), QSize(1024, 1024));
    QVERIFY(!shown(model, 0).isNull());
    QVERIFY(!ThumbnailFetcher::instance()->isFetching(name));
    QCOMPARE(OffGuiThread::run([&name] { return ThumbnailFetcher::fetchHere(name); }).size(), QSize(1024, 1024));
    QCOMPARE(requestsFor(m_standIns.files.server(), name), 2);
}

// Another view asking the picture within a larger box while the row's is on its way (a row and
// its timeline mark ask apart) has it read within that box from the same bytes: one request.
void TestLoggingThumbnails::largerBoxAskedOnTheWayReadOnce()
{
    const QString name = QStringLiteral("square.png");
    m_standIns.files.putFile(
        ResourceLocation::ResourceTypeImages, name, HostilePictures::encoded(QSize(1024, 1024), "PNG", Qt::green));
    m_standIns.files.setReplyDelay(lateMs);
    LoggingModel model;
    model.setSequences({loggingSequence("10:00:00:00", "10:10:00:00")});
    addStored(model, name, "10:00:01:00", "10:00:02:00");
    model.setPictureSize(rowPicture);
    QSignalSpy arrived(ThumbnailFetcher::instance(), &ThumbnailFetcher::arrived);
    QVERIFY(shown(model, 0).isNull());
    QVERIFY(ThumbnailFetcher::instance()->isFetching(name));
    const QSize larger(191, 107);
    QVERIFY(ThumbnailFetcher::instance()->picture(name, larger).isNull());

    QTRY_COMPARE(arrived.count(), 1);
    QCOMPARE(ThumbnailFetcher::cached(name, larger).size(), QSize(107, 107));
    QCOMPARE(shown(model, 0).size(), QSize(107, 107));
    QVERIFY(!ThumbnailFetcher::instance()->isFetching(name));
    QCOMPARE(requestsFor(m_standIns.files.server(), name), 1);
}

// Rows shown at the row's size hold no picture of their own: a drag of them hands on each as
// stored, fetched on the drag's workers within its share of the bound. A drop that asks before
// them waits on nothing: it takes the record's picture when it is kept, else the row's at hand;
// what it read stays what the drag carries, and the workers ask the service for nothing chosen.
// A receiver of this process reads the same pictures, each with the stored id its entry names.
void TestLoggingThumbnails::dragOfShownRowsCarriesStoredPictures_data()
{
    QTest::addColumn<bool>("recordKept");
    QTest::addColumn<bool>("dropFirst");
    // The workers held, as by a service that does not answer.
    QTest::addColumn<bool>("held");
    // Each record carries its picture as stored; else the row's.
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("requests");

    QTest::newRow("fetched on the workers") << false << false << false << true << 3;
    QTest::newRow("the drop first, the records' pictures kept") << true << true << true << true << 0;
    QTest::newRow("the drop first, the rows' pictures at hand") << false << true << false << false << 0;
    QTest::newRow("the drop first, the workers held") << false << true << true << false << 0;
}

void TestLoggingThumbnails::dragOfShownRowsCarriesStoredPictures()
{
    QFETCH(bool, recordKept);
    QFETCH(bool, dropFirst);
    QFETCH(bool, held);
    QFETCH(bool, stored);
    QFETCH(int, requests);

    const int rows = 3;
    const QSize storedSize(320, 180);
    const QList<QColor> colours {Qt::red, Qt::green, Qt::blue};
    const auto name = [](int row) { return QStringLiteral("stored-%1.png").arg(row); };
    for (int row = 0; row < rows; ++row)
        m_standIns.files.putFile(ResourceLocation::ResourceTypeImages, name(row),
            HostilePictures::encoded(storedSize, "PNG", colours.at(row)));
    LoggingModel model;
    model.setSequences({captureOfClip(QStringLiteral("Clip"))});
    QModelIndexList cells;
    QVERIFY(showStoredRows(model, rows, name, 5000, &cells));
    QList<QImage> rowPictures;
    for (int row = 0; row < rows; ++row) {
        rowPictures << shown(model, row);
        QCOMPARE(rowPictures.last().height(), rowPicture.height());
        QVERIFY(model.impl()->entries.at(row)->thumbnail().isNull());
    }
    if (recordKept) {
        // As an earlier export or undo read them.
        for (int row = 0; row < rows; ++row)
            QVERIFY(!OffGuiThread::run([&] { return ThumbnailFetcher::fetchHere(name(row)); }).isNull());
    }
    m_standIns.files.server().clearRequests();
    m_standIns.files.setReplyDelay(lateMs);

    PictureEncodes encodes;
    if (held)
        encodes.holdWorkers();
    GuiGapProbe probe(lateMs);
    const std::unique_ptr<QMimeData> data(model.mimeData(cells));
    QVERIFY(data);
    auto *pending = qobject_cast<PendingDragData *>(data.get());
    QVERIFY(pending);
    const QString listFormat = QString::fromLatin1(Logging::DragMime::LogEntryList);
    if (!dropFirst)
        QTRY_VERIFY_WITH_TIMEOUT(pending->isEncoded(listFormat), 60000);
    // Another window or program reads the bytes; a receiver of this process the drag's own payload.
    const QByteArray payload = data->data(listFormat);
    QList<Logging::LogEntryRecord> read;
    QVERIFY(Logging::readLogEntryList(payload, &read));
    QList<Logging::LogEntryRecord> own;
    QVERIFY(Logging::readLogEntryList(data.get(), &own));
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
    QCOMPARE(read.size(), rows);
    QCOMPARE(own.size(), rows);
    for (int row = 0; row < rows; ++row) {
        // An entry whose record's picture is kept takes it as its own, which names none.
        QCOMPARE(own.at(row).thumbnailID, recordKept ? QString() : name(row));
        QVERIFY(read.at(row).thumbnailID.isEmpty());
        for (const QImage &picture : {read.at(row).thumbnail, own.at(row).thumbnail}) {
            QCOMPARE(picture.size(), stored ? storedSize : rowPictures.at(row).size());
            QCOMPARE(picture.pixelColor(picture.width() / 2, picture.height() / 2), colours.at(row));
        }
    }

    // The workers once let go change nothing of it, and ask the service for nothing chosen.
    encodes.releaseWorkers();
    QTRY_VERIFY(pending->isComplete());
    Thread::backgroundPool()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(data->data(listFormat), payload);
    QCOMPARE(m_standIns.files.server().requestCount(), requests);
}

// Rows shown, dragged and shown again: the drag's workers fetch the stored drawings within the
// drag's share of the bound and keep none of them, so every row shows its picture again at
// once, at its size, and nothing is fetched or drawn again; the list stays within the bound,
// each entry with its drawing.
void TestLoggingThumbnails::dragLeavesTheRowsPictures()
{
    // More than the kept pictures hold at the record's size.
    const int rows = 20;
    for (int row = 0; row < rows; ++row)
        m_standIns.files.putFile(
            ResourceLocation::ResourceTypeImages, drawingName(row), HostileSvg::redSvg(drawingSize));
    CountedSvgChildren children;
    QVERIFY(children.isCounting());
    LoggingModel model;
    model.setSequences({captureOfClip(QStringLiteral("Clip"))});
    QModelIndexList cells;
    QVERIFY(showStoredRows(model, rows, drawingName, 240000, &cells));
    const int requests = m_standIns.files.server().requestCount();
    QCOMPARE(requests, rows);

    const std::unique_ptr<QMimeData> data(model.mimeData(cells));
    QVERIFY(data);
    auto *pending = qobject_cast<PendingDragData *>(data.get());
    QVERIFY(pending);
    const QString listFormat = QString::fromLatin1(Logging::DragMime::LogEntryList);
    QTRY_VERIFY_WITH_TIMEOUT(pending->isEncoded(listFormat), 240000);
    QTRY_VERIFY(pending->isComplete());
    QCOMPARE(m_standIns.files.server().requestCount(), 2 * rows);
    const int drawn = children.started();

    QList<QImage> pictures;
    for (int row = 0; row < rows; ++row)
        pictures << shown(model, row);
    for (int row = 0; row < rows; ++row) {
        QVERIFY2(!pictures.at(row).isNull(), qPrintable(QString::number(row)));
        QCOMPARE(pictures.at(row).size(), squareInRow);
        QVERIFY(!ThumbnailFetcher::instance()->isFetching(drawingName(row)));
    }
    QCOMPARE(m_standIns.files.server().requestCount(), 2 * rows);
    QCOMPARE(children.started(), drawn);

    const QByteArray payload = data->data(listFormat);
    QVERIFY(payload.size() <= FormatBound::Bytes);
    QList<Logging::LogEntryRecord> read;
    QVERIFY(Logging::readLogEntryList(payload, &read));
    QCOMPARE(read.size(), rows);
    for (const Logging::LogEntryRecord &record : qAsConst(read)) {
        QVERIFY(!record.thumbnail.isNull());
        QVERIFY(record.thumbnail.width() < drawingSize.width());
        QCOMPARE(
            record.thumbnail.pixelColor(record.thumbnail.width() / 2, record.thumbnail.height() / 2), QColor(Qt::red));
    }
}

// The lists written from live sequence entries (sequences, the browser's log rows and ranges):
// an entry's picture as it hands it on, its own, else the one it names as stored, else its
// clip's, held or stored, each fetched on the drag's workers when it is not at hand.
void TestLoggingThumbnails::entryListsCarryStoredPictures_data()
{
    QTest::addColumn<bool>("sequenceList");
    // "own": the entry holds its picture; "named": it names one stored; "clip": its clip holds
    // one; "clip named": its clip names one stored.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("colour");

    for (const bool sequenceList : {false, true}) {
        const char *list = sequenceList ? "sequence entries" : "log entries";
        QTest::addRow("%s: its own", list) << sequenceList << "own" << QSize(8, 8) << QColor(Qt::magenta);
        QTest::addRow("%s: named, stored", list) << sequenceList << "named" << QSize(320, 180) << QColor(Qt::red);
        QTest::addRow("%s: its clip's", list) << sequenceList << "clip" << QSize(6, 4) << QColor(Qt::blue);
        QTest::addRow("%s: its clip's, stored", list)
            << sequenceList << "clip named" << QSize(160, 90) << QColor(Qt::green);
    }
}

void TestLoggingThumbnails::entryListsCarryStoredPictures()
{
    QFETCH(bool, sequenceList);
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(QColor, colour);

    const auto filled = [](const QSize &size, const QColor &colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    };
    m_standIns.files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("entry.png"),
        HostilePictures::encoded(QSize(320, 180), "PNG", Qt::red));
    m_standIns.files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("clip.png"),
        HostilePictures::encoded(QSize(160, 90), "PNG", Qt::green));
    const Qorm::SequencePtr capture = captureOfClip(QStringLiteral("Clip"));
    const Qorm::ClipPtr clip = capture->entries().first().clip();
    if (kind == QLatin1String("clip"))
        clip->setThumbnail(filled(QSize(6, 4), Qt::blue), Database::NoUpdate);
    if (kind == QLatin1String("clip named"))
        clip->assetData().setThumbnailID(QStringLiteral("clip.png"));
    Qorm::SequenceEntry entry(clip, tc("10:00:01:00"), tc("10:00:02:00"), QStringLiteral("Take"),
        kind == QLatin1String("own") ? filled(QSize(8, 8), Qt::magenta) : QImage(), QStringLiteral("Note"));
    if (kind == QLatin1String("named"))
        entry.setThumbnailID(QStringLiteral("entry.png"));

    const QString format
        = QString::fromLatin1(sequenceList ? Logging::DragMime::SequenceEntryList : Logging::DragMime::LogEntryList);
    DeferredMimeData data;
    data.setPayload(format,
        sequenceList ? Logging::sequenceEntryListPayload(QList<Qorm::SequenceEntry> {entry}, false)
                     : Logging::logEntryListPayload(QList<Qorm::SequenceEntry> {entry}));
    QTRY_VERIFY_WITH_TIMEOUT(data.isEncoded(format), 60000);
    QImage picture;
    if (sequenceList) {
        QList<Logging::SequenceEntryRecord> read;
        QVERIFY(Logging::readSequenceEntryList(data.data(format), &read));
        QCOMPARE(read.size(), 1);
        picture = read.first().thumbnail;
    } else {
        QList<Logging::LogEntryRecord> read;
        QVERIFY(Logging::readLogEntryList(data.data(format), &read));
        QCOMPARE(read.size(), 1);
        picture = read.first().thumbnail;
    }
    QCOMPARE(picture.size(), size);
    QCOMPARE(picture.pixelColor(size.width() / 2, size.height() / 2), colour);
}

QTEST_MAIN(TestLoggingThumbnails)
#include "tst_loggingthumbnails.moc"
