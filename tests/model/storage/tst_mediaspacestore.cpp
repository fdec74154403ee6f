/*
 * Exercises the store that combines a list of media spaces with a map of mounted drives, and the
 * status icons painted from the result. The helpers build spaces with known share names and drive
 * maps with chosen keys, so a test decides by plain strings whether a space counts as mounted. The
 * table-driven tests pair a data slot with a checking slot and cover share names, icon keys and
 * pictures. Pictures are checked by sampling single pixels against the colour that the fixture
 * reports for a resource path. Apart from the singleton check, tests that need a store create
 * their own, so no state passes between them.
 */
#include "FixtureResources.h"

#include "model/storage/MediaSpaceStore.h"
#include "records/mediaspaces/MediaSpaceType.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using Qorm::MediaSpaceData;
using Storage::MediaSpaceStore;
using Storage::MediaSpaceWithState;

namespace {

// These ascend in QUuid order, which the ordering test relies on, and none is the null UUID, so a
// null lookup cannot hit one by accident.
const QString first = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
const QString second = QStringLiteral("{00000000-0000-0000-0000-000000000002}");
const QString third = QStringLiteral("{00000000-0000-0000-0000-000000000003}");

// The numeric id defaults to 1 because validity depends on it: keys() passes 0 to get an invalid
// space although the UUID is set. Spaces may share the number, since lookups in these tests go by
// UUID.
MediaSpaceData space(const QString &uuid, const QString &name, int id = 1)
{
    MediaSpaceData data;
    data.setMediaSpaceID(id);
    data.setMediaSpaceUUID(QUuid(uuid));
    data.setName(name);
    return data;
}

// A space of the type with every kind of share filled, each with its own name.
MediaSpaceData sharedSpace(int type)
{
    MediaSpaceData data = space(first, QStringLiteral("A"));
    data.setType(Qorm::MediaSpaceType(type));
    // Bound by reference so that the names below land in data itself; a copy would leave the
    // returned space without shares.
    Qorm::AllCredentials &credentials = data.credentials();
    credentials.velmorant.smbShare = QStringLiteral("own");
    credentials.velmorant.zrtShare = QStringLiteral("own-zrt");
    credentials.smb.share = QStringLiteral("smb");
    credentials.isis.workspace = QStringLiteral("isis");
    credentials.azureSmb.share = QStringLiteral("azure");
    return data;
}

// Keys each drive by its bare share name, the string the store compares. The QDir is just a value
// to fill the map: constructing one does not need the directory to exist, so nothing has to be
// mounted on the test machine.
QMap<QString, QDir> drives(const QStringList &names)
{
    QMap<QString, QDir> map;
    for (const QString &name : names)
        map.insert(name, QDir(QStringLiteral("/mnt/") + name));
    return map;
}

// Goes through fromRgba because the QColor constructor taking a QRgb ignores alpha, and the tests
// for an empty strip need alpha 0 to survive. The point must lie inside the pixmap.
QColor colourAt(const QPixmap &pixmap, int x, int y)
{
    return QColor::fromRgba(pixmap.toImage().pixel(x, y));
}

} // namespace

// Qt Test runs the private slots in turn. A slot ending in _data is not a test of its own: it
// fills the table for the slot of the same name, which then runs once per row, so the two names
// must stay matched.
class TestMediaSpaceStore : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the first test, so the fixture resources are in place before any icon is painted
    // or sampled.
    void initTestCase() { FixtureResources::install(); }

    void stateIsFalseByDefault();
    void shareNamesByType_data();
    void shareNamesByType();
    void mountStateFollowsBothInputs();
    void spacesByIdLaterWins();
    void unknownIdGivesTheDefault();
    void keys_data();
    void keys();
    void icons_data();
    void icons();
    void iconOfAnUnknownId();
    void iconsArePaintedOncePerKey();
    void statusMarksBesideAnyPixmap_data();
    void statusMarksBesideAnyPixmap();
    void instanceIsOne();
};

void TestMediaSpaceStore::stateIsFalseByDefault()
{
    QVERIFY(!MediaSpaceWithState().mounted());
    const MediaSpaceWithState state(space(first, "A"));
    QVERIFY(!state.mounted());
    QCOMPARE(state.name(), QStringLiteral("A"));
    QCOMPARE(MediaSpaceWithState(space(first, "A"), true).mounted(), true);
}

