// The base of the browser models: what each column shows for clips, images, files and
// sequences, the sort columns, view modes and the custom columns of the current template.
#include "BrowserRows.h"

#include "model/browser/MediaMetaDataModel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace BrowserRows;

class TestMediaMetaDataModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rows_data();
    void rows();
    void store();

private:
    QTemporaryDir m_home;
};

void TestMediaMetaDataModel::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
}

void TestMediaMetaDataModel::rows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("statusBits");

    QTest::newRow("clip online") << 0 << true << 0x1;
    QTest::newRow("clip recording") << 1 << true << 0x21;
    QTest::newRow("clip archived only") << 2 << true << 0x2;
    QTest::newRow("clip made invalid") << 3 << false << 0x1;
    QTest::newRow("audio-only clip") << 4 << true << 0x1;
    QTest::newRow("image") << 5 << true << 0x1;
    QTest::newRow("file") << 6 << true << 0x1;
    QTest::newRow("capture sequence") << 7 << true << 0x0;
}

void TestMediaMetaDataModel::rows()
{
    QFETCH(int, kind);
    QFETCH(bool, valid);
    QFETCH(int, statusBits);
    ClipRecord clip;
    std::unique_ptr<AssetEntry> entry;
    switch (kind) {
    case 1:
        clip.recording = true;
        break;
    case 2:
        clip.file.online.clear();
        clip.file.archive = {spaceLocation(QStringLiteral("Vault"), QStringLiteral("a.mov"), 12, QUuid(), 1, true)};
        break;
    case 4:
        clip.essence = Essence::AudioOnly;
        break;
    default:
        break;
    }
    if (kind <= 4)
        entry.reset(entryOf(kind == 3 ? invalidClip(clip) : makeClip(clip)));
    else if (kind == 5)
        entry.reset(entryOf(makeImage(5, clip.file)));
    else if (kind == 6)
        entry.reset(entryOf(makeFile(clip.file)));
    else
        entry.reset(entryOf(makeSequence({makeClip(clip)}, Qorm::Sequence::SEQUENCE_CAPTURE, QStringLiteral("Cut"))));
    QCOMPARE(entry->isValid(), valid);
    QCOMPARE(entry->status() & 0x27, statusBits);
}

void TestMediaMetaDataModel::store()
{
    TestStore store;
    QSignalSpy inserted(&store, &AssetDataStore::endInsert);
    store.add(entryOf(makeClip()));
    store.add(entryOf(invalidClip()));
    QCOMPARE(store.count(), 1);
    QCOMPARE(store.pending().count(), 1);
    store.setMediaSpaceUUID(QUuid::createUuid());
    store.setExcludeSubclips(true);
    store.setFilterOnExtension(false);
    QVERIFY(!store.mediaSpaceUUID().isNull());
    QVERIFY(store.excludeSubclips());
    QVERIFY(!store.filterOnExtension());
    store.removeEntry(store.entry(0));
    QCOMPARE(store.count(), 0);
    store.add(entryOf(makeClip()));
    store.clear();
    QCOMPARE(store.count(), 0);
    QCOMPARE(inserted.count(), 2);
}

QTEST_MAIN(TestMediaMetaDataModel)
#include "tst_mediametadatamodel.moc"
