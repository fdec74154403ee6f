/*
 * Checks the behaviour live assets share, through TestAsset, whose updateItem() notes the dirty
 * marks it finds instead of writing them to a database. A setter stores its value, runs the
 * update, raises the revision and signals the field, and the tests watch this through updates(),
 * written(), revision() and a QSignalSpy. Thumbnails are fetched from a local files server that
 * initTestCase() starts once; init() empties its request log so that requests can be counted. Two
 * tests create an AssetRegister or an AssetDataGenerator as a local object, because background
 * writes and refresh() behave differently while one exists.
 */
#include "LocalServices.h"
#include "MessageCapture.h"
#include "TestAsset.h"
#include "TestFilesService.h"
#include "TestMetadataService.h"

#include "model/assets/AssetDataGenerator.h"
#include "model/assets/AssetRegister.h"
#include "model/assets/Thumbnail.h"
#include "services/metadata/QormAPI.h"
#include "util/resourcefiles/ResourceLocation.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <thread>

// TestAsset.h only declares these, so a test program that uses the class has to define them
// exactly once.
std::atomic<int> TestAsset::s_alive {0};
// Stays null here, so generate() keeps no log of names.
QStringList *TestAsset::s_log = nullptr;
std::mutex TestAsset::s_logMutex;

using Qorm::Field;

namespace {

// Encodes a picture of one colour in memory. Its 8 x 6 size is repeated in
// thumbnailLoading_data(), so the two must change together.
QByteArray png(const QColor &colour)
{
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the array can be returned without reading it back.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Receives valueChanged through connectValueChanged.
class Receiver : public QObject
{
    Q_OBJECT

public slots:
    // The parameter type is spelled with its namespace because SLOT() connections match signatures
    // as text.
    void onValueChanged(Qorm::Field field) { fields << field; }

public:
    QList<Qorm::Field> fields;
};

} // namespace

class TestAssetBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void setters_data();
    void setters();
    void noUpdateStillWritesOtherMarks();
    void backgroundWriteGoesToTheUpdateThread();
    void thumbnailEverySetterCallSignals();
    void thumbnailLoading_data();
    void thumbnailLoading();
    void refreshQueuesOnce();
    void connectValueChanged();
    void settersRaceTheUpdateThread();

private:
    TestMetadataService m_service;
    TestFilesService m_files;
    // Declared last and therefore destroyed first, before the services whose port it was given.
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

void TestAssetBase::initTestCase()
{
    // Both servers must be running before the lines below pass their ports on.
    QVERIFY(m_service.start());
    QVERIFY(m_files.start());
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
    Metadata::JSONClient::setFilesHttpPortForTesting(m_files.port());
    TestMetadata::routeServicesToLocalHost();
}

void TestAssetBase::cleanupTestCase()
{
    Metadata::JSONClient::setFilesHttpPortForTesting(0);
    // QormAPI was given a raw pointer, so it is taken back while m_client still owns the object.
    QormAPI::setClientForTesting(nullptr);
}

// Runs before every data row, not just every test function, so request counts do not add up over
// the rows.
void TestAssetBase::init()
{
    m_files.server().clearRequests();
}

// Each setter compares first, stores and marks, unmarks for NoUpdate, runs the update at
// once (whatever the option), adds to the revision and signals its field.
void TestAssetBase::setters_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<QVariant>("before"); // invalid: nothing stored first
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("changes");
    // Marks as TestAsset notes them: a record field by its number, "3" for comments, and a custom
    // field by its name.
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<int>("field");