// Each type picks its one share out of the five that sharedSpace() fills. ZRT expects the "smb"
// share, not "own-zrt", and types without a share give an empty name.
void TestMediaSpaceStore::shareNamesByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("share");
    QTest::newRow("own shared storage") << int(Qorm::SpaceTypeVelmorant) << "own";
    QTest::newRow("SMB") << int(Qorm::SpaceTypeSmb) << "smb";
    QTest::newRow("ZRT") << int(Qorm::SpaceTypeZrt) << "smb";
    QTest::newRow("ISIS") << int(Qorm::SpaceTypeIsis) << "isis";
    QTest::newRow("Azure SMB") << int(Qorm::SpaceTypeAzureSmb) << "azure";
    QTest::newRow("NFS") << int(Qorm::SpaceTypeNfs) << "";
    QTest::newRow("S3") << int(Qorm::SpaceTypeS3) << "";
    QTest::newRow("unknown") << int(Qorm::SpaceTypeUnknown) << "";
}

void TestMediaSpaceStore::shareNamesByType()
{
    QFETCH(int, type);
    QFETCH(QString, share);
    QCOMPARE(Storage::shareName(sharedSpace(type)), share);

    // Mounted under its own share name only, by exact letter case; an empty share only by an
    // empty key.
    const QStringList everyShare {"own", "own-zrt", "smb", "isis", "azure"};
    MediaSpaceStore store;
    store.setMediaSpaces({sharedSpace(type)});
    store.setMountedDrives(drives(everyShare));
    QCOMPARE(store.mediaSpace(QUuid(first)).mounted(), !share.isEmpty());
    // Everything but the right name, plus the right name in capitals. For the SMB row this is own,
    // own-zrt, isis, azure and SMB, none of which may count as mounted. With an empty share
    // nothing is removed, so all five names stay.
    QStringList others = everyShare;
    others.removeAll(share);
    if (!share.isEmpty())
        others.append(share.toUpper());
    store.setMountedDrives(drives(others));
    QCOMPARE(store.mediaSpace(QUuid(first)).mounted(), false);
    // A null QString compares equal to an empty one, so this map holds exactly the key that a
    // space without a share looks for.
    store.setMountedDrives(drives({QString()}));
    QCOMPARE(store.mediaSpace(QUuid(first)).mounted(), share.isEmpty());
}

// Either setter may come first, and each must refresh the state using what the other last
// supplied. The final space has the same UUID but the ISIS type, and becomes mounted through the
// "isis" drive that was set before it arrived.
void TestMediaSpaceStore::mountStateFollowsBothInputs()
{
    MediaSpaceStore store;
    store.setMountedDrives(drives({"smb"}));
    store.setMediaSpaces({sharedSpace(Qorm::SpaceTypeSmb)});
    QVERIFY(store.mediaSpace(QUuid(first)).mounted());
    store.setMountedDrives({});
    QVERIFY(!store.mediaSpace(QUuid(first)).mounted());
    store.setMountedDrives(drives({"isis"}));
    QVERIFY(!store.mediaSpace(QUuid(first)).mounted());
    store.setMediaSpaces({sharedSpace(Qorm::SpaceTypeIsis)});
    QVERIFY(store.mediaSpace(QUuid(first)).mounted());
    store.setMediaSpaces({});
    QVERIFY(store.mediaSpaces().isEmpty());
}

void TestMediaSpaceStore::spacesByIdLaterWins()
{
    MediaSpaceStore store;
    // Listed out of id order, and the second id twice: the later one wins.
    store.setMediaSpaces({space(third, "C"), space(second, "B"), space(first, "A"), space(second, "B2")});
    QCOMPARE(store.mediaSpace(QUuid(second)).name(), QStringLiteral("B2"));
    // The list comes back sorted by UUID rather than in the order given. All four spaces carry
    // numeric id 1, so merging on that number would leave one entry instead of three.
    const QList<MediaSpaceWithState> spaces = store.mediaSpaces();
    QCOMPARE(spaces.size(), 3);
    QCOMPARE(spaces.at(0).name(), QStringLiteral("A"));
    QCOMPARE(spaces.at(1).name(), QStringLiteral("B2"));
    QCOMPARE(spaces.at(2).name(), QStringLiteral("C"));
}

void TestMediaSpaceStore::unknownIdGivesTheDefault()
{
    MediaSpaceStore store;
    store.setMediaSpaces({space(first, "A")});
    // A null UUID must behave like one that is merely absent.
    for (const QUuid &unknown : {QUuid(second), QUuid()}) {
        const MediaSpaceWithState state = store.mediaSpace(unknown);
        QVERIFY(!state.isValid());
        QVERIFY(state.name().isEmpty());
        QVERIFY(!state.mounted());
    }
}

