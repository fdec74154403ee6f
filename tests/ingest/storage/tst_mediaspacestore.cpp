/*
 * Checks that the store serves the spaces returned by the provider's installed function, and that
 * an id outside that list gives a default value instead of a failure. A test installs its own
 * function first and then reads through the one shared store instance. The store must therefore
 * follow a newly installed function, as the same instance serves tests with different lists.
 */
#include "FixtureResources.h"

#include "ingest/storage/MediaSpaceStore.h"
#include "model/mounts/MediaSpaceProvider.h"

#include <QImage>
#include <QtTest>

using Qorm::MediaSpaceData;
using Storage::MediaSpaceStore;
using Storage::MediaSpaceWithState;

namespace {

MediaSpaceData space(const QString &uuid, const QString &name)
{
    MediaSpaceData data;
    data.setMediaSpaceUUID(QUuid(uuid));
    data.setName(name);
    return data;
}

const QString first = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
const QString second = QStringLiteral("{00000000-0000-0000-0000-000000000002}");

} // namespace

class TestMediaSpaceStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FixtureResources::install(); }
    // Runs after each test function and each data row. The installed function outlives a test, so
    // an empty one replaces it here and no list leaks into the next test.
    void cleanup() { MountUtils::MediaSpaceProvider::install({}); }

    void stateIsFalseByDefault();
    void spacesComeFromTheProvider();
    void unknownIdGivesTheDefault();
    void everySpaceShowsThePlainIcon_data();
    void everySpaceShowsThePlainIcon();
};

void TestMediaSpaceStore::stateIsFalseByDefault()
{
    QVERIFY(!MediaSpaceWithState().mounted());
    const MediaSpaceWithState state(space(first, "A"));
    QVERIFY(!state.mounted());
    QCOMPARE(state.name(), QStringLiteral("A"));
    QCOMPARE(MediaSpaceWithState(space(first, "A"), true).mounted(), true);
}

void TestMediaSpaceStore::spacesComeFromTheProvider()
{
    // Listed out of id order, and the second id twice: the later one wins.
    MountUtils::MediaSpaceProvider::install([] {
        return QList<MediaSpaceData> {space(second, "B"), space(first, "A"), space(second, "B2")};
    });
    MediaSpaceStore *store = MediaSpaceStore::instance();
    QCOMPARE(store, MediaSpaceStore::instance());
    QCOMPARE(store->mediaSpace(QUuid(first)).name(), QStringLiteral("A"));
    QCOMPARE(store->mediaSpace(QUuid(second)).name(), QStringLiteral("B2"));
    // The list comes back in id order with one entry per id: B, A, B2 go in, A and then B2 come
    // out.
    const QList<MediaSpaceWithState> spaces = store->mediaSpaces();
    QCOMPARE(spaces.size(), 2);
    QCOMPARE(spaces.at(0).mediaSpaceUUID(), QUuid(first));
    QCOMPARE(spaces.at(1).name(), QStringLiteral("B2"));
}

void TestMediaSpaceStore::unknownIdGivesTheDefault()
{
    MountUtils::MediaSpaceProvider::install([] { return QList<MediaSpaceData> {space(first, "A")}; });
    const MediaSpaceWithState unknown = MediaSpaceStore::instance()->mediaSpace(QUuid(second));
    QVERIFY(unknown.mediaSpaceUUID().isNull());
    QVERIFY(unknown.name().isEmpty());
    QVERIFY(!unknown.mounted());
}

void TestMediaSpaceStore::everySpaceShowsThePlainIcon_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::newRow("known") << first;
    // Neither this id nor the null one below is in the provider's list, yet both must still give
    // an icon.
    QTest::newRow("unknown") << second;
    QTest::newRow("null") << QString();
}

void TestMediaSpaceStore::everySpaceShowsThePlainIcon()
{
    QFETCH(QString, uuid);
    MountUtils::MediaSpaceProvider::install([] { return QList<MediaSpaceData> {space(first, "A")}; });
    const QImage icon = MediaSpaceStore::instance()->getStatusIcon(QUuid(uuid)).toImage();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(16, 16));
    // Samples near the centre of the 16 by 16 image. QColor built from a pixel value ignores
    // alpha, so only the colour is compared.
    QCOMPARE(QColor(icon.pixel(8, 8)), FixtureResources::colour(QStringLiteral(":/icons/mediaspace")));
}

QTEST_MAIN(TestMediaSpaceStore)
#include "tst_mediaspacestore.moc"
