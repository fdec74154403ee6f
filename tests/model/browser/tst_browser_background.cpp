// What the browser models fetch while the GUI thread runs on: the rows' thumbnails (flat,
// directory and capture models, large and small; the capture tree's groups show theirs too) and
// the records of projects that sequences are listed under, against metadata and files stand-ins
// that answer late. The thread never waits (its longest gap stays short and it makes no blocking
// call), a placeholder shows meanwhile, one fetch per row runs, and the row changes once the
// result has come. The rows' pictures hold no drag back. A large drawing is drawn and kept at
// the size the row shows it, not taken into the clip's record; shown larger, a row reads it
// again.
#include "BrowserRows.h"
#include "CountedSvgChildren.h"
#include "FixtureResources.h"
#include "GuiGapProbe.h"
#include "HostilePictures.h"
#include "HostileSvg.h"
#include "OffGuiThread.h"
#include "ReleaseGate.h"
#include "StandInServices.h"
#include "dragexport/FakeDragExport.h"

#include "model/assets/ThumbnailFetcher.h"
#include "model/browser/MediaMetaDataAssetModel.h"
#include "model/browser/MediaMetaDataCaptureModel.h"
#include "model/browser/MediaMetaDataDirectoryModel.h"
#include "model/users/User.h"
#include "records/projects/ProjectData.h"
#include "util/settings/Settings.h"
#include "util/thread/BackgroundCall.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace BrowserRows;
using ViewMode = MediaMetaDataModel::ViewMode;

Q_DECLARE_METATYPE(MediaMetaDataModel::ViewMode)

namespace {

const QUuid spaceA(QStringLiteral("{0000000a-0000-0000-0000-000000000000}"));
const int lateMs = 400;

// The first index (depth first) whose display text is the name.
QModelIndex findRow(const QAbstractItemModel &model, const QString &name, const QModelIndex &parent = QModelIndex())
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (model.data(index).toString() == name)
            return index;
        const QModelIndex below = findRow(model, name, index);
        if (below.isValid())
            return below;
    }
    return {};
}

// A drawing of 1024 x 1024: 4 MiB drawn whole.
const QSize drawingSize(1024, 1024);

int requestsFor(const TestHttp::Server &server, const QString &pathPart)
{
    int count = 0;
    for (const TestHttp::Request &request : server.requests())
        count += request.path.contains(pathPart) ? 1 : 0;
    return count;
}

} // namespace

class TestBrowserBackground : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void thumbnails_data();
    void thumbnails();
    void projectRecord();
    void dragWhilePicturesAreHeld();
    void picturesAtTheSizeShown_data();
    void picturesAtTheSizeShown();
    void shownLargerReadsAgain_data();
    void shownLargerReadsAgain();

private:
    QTemporaryDir m_settings;
    TestMetadata::StandInServices m_standIns;
};

void TestBrowserBackground::initTestCase()
{
    QVERIFY(m_settings.isValid());
    Settings::setConfFile(m_settings.filePath(QStringLiteral("zuredi.conf")));
    FixtureResources::install();
    QVERIFY(m_standIns.start());
    User::current().setUserName(QStringLiteral("editor"));
    m_standIns.service.setIdKey(QStringLiteral("projects"), QStringLiteral("project_id"));
}

void TestBrowserBackground::cleanupTestCase()
{
    m_standIns.stop();
}

void TestBrowserBackground::init()
{
    m_standIns.service.reset();
    m_standIns.service.setIdKey(QStringLiteral("projects"), QStringLiteral("project_id"));
    m_standIns.files.server().clearRequests();
    m_standIns.files.setReplyDelay(0);
}

void TestBrowserBackground::thumbnails_data()
{
    QTest::addColumn<QString>("model"); // flat, directory or capture
    QTest::addColumn<ViewMode>("mode");
    QTest::addColumn<QSize>("placeholder"); // null: none
    QTest::addColumn<QSize>("shown");

    const QSize small(33 + 16, 21);
    QTest::newRow("flat, large") << "flat" << MediaMetaDataModel::IconViewMode << QSize() << QSize(64, 36);
    QTest::newRow("flat, details") << "flat" << MediaMetaDataModel::DetailsViewMode << small << small;
    QTest::newRow("directory, large") << "directory" << MediaMetaDataModel::IconViewMode << QSize() << QSize(64, 36);
    QTest::newRow("directory, all columns") << "directory" << MediaMetaDataModel::DirectoryViewMode << small << small;
    QTest::newRow("capture") << "capture" << MediaMetaDataModel::CaptureViewMode << small << small;
}