    const QStringList none;
    // An equal value ends the call early: no update, no signal, and the same revision.
    QTest::newRow("comments equal") << "comments" << QVariant("a") << QVariant("a") << int(Database::Deferred) << false
                                    << none << int(Qorm::FieldComments);
    QTest::newRow("comments deferred") << "comments" << QVariant() << QVariant("b") << int(Database::Deferred) << true
                                       << QStringList {"3"} << int(Qorm::FieldComments);
    QTest::newRow("comments immediate") << "comments" << QVariant("a") << QVariant("b") << int(Database::Immediate)
                                        << true << QStringList {"3"} << int(Qorm::FieldComments);
    // Still counts as a change. The update runs, but the mark has been removed by then, so it
    // finds an empty list.
    QTest::newRow("comments no update") << "comments" << QVariant("a") << QVariant("b") << int(Database::NoUpdate)
                                        << true << none << int(Qorm::FieldComments);
    // Emptying a text is a change like any other and has to be written.
    QTest::newRow("comments emptied") << "comments" << QVariant("a") << QVariant("") << int(Database::Deferred) << true
                                      << QStringList {"3"} << int(Qorm::FieldComments);
    QTest::newRow("custom equal") << "custom" << QVariant(5) << QVariant(5) << int(Database::Deferred) << false << none
                                  << int(Qorm::FieldCustom);
    QTest::newRow("custom new name") << "custom" << QVariant() << QVariant(5) << int(Database::Deferred) << true
                                     << QStringList {"rating"} << int(Qorm::FieldCustom);
    QTest::newRow("custom changed") << "custom" << QVariant(5) << QVariant(6) << int(Database::Immediate) << true
                                    << QStringList {"rating"} << int(Qorm::FieldCustom);
    QTest::newRow("custom no update") << "custom" << QVariant(5) << QVariant(6) << int(Database::NoUpdate) << true
                                      << none << int(Qorm::FieldCustom);
    // The type may change along with the value: a number is replaced by a text under the same
    // name.
    QTest::newRow("custom other type") << "custom" << QVariant(5) << QVariant("five") << int(Database::Deferred) << true
                                       << QStringList {"rating"} << int(Qorm::FieldCustom);
}

void TestAssetBase::setters()
{
    QFETCH(QString, setter);
    QFETCH(QVariant, before);
    QFETCH(QVariant, value);
    QFETCH(int, option);
    QFETCH(bool, changes);
    QFETCH(QStringList, written);
    QFETCH(int, field);

    TestAssetPtr asset(new TestAsset);
    auto apply = [&](const QVariant &v, Database::UpdateOption o) {
        if (setter == QLatin1String("comments"))
            asset->setComments(v.toString(), o);
        else
            asset->setCustomData(QStringLiteral("rating"), v, o);
    };
    // Stored with NoUpdate so that no mark is left over, and the update under test finds its own
    // mark alone.
    if (before.isValid())
        apply(before, Database::NoUpdate);
    // Taken after the preparation, which itself runs an update and raises the revision. The spy is
    // created after it for the same reason.
    const int updates = asset->updates();
    const int revision = asset->revision();
    QSignalSpy spy(asset.data(), &Qorm::Asset::valueChanged);

    apply(value, Database::UpdateOption(option));

    if (!changes) {
        QCOMPARE(spy.count(), 0);
        QCOMPARE(asset->updates(), updates);
        QCOMPARE(asset->revision(), revision);
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<Qorm::Field>(), Field(field));
    // Exactly one more update, whatever the option; NoUpdate differs only in the marks that update
    // finds.
    QCOMPARE(asset->updates(), updates + 1);
    QCOMPARE(asset->written().last(), written);
    QCOMPARE(asset->revision(), revision + 1);
    if (setter == QLatin1String("comments"))
        QCOMPARE(asset->comments(), value.toString());
    else
        QCOMPARE(asset->customData(QStringLiteral("rating")), value);
}

// A value from the server is not written, but the update it runs writes what else is marked.
void TestAssetBase::noUpdateStillWritesOtherMarks()
{
    TestAssetPtr asset(new TestAsset);
    // Marked directly on the record, so no update runs yet and the mark waits for the next one.
    asset->assetData().markDirty(QStringLiteral("rating"));
    asset->setComments(QStringLiteral("from the server"), Database::NoUpdate);
    // One update with "rating" alone: NoUpdate took back the comments mark but left the other in
    // place.
    QCOMPARE(asset->written(), QList<QStringList> {QStringList {"rating"}});
    QVERIFY(!asset->isDirty(Qorm::AssetComments));
}

// Database::Background: the register's update thread runs the write and holds the asset until it
// has, so an asset let go at once is still written; without a register the caller writes.
void TestAssetBase::backgroundWriteGoesToTheUpdateThread()
{
    {
        // No register exists yet, so the write has already happened when the setter returns.
        TestAssetPtr asset(new TestAsset);
        asset->setCustomData(QStringLiteral("rating"), 4, Database::Background);
        QCOMPARE(asset->written(), QList<QStringList> {QStringList {"rating"}});
    }

    Qorm::AssetRegister assets;
    std::mutex lock;
    QList<QStringList> seen;
    // Atomic because the update thread sets it while the test thread reads it.
    std::atomic<QThread *> thread {nullptr};
    // Counted before the asset exists, so a return to this number means that the last reference to
    // it is gone.
    const int alive = TestAsset::s_alive.load();
    {
        TestAssetPtr asset(new TestAsset);
        QCOMPARE(TestAsset::s_alive.load(), alive + 1);
        // Captures locals by reference. They are declared outside the inner block because the
        // write may run after the block has ended.
        asset->onUpdate = [&](const QStringList &marks) {
            std::lock_guard<std::mutex> locker(lock);
            seen << marks;
            thread = QThread::currentThread();
        };
        QSignalSpy spy(asset.data(), &Qorm::Asset::valueChanged);
        asset->setComments(QStringLiteral("typed"), Database::Background);
        // Stored and told at once; the write comes after.
        QCOMPARE(asset->comments(), QString("typed"));
        QCOMPARE(spy.count(), 1);
    }
    // The test's own pointer is gone by now, so the count drops only when the update thread lets
    // go, which it does after the write. Waiting for this makes it valid to look at seen.
    QTRY_COMPARE(TestAsset::s_alive.load(), alive);
    std::lock_guard<std::mutex> locker(lock);
    // A single write with the comments mark: handing it to the other thread neither loses nor
    // repeats it.
    QCOMPARE(seen, QList<QStringList> {QStringList {"3"}});
    QVERIFY(thread.load() && thread.load() != QThread::currentThread());
}

