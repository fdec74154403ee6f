// Devices, their card assets and the device monitor: finding the device of a path or a root,
// announcing removals before the device goes, and the equality of card file locations.

#include "model/devices/Device.h"
#include "model/devices/DevicesMonitor.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

class CardStructure : public Structure
{
public:
    using Structure::Structure;
    bool isUnknown() const override { return false; }
    DeviceInfo deviceInfo() const override
    {
        DeviceInfo info;
        info.name = QStringLiteral("Card");
        info.noFullSearch = true;
        return info;
    }
};

} // namespace

class TestDevices : public QObject
{
    Q_OBJECT

private slots:
    void deviceContainingAbsolutePath_data();
    void deviceContainingAbsolutePath();
    void deviceWithRootDir();
    void removalIsAnnouncedBeforeTheDeviceGoes();
    void deviceTakesItsStructure();
    void locations();
};

void TestDevices::deviceContainingAbsolutePath_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("device");

    QTest::newRow("the root itself") << "CARD"
                                     << "CARD";
    QTest::newRow("below the root") << "CARD/CLIP/A001.MXF"
                                    << "CARD";
    QTest::newRow("sibling with the root's name as prefix") << "CARD2/A001.MXF"
                                                            << "";
    QTest::newRow("first added wins over a deeper root") << "OTHER/DEEP/A.MXF"
                                                         << "OTHER";
    QTest::newRow("outside") << "ELSEWHERE/A.MXF"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestDevices::deviceContainingAbsolutePath()
{
    QFETCH(QString, relative);
    QFETCH(QString, device);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DevicesMonitor monitor;
    for (const char *name : {"CARD", "OTHER", "OTHER/DEEP"}) {
        QVERIFY(QDir(dir.path()).mkpath(QString::fromLatin1(name)));
        monitor.addVirtualDevice(dir.filePath(QString::fromLatin1(name)));
    }
    const QString path = relative.isEmpty() ? QString() : dir.filePath(relative);
    Device *found = monitor.deviceContainingAbsolutePath(path);
    QCOMPARE(found ? QDir(dir.path()).relativeFilePath(found->rootDir().absolutePath()) : QString(), device);
}

void TestDevices::deviceWithRootDir()
{
    QTemporaryDir dir;
    DevicesMonitor monitor;
    monitor.addVirtualDevice(dir.filePath(QStringLiteral("A")));
    monitor.addVirtualDevice(dir.filePath(QStringLiteral("B")));
    QCOMPARE(monitor.deviceWithRootDir(QDir(dir.filePath(QStringLiteral("B")))), monitor.devices().at(1));
    QVERIFY(monitor.dirIsDeviceRoot(QDir(dir.filePath(QStringLiteral("A")))));
    QVERIFY(!monitor.deviceWithRootDir(QDir(dir.filePath(QStringLiteral("C")))));
    QCOMPARE(monitor.devices().at(0)->userName(), QDir::toNativeSeparators(dir.filePath(QStringLiteral("A"))));
}

void TestDevices::removalIsAnnouncedBeforeTheDeviceGoes()
{
    QTemporaryDir dir;
    DevicesMonitor monitor;
    QSignalSpy added(&monitor, &DevicesMonitor::deviceAdded);
    monitor.addVirtualDevice(dir.path());
    QCOMPARE(added.count(), 1);
    Device *device = monitor.devices().first();
    QString seenRoot;
    bool listed = true;
    connect(&monitor, &DevicesMonitor::deviceRemoved, this, [&](Device *removed) {
        seenRoot = removed->rootDir().absolutePath();
        listed = monitor.devices().contains(removed);
    });
    monitor.removeDevice(device);
    QCOMPARE(seenRoot, QDir(dir.path()).absolutePath());
    QVERIFY(!listed);
    QVERIFY(monitor.devices().isEmpty());
}

void TestDevices::deviceTakesItsStructure()
{
    Device unknown(QDir(QStringLiteral("/nowhere")));
    QVERIFY(unknown.isUnknownStructure());
    QVERIFY(unknown.assets().isEmpty());
    QVERIFY(unknown.isFullSearchAllowed());
    QVERIFY(!unknown.metaDataImportFormat());
    QCOMPARE(unknown.userName(), QStringLiteral("[unknown]"));

    Device card(QDir(QStringLiteral("/card")), StructurePtr(new CardStructure(QDir(QStringLiteral("/card")))));
    QVERIFY(!card.isUnknownStructure());
    QCOMPARE(card.info().name, QStringLiteral("Card"));
    QVERIFY(!card.isFullSearchAllowed());
    card.setIsFullSearchedAllowed(true);
    QVERIFY(card.isFullSearchAllowed());
}

void TestDevices::locations()
{
    StructurePtr one(new Structure(QDir(QStringLiteral("/a"))));
    StructurePtr two(new Structure(QDir(QStringLiteral("/a"))));
    const StructureLocation a(one, QStringLiteral("/a/x.mxf"));
    QVERIFY(a == StructureLocation(one, QStringLiteral("/a/x.mxf")));
    QVERIFY(a != StructureLocation(two, QStringLiteral("/a/x.mxf")));
    QVERIFY(a != StructureLocation(one, QStringLiteral("/a/X.mxf")));
    QCOMPARE(qHash(a), qHash(StructureLocation(one, QStringLiteral("/a/x.mxf"))));
    QVERIFY(StructureLocation().isNull());
    QVERIFY(StructureLocation() == StructureLocation());

    const StructureLocation video(one, QStringLiteral("/a/v.mxf"));
    const StructureLocation audio(one, QStringLiteral("/a/a.mxf"));
    const StructureAssetPtr single(new SingleClipStructureAsset(video, {audio}, Util::FileType::mxfopatom()));
    QCOMPARE(single->allLocations(), (QList<StructureLocation> {video, audio}));
    const StructureLocation whole(one, QStringLiteral("/a/w.wav"));
    SpannedClipStructureAsset spanned({single, single}, {whole}, Util::FileType::mxfopatom());
    QCOMPARE(spanned.allLocations(), (QList<StructureLocation> {video, audio, video, audio, whole}));
    SingleClipStructureAsset alone(video, {}, Util::FileType::mxf());
    QCOMPARE(alone.allLocations(), QList<StructureLocation> {video});
}

QTEST_GUILESS_MAIN(TestDevices)
#include "tst_devices.moc"