void TestBrowserBackground::thumbnails()
{
    QFETCH(QString, model);
    QFETCH(ViewMode, mode);
    QFETCH(QSize, placeholder);
    QFETCH(QSize, shown);

    // A name of its own per row: the process keeps the pictures it fetched.
    const QString name = QStringLiteral("wide-%1.png").arg(qHash(QString::fromLatin1(QTest::currentDataTag())));
    m_standIns.files.putFile(
        ResourceLocation::ResourceTypeImages, name, HostilePictures::encoded(QSize(64, 36), "PNG", Qt::green));
    m_standIns.files.setReplyDelay(lateMs);
    ClipRecord record;
    record.file.fileId = 40;
    record.file.online = {spaceLocation(QStringLiteral("Space A"), QStringLiteral("d/a.mov"), 11, spaceA)};
    const bool capture = model == QLatin1String("capture");
    if (capture)
        record.captureId = 5;
    Qorm::ClipPtr clip = makeClip(record);
    clip->assetData().setThumbnailID(name);

    TestStore store;
    std::unique_ptr<MediaMetaDataModel> rows;
    if (capture)
        rows = std::make_unique<MediaMetaDataCaptureModel>();
    else if (model == QLatin1String("directory"))
        rows = std::make_unique<MediaMetaDataDirectoryModel>();
    else
        rows = std::make_unique<MediaMetaDataAssetModel>();
    rows->setViewMode(mode);
    rows->setStore(&store);
    store.add(entryOf(clip));
    const QModelIndex row = findRow(*rows, QStringLiteral("Interview"));
    QVERIFY(row.isValid());
    // The capture tree's groups show their first clip's picture: the top one stands for them.
    const QModelIndex top = capture ? rows->index(0, 0) : row;
    QSignalSpy changed(rows.get(), &QAbstractItemModel::dataChanged);

    GuiGapProbe probe(lateMs);
    const QPixmap first = qvariant_cast<QPixmap>(rows->data(row, Qt::DecorationRole));
    QCOMPARE(first.size(), placeholder.isValid() ? placeholder : QSize(0, 0));
    // Asked again while the fetch runs: no second one.
    rows->data(row, Qt::DecorationRole);
    QTRY_VERIFY(!changed.isEmpty());
    const QPixmap picture = qvariant_cast<QPixmap>(rows->data(row, Qt::DecorationRole));
    QCOMPARE(picture.size(), shown);
    // Inside the picture in both forms (the small one has its status column on the left).
    QCOMPARE(picture.toImage().pixelColor(16, 10), QColor(Qt::green));
    const auto told = [&changed, &top] {
        for (const QList<QVariant> &each : changed) {
            if (each.at(0).toModelIndex() == top)
                return true;
        }
        return false;
    };
    QTRY_VERIFY(told());
    QCOMPARE(qvariant_cast<QPixmap>(rows->data(top, Qt::DecorationRole)).toImage(), picture.toImage());
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
    QCOMPARE(requestsFor(m_standIns.files.server(), name), 1);
    rows->setStore(nullptr);
}

// A sequence listed under a project not yet in the tree shows under it once the project's
// record has come; the sequences of one project wait for one request.
void TestBrowserBackground::projectRecord()
{
    Qorm::ProjectData doc(QStringLiteral("Doc project"), 7);
    doc.setUuid(QUuid(QStringLiteral("{00000007-0000-0000-0000-000000000000}")));
    m_standIns.service.put(QStringLiteral("projects"), 7, doc.toJSON(0).toMap());
    m_standIns.service.setReplyDelay(lateMs);
    TestStore store;
    MediaMetaDataDirectoryModel model;
    model.setViewMode(MediaMetaDataModel::DirectoryViewMode);
    model.setStore(&store);

    GuiGapProbe probe(lateMs);
    for (const QString &name : {QStringLiteral("Cut 1"), QStringLiteral("Cut 2")}) {
        ClipRecord shot;
        shot.clipId = name.endsWith('1') ? 50 : 51;
        store.add(entryOf(makeSequence({makeClip(shot)}, Qorm::Sequence::SEQUENCE_CAPTURE, name), 7));
    }
    QCOMPARE(model.rowCount(), 0);
    QTRY_COMPARE(model.rowCount(), 1);
    const QModelIndex project = model.index(0, 0);
    QCOMPARE(model.data(project).toString(), QStringLiteral("Doc project"));
    QCOMPARE(model.rowCount(project), 2);
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
    QCOMPARE(requestsFor(m_standIns.service.server(), QStringLiteral("/projects")), 1);
    model.setStore(nullptr);
}