// Unlike the other setters, setThumbnail() does not compare first: the same picture set twice
// gives two signals, two writes of mark "4" and revision 2.
void TestAssetBase::thumbnailEverySetterCallSignals()
{
    TestAssetPtr asset(new TestAsset);
    QSignalSpy spy(asset.data(), &Qorm::Asset::valueChanged);
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    asset->setThumbnail(image, Database::Deferred);
    asset->setThumbnail(image, Database::Deferred);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).value<Qorm::Field>(), Qorm::FieldThumbnail);
    QCOMPARE(asset->updates(), 2);
    QCOMPARE(asset->written(), (QList<QStringList> {QStringList {"4"}, QStringList {"4"}}));
    QCOMPARE(asset->revision(), 2);

    asset->setThumbnail(image, Database::NoUpdate);
    // The update still runs and notes an empty list, and the signal below is still sent as the
    // third.
    QCOMPARE(asset->written().last(), QStringList());
    QCOMPARE(spy.count(), 3);
}

void TestAssetBase::thumbnailLoading_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("status"); // 0: no route, the stored file answers
    QTest::addColumn<int>("requests"); // after two calls
    QTest::addColumn<QSize>("size"); // of the first answer; empty: null
    QTest::addColumn<QColor>("colour");

    // Without an id there is nothing to ask for, so no request is made and the picture is null.
    QTest::newRow("no thumbnail id") << QString() << 0 << 0 << QSize() << QColor();
    QTest::newRow("stored picture, loaded once") << "pic.png" << 0 << 1 << QSize(8, 6) << QColor(Qt::red);
    // A 404 is a final answer: a black 177 x 100 picture is kept in place of the missing one, and
    // the second call uses it.
    QTest::newRow("404 gives the blank, asked once") << "gone.png" << 404 << 1 << QSize(177, 100) << QColor(Qt::black);
    // A server error may pass, so it is not remembered: two calls make two requests, and both
    // pictures are null.
    QTest::newRow("500 is asked again") << "broken.png" << 500 << 2 << QSize() << QColor();
    // Bytes that hold no picture are refused again whenever they are read: read once.
    QTest::newRow("not a picture, read once") << "junk.png" << 200 << 1 << QSize() << QColor();
}

void TestAssetBase::thumbnailLoading()
{
    QFETCH(QString, id);
    QFETCH(int, status);
    QFETCH(int, requests);
    QFETCH(QSize, size);
    QFETCH(QColor, colour);

    m_files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("pic.png"), png(Qt::red));
    // The asterisk matches whatever path comes before the id. The ids differ between rows, so one
    // row's route cannot answer for another. The body is never a picture, even with status 200.
    if (status)
        m_files.server().route("GET", QStringLiteral("*") + id, TestHttp::Reply::text(status, "not a picture"));

    TestAssetPtr asset(new TestAsset);
    asset->assetData().setThumbnailID(id);
    // Setting the id is only preparation; marks are cleared so that the check at the end sees what
    // loading did.
    asset->assetData().clearDirty();

    const QImage first = asset->thumbnail();
    const QImage second = asset->thumbnail();
    QCOMPARE(m_files.server().requestCount(), requests);
    // A default QSize is empty, so one column tells both whether a picture is expected and how
    // large it is.
    QCOMPARE(first.isNull(), size.isEmpty());
    if (!size.isEmpty())
        QCOMPARE(first.size(), size);
    if (!size.isEmpty()) {
        QCOMPARE(first.pixelColor(0, 0), colour);
        QCOMPARE(second, first);
    }
    // A loaded thumbnail came from the server: it is never written back.
    QVERIFY(!asset->isDirty(Qorm::AssetThumbnail));
}