// One row per bit, then all together: valid 2, mountable 4, browse access 8, not removed 16,
// archive 32, mounted 64, which add up to 126. Removed is true in the single-bit rows because a
// space that is not removed already contributes 16.
void TestMediaSpaceStore::keys_data()
{
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("mountable");
    QTest::addColumn<int>("access");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("archive");
    QTest::addColumn<bool>("mounted");
    QTest::addColumn<int>("key");
    QTest::newRow("nothing") << false << false << 0 << true << false << false << 0;
    QTest::newRow("valid") << true << false << 0 << true << false << false << 2;
    QTest::newRow("mountable") << false << true << 0 << true << false << false << 4;
    QTest::newRow("browse access") << false << false << 1 << true << false << false << 8;
    QTest::newRow("edit access is no browse bit") << false << false << 2 << true << false << false << 0;
    QTest::newRow("not removed") << false << false << 0 << false << false << false << 16;
    QTest::newRow("archive") << false << false << 0 << true << true << false << 32;
    QTest::newRow("mounted") << false << false << 0 << true << false << true << 64;
    QTest::newRow("all") << true << true << 1 << false << true << true << 126;
}

void TestMediaSpaceStore::keys()
{
    QFETCH(bool, valid);
    QFETCH(bool, mountable);
    QFETCH(int, access);
    QFETCH(bool, removed);
    QFETCH(bool, archive);
    QFETCH(bool, mounted);
    QFETCH(int, key);
    MediaSpaceData data = space(first, "A", valid ? 4 : 0);
    data.setUserMountable(mountable);
    data.setUserAccessLevel(Qorm::AccessLevel(access));
    // Leaving the removal date unset is what makes a space count as not removed; here it only
    // matters that a date is present.
    if (removed)
        data.setRemoved(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    data.setArchive(archive);
    QCOMPARE(Storage::generateKey(MediaSpaceWithState(data, mounted)), key);
}

// Mountable and mounted choose the base picture, and mounted makes no difference once a space is
// not mountable. Removed and archive choose the mark, with archive taking precedence when both are
// set.
void TestMediaSpaceStore::icons_data()
{
    QTest::addColumn<bool>("mountable");
    QTest::addColumn<bool>("mounted");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("mark");
    const QString none;
    const QString offline = QStringLiteral(":/icons/status/offline_on_8");
    const QString archived = QStringLiteral(":/icons/status/archived_on_8");
    QTest::newRow("online, not mounted") << true << false << false << false << ":/icons/mediaspace" << none;
    QTest::newRow("online, mounted") << true << true << false << false << ":/icons/mediaspace-on" << none;
    QTest::newRow("not mountable") << false << false << false << false << ":/icons/assetgroup-on" << none;
    QTest::newRow("not mountable, mounted") << false << true << false << false << ":/icons/assetgroup-on" << none;
    QTest::newRow("removed") << true << false << true << false << ":/icons/mediaspace" << offline;
    QTest::newRow("removed archive") << true << true << true << true << ":/icons/mediaspace-on" << archived;
    QTest::newRow("online archive") << false << false << false << true << ":/icons/assetgroup-on" << archived;
}

void TestMediaSpaceStore::icons()
{
    QFETCH(bool, mountable);
    QFETCH(bool, mounted);
    QFETCH(bool, removed);
    QFETCH(bool, archive);
    QFETCH(QString, base);
    QFETCH(QString, mark);
    MediaSpaceData data = sharedSpace(Qorm::SpaceTypeSmb);
    data.setUserMountable(mountable);
    if (removed)
        data.setRemoved(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    data.setArchive(archive);
    MediaSpaceStore store;
    store.setMediaSpaces({data});
    store.setMountedDrives(mounted ? drives({"smb"}) : QMap<QString, QDir>());

    // The lookup by UUID and the overload taking a state must give the same picture, so both go
    // through the same checks.
    for (const QPixmap &icon :
        {store.getStatusIcon(QUuid(first)), store.getStatusIcon(store.mediaSpace(QUuid(first)))}) {
        // The 16 x 16 base picture, widened by the 8-pixel strip of marks.
        QCOMPARE(icon.size(), QSize(24, 16));
        // The base covers x 0 to 15, so (15, 15) is its last pixel. The mark covers x 16 to 23 and
        // y 0 to 7, and its opposite corners are sampled below to catch a shift or a wrong scale.
        QCOMPARE(colourAt(icon, 8, 8), FixtureResources::colour(base));
        QCOMPARE(colourAt(icon, 15, 15), FixtureResources::colour(base));
        if (mark.isEmpty()) {
            QCOMPARE(colourAt(icon, 20, 4).alpha(), 0);
        } else {
            QCOMPARE(colourAt(icon, 16, 0), FixtureResources::colour(mark));
            QCOMPARE(colourAt(icon, 23, 7), FixtureResources::colour(mark));
        }
        // The strip below the mark stays transparent.
        QCOMPARE(colourAt(icon, 20, 12).alpha(), 0);
    }
}

void TestMediaSpaceStore::iconOfAnUnknownId()
{
    // The default space is user-mountable, not mounted and not removed: the plain picture.
    MediaSpaceStore store;
    const QPixmap icon = store.getStatusIcon(QUuid(second));
    QCOMPARE(icon.size(), QSize(24, 16));
    QCOMPARE(colourAt(icon, 8, 8), FixtureResources::colour(QStringLiteral(":/icons/mediaspace")));
    QCOMPARE(colourAt(icon, 20, 4).alpha(), 0);
}

// QPixmap copies that share their data report the same cacheKey, so equal values show that the
// picture was reused rather than painted again. The two spaces differ in UUID, number and name,
// none of which may enter the key.
void TestMediaSpaceStore::iconsArePaintedOncePerKey()
{
    MediaSpaceStore store;
    MediaSpaceData mountedSpace = sharedSpace(Qorm::SpaceTypeSmb);
    MediaSpaceData otherSpace = space(second, "B", 2);
    otherSpace.setType(Qorm::SpaceTypeSmb);
    otherSpace.credentials().smb.share = QStringLiteral("smb");
    store.setMediaSpaces({mountedSpace, otherSpace});
    store.setMountedDrives(drives({"smb"}));
    const QPixmap a = store.getStatusIcon(QUuid(first));
    // Same key, same picture.
    QCOMPARE(store.getStatusIcon(QUuid(second)).cacheKey(), a.cacheKey());
    // Unmounting changes the key, so the picture too.
    store.setMountedDrives({});
    const QPixmap unmounted = store.getStatusIcon(QUuid(first));
    QVERIFY(unmounted.cacheKey() != a.cacheKey());
    QCOMPARE(colourAt(unmounted, 8, 8), FixtureResources::colour(QStringLiteral(":/icons/mediaspace")));
}

// The sizes are deliberately not 16 x 16: a 10 x 12 pixmap becomes 18 x 12 with the mark sampled
// at (14, 4), and a 30 x 8 one becomes 38 x 8, just tall enough for the mark.
void TestMediaSpaceStore::statusMarksBesideAnyPixmap_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("archived");
    QTest::addColumn<QString>("mark");
    QTest::newRow("online") << QSize(10, 12) << true << false << QString();
    QTest::newRow("offline") << QSize(10, 12) << false << false << ":/icons/status/offline_on_8";
    QTest::newRow("archived wins over offline") << QSize(10, 12) << false << true << ":/icons/status/archived_on_8";
    QTest::newRow("online archive") << QSize(30, 8) << true << true << ":/icons/status/archived_on_8";
    // A picture that did not load: nothing to widen, and no crash.
    QTest::newRow("null pixmap") << QSize(0, 0) << false << false << QString();
}

void TestMediaSpaceStore::statusMarksBesideAnyPixmap()
{
    QFETCH(QSize, size);
    QFETCH(bool, online);
    QFETCH(bool, archived);
    QFETCH(QString, mark);
    QPixmap pixmap(size);
    pixmap.fill(Qt::blue);
    const QPixmap marked = Storage::addStatusIcons(pixmap, online, archived);
    // A 0 x 0 pixmap is null and has no pixels to sample, so the row ends here, before the null
    // painter call.
    if (size.isEmpty()) {
        QVERIFY(marked.isNull());
        return;
    }
    QCOMPARE(marked.size(), QSize(size.width() + 8, size.height()));
    QCOMPARE(colourAt(marked, 0, 0), QColor(Qt::blue));
    QCOMPARE(colourAt(marked, size.width() - 1, size.height() - 1), QColor(Qt::blue));
    if (mark.isEmpty())
        QCOMPARE(colourAt(marked, size.width() + 4, 4).alpha(), 0);
    else
        QCOMPARE(colourAt(marked, size.width() + 4, 4), FixtureResources::colour(mark));

    // A null painter paints nothing and does not crash.
    Storage::paintStatusIcons(nullptr, QPoint(), size, online, archived);
}

void TestMediaSpaceStore::instanceIsOne()
{
    QVERIFY(MediaSpaceStore::instance());
    QCOMPARE(MediaSpaceStore::instance(), MediaSpaceStore::instance());
}

// Creates the application object before the tests run, which QPixmap requires. The moc include
// after it is needed because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestMediaSpaceStore)
#include "tst_mediaspacestore.moc"