// A drag's file is made while the pictures of more rows than the background pool has threads
// are held (a view has asked for each): pictures are read on threads of their own, so what the
// user asked for starts at once whatever they do.
void TestBrowserBackground::dragWhilePicturesAreHeld()
{
    const std::shared_ptr<FakeDragExport> fake = FakeDragExport::installNew();
    const auto uninstall = qScopeGuard([] { DragExportAccess::install(nullptr); });
    ReleaseGate gate;
    gate.hold();
    Thread::setPictureReadHookForTesting([&gate] { gate.pass(); });
    const auto letGo = qScopeGuard([&gate] {
        gate.release();
        Thread::picturePool()->waitForDone();
        Thread::setPictureReadHookForTesting(nullptr);
    });
    const int rows = Thread::backgroundPool()->maxThreadCount() + 2;
    TestStore store;
    MediaMetaDataAssetModel model;
    model.setViewMode(MediaMetaDataModel::IconViewMode);
    model.setStore(&store);
    for (int row = 0; row < rows; ++row) {
        ClipRecord record;
        record.clipId = 70 + row;
        record.assetId = 170 + row;
        record.name = QStringLiteral("Held %1").arg(row);
        record.file.fileId = 270 + row;
        Qorm::ClipPtr clip = makeClip(record);
        clip->assetData().setThumbnailID(QStringLiteral("held-%1.png").arg(row));
        store.add(entryOf(clip));
    }
    QCOMPARE(model.rowCount(), rows);
    for (int row = 0; row < rows; ++row)
        model.data(model.index(row, 0), Qt::DecorationRole);
    QTRY_COMPARE(gate.waiting(), std::min(rows, Thread::picturePool()->maxThreadCount()));

    GuiGapProbe probe;
    QElapsedTimer since;
    since.start();
    std::unique_ptr<QMimeData> data(model.mimeData({model.index(0, 0)}));
    auto *pending = qobject_cast<PendingDragData *>(data.get());
    QVERIFY(pending);
    QTRY_VERIFY_WITH_TIMEOUT(pending->isComplete(), 30000);
    qInfo("the drag's files were made %lld ms after it began, %d picture reads held", since.elapsed(), gate.waiting());
    QVERIFY(gate.waiting() > 0);
    QVERIFY(pending->hasUrls());
    QVERIFY2(probe.ranFreely(), qPrintable(probe.report()));
}

void TestBrowserBackground::picturesAtTheSizeShown_data()
{
    QTest::addColumn<ViewMode>("mode");
    // "clip", a log entry's "own" picture, or a "sequence" showing its first clip's
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("kept");
    // The icon mode's cells show 40 x 22 here; the details' rows icons of 33 x 21.
    QTest::newRow("icons") << MediaMetaDataModel::IconViewMode << "clip" << QSize(22, 22);
    QTest::newRow("icons, a log entry's own") << MediaMetaDataModel::IconViewMode << "own" << QSize(22, 22);
    QTest::newRow("icons, a sequence") << MediaMetaDataModel::IconViewMode << "sequence" << QSize(22, 22);
    QTest::newRow("details") << MediaMetaDataModel::DetailsViewMode << "clip" << QSize(21, 21);
}