void TestAssetBase::refreshQueuesOnce()
{
    TestAssetPtr loaded(new TestAsset(QStringLiteral("loaded")));
    // Cleared by hand so that the asset counts as loaded; otherwise refresh() would take it for
    // one whose first load is pending.
    loaded->setNeedsGenerate(false);

    // Without a generator nothing is queued and nothing is marked.
    loaded->refresh(false);
    QVERIFY(!loaded->needsGenerate());

    // From here on refresh() has a generator to queue in, which it lacked for the call above.
    Qorm::AssetDataGenerator generator;
    generator.shutdown(); // the thread never starts: the queue stays as submitted

    loaded->refresh(false);
    loaded->refresh(false);
    loaded->refresh(true);
    QVERIFY(loaded->needsGenerate());
    // Three calls leave one entry, whichever argument they were given.
    QCOMPARE(generator.pending().size(), 1);

    // A first load that is still pending: nothing is queued.
    TestAssetPtr pending(new TestAsset(QStringLiteral("pending")));
    // Its flag was never cleared, so the queue must still hold just the loaded asset.
    pending->refresh(true);
    QCOMPARE(generator.pending(), QList<Qorm::AssetPtr> {Qorm::AssetPtr(loaded.data())});
}

void TestAssetBase::connectValueChanged()
{
    TestAssetPtr asset(new TestAsset);
    {
        MessageCapture capture;
        // A missing receiver is refused with a warning and false. The "1" in the expected text is
        // the prefix that SLOT() puts before a signature.
        QVERIFY(!asset->connectValueChanged(nullptr, SLOT(onValueChanged(Qorm::Field))));
        asset->disconnectValueChanged(nullptr, SLOT(onValueChanged(Qorm::Field)));
        QCOMPARE(capture.warnings(),
            (QStringList {"Asset::connectValueChanged - no target for connection to 1onValueChanged(Qorm::Field)",
                "Asset::disconnectValueChanged - no target for connection to 1onValueChanged(Qorm::Field)"}));
    }
    Receiver receiver;
    QVERIFY(asset->connectValueChanged(&receiver, SLOT(onValueChanged(Qorm::Field))));
    asset->emitValueChanged(Qorm::FieldIndexFile);
    QCOMPARE(receiver.fields, QList<Qorm::Field> {Qorm::FieldIndexFile});
    {
        MessageCapture capture;
        QVERIFY(!asset->connectValueChanged(&receiver, SLOT(noSuchSlot())));
        // Looks for one message among several, since Qt prints a warning of its own for an unknown
        // slot.
        QVERIFY(capture.warnings().contains("Asset::connectValueChanged - failed to connect"));
    }
    asset->disconnectValueChanged(&receiver, SLOT(onValueChanged(Qorm::Field)));
    asset->emitValueChanged(Qorm::FieldValid);
    // Still 1 after a second signal, so the disconnect took effect.
    QCOMPARE(receiver.fields.size(), 1);
}

// Setters in two threads while another thread runs the updates: every record access is
// under the record's lock and every mark is written exactly once.
void TestAssetBase::settersRaceTheUpdateThread()
{
    TestAssetPtr asset(new TestAsset);
    std::atomic<bool> stop {false};
    // Runs updates without pause, so they fall between and during the setter calls of the other
    // two threads.
    std::thread updater([&] {
        while (!stop.load())
            asset->update();
    });
    std::thread comments([&] {
        for (int i = 0; i < 500; ++i)
            asset->setComments(QString::number(i), Database::Deferred);
    });
    std::thread custom([&] {
        for (int i = 0; i < 500; ++i)
            asset->setCustomData(QStringLiteral("rating"), i, Database::Deferred);
    });
    // The setters must finish first. The updater loops until stop is set, so joining it any
    // earlier would never return.
    comments.join();
    custom.join();
    stop = true;
    updater.join();

    // Each thread writes its own field in order, so the last value of each loop, 499, must remain.
    QCOMPARE(asset->comments(), QStringLiteral("499"));
    QCOMPARE(asset->customData(QStringLiteral("rating")), QVariant(499));
    // Every value differs from the one before it, so each call counts as a change: 500 + 500 =
    // 1000. A smaller number would mean that two threads raised the revision at once and one step
    // was lost.
    QCOMPARE(asset->revision(), 1000);
    QVERIFY(!asset->isDirty(Qorm::AssetComments));
}

QTEST_GUILESS_MAIN(TestAssetBase)
#include "tst_asset.moc"