// A drawing of 1024 x 1024 is drawn once, at the size the row shows it, and kept so; the clip's
// record does not take it, and reads its own at the document's size as it always did.
void TestBrowserBackground::picturesAtTheSizeShown()
{
    QFETCH(ViewMode, mode);
    QFETCH(QString, kind);
    QFETCH(QSize, kept);
    const QString name = QStringLiteral("drawing-%1.svg").arg(qHash(QString::fromLatin1(QTest::currentDataTag())));
    m_standIns.files.putFile(ResourceLocation::ResourceTypeImages, name, HostileSvg::redSvg(drawingSize));
    const bool entryOwn = kind == QLatin1String("own");
    ClipRecord record;
    record.clipId = 80 + int(qHash(kind) % 100) + int(mode);
    record.file.fileId = 180 + record.clipId;
    Qorm::ClipPtr clip = makeClip(record);
    TestStore store;
    MediaMetaDataAssetModel rows;
    rows.setViewMode(mode);
    rows.setPictureSize(QSize(40, 22));
    rows.setStore(&store);
    if (entryOwn) {
        store.add(new AssetEntry(clip, 5, QStringLiteral("L"), tc(10, 0, 1), tc(10, 0, 2), QString(), name));
    } else {
        clip->assetData().setThumbnailID(name);
        store.add(kind == QLatin1String("sequence")
                ? entryOf(makeSequence({clip}, Qorm::Sequence::SEQUENCE_CAPTURE, QStringLiteral("Cut")))
                : entryOf(clip));
    }
    const QModelIndex row = rows.index(0, 0);
    CountedSvgChildren children;
    QVERIFY(children.isCounting());
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);

    rows.data(row, Qt::DecorationRole);
    QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 60000);
    const QImage shown = qvariant_cast<QPixmap>(rows.data(row, Qt::DecorationRole)).toImage();
    QVERIFY(!shown.isNull());
    if (mode == MediaMetaDataModel::IconViewMode)
        QCOMPARE(shown.size(), kept);
    QCOMPARE(children.started(), 1);
    QCOMPARE(requestsFor(m_standIns.files.server(), name), 1);

    // A log entry's own picture is kept by the entry alone; a clip's by the fetcher.
    if (!entryOwn) {
        QCOMPARE(MediaMetaData::ThumbnailFetcher::cached(name, QSize(1, 1)).size(), kept);
        QVERIFY(clip->thumbnailAtHand().isNull());
        QCOMPARE(OffGuiThread::run([clip] { return clip->thumbnail(); }).size(), drawingSize);
        QCOMPARE(children.started(), 2);
    }
    rows.setStore(nullptr);
}

void TestBrowserBackground::shownLargerReadsAgain_data()
{
    QTest::addColumn<bool>("entryOwn"); // a log entry's own picture, else its clip's
    QTest::newRow("the clip's") << false;
    QTest::newRow("a log entry's own") << true;
}

// Shown larger (the thumbnails' slider moved up), a row reads its picture again at the new size,
// from where it read it before, and shows the smaller one until it has come; shown smaller
// again, it keeps the larger.
void TestBrowserBackground::shownLargerReadsAgain()
{
    QFETCH(bool, entryOwn);
    const QString name = entryOwn ? QStringLiteral("larger-own.svg") : QStringLiteral("larger-clip.svg");
    m_standIns.files.putFile(ResourceLocation::ResourceTypeImages, name, HostileSvg::redSvg(drawingSize));
    const QString clipPicture = QStringLiteral("larger-clip-of-an-entry.png");
    m_standIns.files.putFile(
        ResourceLocation::ResourceTypeImages, clipPicture, HostilePictures::encoded(QSize(64, 36), "PNG", Qt::green));
    ClipRecord record;
    record.clipId = entryOwn ? 96 : 97;
    record.file.fileId = 196 + record.clipId;
    Qorm::ClipPtr clip = makeClip(record);
    clip->assetData().setThumbnailID(entryOwn ? clipPicture : name);
    TestStore store;
    MediaMetaDataAssetModel rows;
    rows.setViewMode(MediaMetaDataModel::IconViewMode);
    rows.setPictureSize(QSize(40, 22));
    rows.setStore(&store);
    if (entryOwn)
        store.add(new AssetEntry(clip, 6, QStringLiteral("L"), tc(10, 0, 1), tc(10, 0, 2), QString(), name));
    else
        store.add(entryOf(clip));
    const QModelIndex row = rows.index(0, 0);
    const auto shown = [&rows, &row] { return qvariant_cast<QPixmap>(rows.data(row, Qt::DecorationRole)).toImage(); };
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    shown();
    QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 60000);
    QCOMPARE(shown().size(), QSize(22, 22));
    changed.clear();

    rows.setPictureSize(QSize(191, 107));
    QCOMPARE(shown().size(), QSize(22, 22));
    QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 60000);
    QCOMPARE(shown().size(), QSize(107, 107));
    QCOMPARE(shown().pixelColor(53, 53), QColor(Qt::red));
    changed.clear();

    rows.setPictureSize(QSize(40, 22));
    QCOMPARE(shown().size(), QSize(107, 107));
    QCoreApplication::processEvents();
    QVERIFY(changed.isEmpty());
    QCOMPARE(requestsFor(m_standIns.files.server(), name), 2);
    QCOMPARE(requestsFor(m_standIns.files.server(), clipPicture), 0);
    rows.setStore(nullptr);
}

QTEST_MAIN(TestBrowserBackground)
#include "tst_browser_background.moc"
