// The volume layer of the device monitor, each part against an outside reader of the same input:
// the mount-table reader against findmnt (util-linux), the removable test over a fake sysfs tree
// against lsblk, and the volumes the Linux source reports from both.

#include "CardTrees.h"
#include "MessageCapture.h"
#include "interchange/devices/LinuxVolumeSource.h"
#include "util/files/MountTable.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstring>

namespace {

// Escaped blanks and tabs, a bind mount, optional fields of either count, a file system that is
// no block device.
const char *const table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                          "30 22 8:17 / /media/user/MY\\040CARD rw,nosuid shared:5 - vfat /dev/sdb1 rw,uid=1000\n"
                          "31 22 8:1 /srv/cards /mnt/bound rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                          "32 22 0:45 / /tmp rw - tmpfs tmpfs rw\n"
                          "33 22 8:33 / /media/tab\\011name rw master:2 shared:7 - exfat /dev/sdc1 rw\n"
                          "34 22 179:1 / /media/SD rw - exfat /dev/mmcblk0p1 rw\n"
                          "35 22 8:32 / /media/READER rw - vfat /dev/sdc rw\n";

// Any failure ends in an empty array: a program that can't start, a timeout, a non-zero exit,
// broken JSON or a missing key. Callers therefore check the size of the result before they compare
// anything.
QJsonArray runJson(const QString &program, const QStringList &arguments, const QString &key)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QJsonArray();
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object().value(key).toArray();
}

// The target is written into the link as given and isn't checked, so a relative one is resolved
// from the folder of the link. The folders above the name are made first, since QFile::link makes
// none.
bool link(const QString &target, const QString &name)
{
    QDir().mkpath(QFileInfo(name).path());
    return QFile::link(target, name);
}

// A sysfs tree of a SATA disk, a USB stick, a card reader that calls its medium removable and an
// SD card on the MMC bus, each with its device numbers.
bool makeSysfs(const QString &root)
{
    struct Disk
    {
        // Path below sys/devices. The bus folders linked further down sit along this path, so the
        // strings there must match it.
        const char *parent;
        const char *name;
        const char *numbers;
        const char *removable;
        const char *partition; // name:numbers, or null
    };
    // Each disk can be told removable by one sign at most: sdb has a 0 in its removable file and
    // only its path leads to USB, sdc has the 1 but no bus, mmcblk0 has only the MMC bus, and sda
    // has neither.
    const Disk disks[] = {
        {"pci0000:00/ata1/host0/target0:0:0/0:0:0:0", "sda", "8:0", "0", "sda1:8:1"},
        {"pci0000:00/usb1/1-1/host6/target6:0:0/6:0:0:0", "sdb", "8:16", "0", "sdb1:8:17"},
        {"pci0000:00/reader", "sdc", "8:32", "1", nullptr},
        {"platform/mmc_host/mmc0/mmc0:0001", "mmcblk0", "179:0", "0", "mmcblk0p1:179:1"},
    };
    const QString sys = root + QStringLiteral("/sys");
    for (const Disk &disk : disks) {
        const QString relative = QStringLiteral("devices/%1/block/%2").arg(disk.parent, disk.name);
        const QString dir = sys + QLatin1Char('/') + relative;
        // The size must not be zero, as lsblk leaves empty devices out by default and the row
        // count of its test would no longer hold.
        if (!CardTrees::writeFile(dir, "dev", QByteArray(disk.numbers) + "\n")
            || !CardTrees::writeFile(dir, "removable", QByteArray(disk.removable) + "\n")
            || !CardTrees::writeFile(dir, "size", "1000\n"))
            return false;
        // The links climb as many levels as their own folder is deep: sys/block/sda needs one
        // "..", sys/dev/block/8:0 needs two. Being relative, they stay inside the tree wherever
        // the temporary folder lies.
        if (!link("../" + relative, sys + "/block/" + disk.name)
            || !link("../../" + relative, sys + "/dev/block/" + disk.numbers))
            return false;
        if (disk.partition) {
            // Only the first colon parts name from numbers: "sda1:8:1" gives "sda1" and "8:1".
            const QString name = QString::fromLatin1(disk.partition).section(QLatin1Char(':'), 0, 0);
            const QString numbers = QString::fromLatin1(disk.partition).section(QLatin1Char(':'), 1);
            // A partition lies in the folder of its disk and gets no removable file, so the answer
            // for 8:17 has to come from sdb above it.
            if (!CardTrees::writeFile(dir + "/" + name, "dev", numbers.toLatin1() + "\n")
                || !CardTrees::writeFile(dir + "/" + name, "partition", "1\n")
                || !CardTrees::writeFile(dir + "/" + name, "size", "500\n")
                || !link("../../" + relative + "/" + name, sys + "/dev/block/" + numbers))
                return false;
        }
    }
    // link() makes the folder of the link but not its target; without these three the subsystem
    // links would point nowhere.
    QDir().mkpath(sys + "/bus/usb");
    QDir().mkpath(sys + "/bus/scsi");
    QDir().mkpath(sys + "/bus/mmc");
    return link(sys + "/bus/usb", sys + "/devices/pci0000:00/usb1/subsystem")
        && link(sys + "/bus/usb", sys + "/devices/pci0000:00/usb1/1-1/subsystem")
        && link(sys + "/bus/scsi", sys + "/devices/pci0000:00/ata1/host0/target0:0:0/0:0:0:0/subsystem")
        && link(sys + "/bus/mmc", sys + "/devices/platform/mmc_host/mmc0/mmc0:0001/subsystem");
}

// Puts a device before its children, at any depth. A device without "children" yields an empty
// array there, which ends the recursion.
void flatten(const QJsonArray &devices, QJsonArray &into)
{
    for (const QJsonValue &device : devices) {
        into.append(device);
        flatten(device.toObject().value("children").toArray(), into);
    }
}

// A private bus with udisks2's object manager served by python3-dbusmock; both processes end
// with the fixture.
struct UDisksMock
{
    QProcess daemon;
    QProcess mock;
    // Set by start() and read by run(), so nothing can be added or removed before start() has
    // returned an address.
    QString address;

    // The mock goes before the bus it is connected to, and each is waited for so that no QProcess
    // is destroyed while its program runs. The connection name must be the one the test connects
    // under.
    ~UDisksMock()
    {
        for (QProcess *process : {&mock, &daemon}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("udisks-test"));
    }

    // Empty when the tools are missing.
    QString start()
    {
        const QString dbusDaemon = QStandardPaths::findExecutable("dbus-daemon");
        if (dbusDaemon.isEmpty() || !QFileInfo::exists("/usr/lib/python3/dist-packages/dbusmock"))
            return QString();
        // Without forking, the daemon stays the process that the destructor kills. The address is
        // printed to standard output, descriptor 1.
        daemon.start(dbusDaemon, {"--session", "--nofork", "--print-address=1"});
        // Output may arrive in pieces, so this waits for a whole line. It also ends when the
        // daemon exits or stays silent for 30 seconds, and the address is then empty.
        while (!daemon.canReadLine() && daemon.waitForReadyRead(30000)) { }
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Leads the mock to the private bus instead of the session bus of the user running the
        // test.
        environment.insert("DBUS_SESSION_BUS_ADDRESS", address);
        mock.setProcessEnvironment(environment);
        // The first -m is Python's and names the module; the second is dbusmock's and asks for an
        // object manager. The mock may not own its name yet when this returns, so the caller has
        // to wait for the service.
        mock.start("/usr/bin/python3",
            {"-m", "dbusmock", "-m", "org.freedesktop.UDisks2", "/org/freedesktop/UDisks2",
                "org.freedesktop.UDisks2.Manager"});
        return address;
    }

    // Runs python with `mock` standing for the mock's main object.
    bool run(const QString &code)
    {
        // Each call is a Python process of its own that is waited for. On true the mock has
        // handled the calls, but the signals reach the test's connection only once its event loop
        // runs, hence the QTRY checks after it.
        QProcess python;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", address);
        python.setProcessEnvironment(environment);
        python.start("/usr/bin/python3",
            {"-c",
                "import dbus, os\n"
                "bus = dbus.bus.BusConnection(os.environ['DBUS_SESSION_BUS_ADDRESS'])\n"
                "mock = dbus.Interface(bus.get_object('org.freedesktop.UDisks2', '/org/freedesktop/UDisks2'), "
                "'org.freedesktop.DBus.Mock')\n"
                    + code});
        const bool done = python.waitForFinished(30000) && python.exitCode() == 0;
        if (!done)
            qWarning().noquote() << python.readAllStandardError();
        return done;
    }

    // The flags become Python literals: false, true and "sdio" give {'Removable': False,
    // 'MediaRemovable': True, 'ConnectionBus': 'sdio'}.
    bool addDrive(const QString &name, bool removable, bool mediaRemovable, const QString &bus)
    {
        return add(QStringLiteral("/org/freedesktop/UDisks2/drives/") + name, "org.freedesktop.UDisks2.Drive",
            QStringLiteral("{'Removable': %1, 'MediaRemovable': %2, 'ConnectionBus': '%3'}")
                .arg(removable ? "True" : "False", mediaRemovable ? "True" : "False", bus));
    }

    // The two numbers are packed into one as in a Linux dev_t: 8 and 17 become 8 * 256 + 17 =
    // 2065. The drive is named by its path only, so it must be the name given to addDrive().
    bool addBlock(const QString &name, int major, int minor, const QString &drive)
    {
        return add(QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + name, "org.freedesktop.UDisks2.Block",
            QStringLiteral("{'DeviceNumber': dbus.UInt64(os.makedev(%1, %2)), "
                           "'Drive': dbus.ObjectPath('/org/freedesktop/UDisks2/drives/%3')}")
                .arg(major)
                .arg(minor)
                .arg(drive));
    }

    // The mock announces no object by itself: the object manager's signals are sent on demand.
    bool add(const QString &path, const QString &interface, const QString &properties)
    {
        // Object and signal share the same props, so a listener and a later query see equal
        // values. Each call sends exactly one InterfacesAdded, which the test counts on. The three
        // texts are filled in by one arg() call, so a percent sign within them isn't expanded
        // again.
        return run(
            QStringLiteral("props = %3\n"
                           "mock.AddObject('%1', '%2', props, [])\n"
                           "mock.EmitSignal('org.freedesktop.DBus.ObjectManager', 'InterfacesAdded', "
                           "'oa{sa{sv}}', [dbus.ObjectPath('%1'), dbus.Dictionary({'%2': props}, signature='sa{sv}')])")
                .arg(path, interface, properties));
    }

    bool remove(const QString &path, const QString &interface)
    {
        // The object is gone before the signal is sent, so a listener that asks again on the
        // signal no longer finds it.
        return run(QStringLiteral("mock.RemoveObject('%1')\n"
                                  "mock.EmitSignal('org.freedesktop.DBus.ObjectManager', 'InterfacesRemoved', "
                                  "'oas', [dbus.ObjectPath('%1'), dbus.Array(['%2'], signature='s')])")
                       .arg(path, interface));
    }
};

// Asks the source anew on each call and keeps its order, which the comparisons depend on.
QStringList removableRoots(LinuxVolumeSource &source)
{
    QStringList roots;
    for (const VolumeSource::Volume &volume : source.volumes()) {
        if (volume.removable)
            roots << volume.rootPath;
    }
    return roots;
}

} // namespace

class TestVolumes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mountTableAgreesWithFindmnt();
    void shortLinesAreSkipped_data();
    void shortLinesAreSkipped();
    void removableAgreesWithLsblk();
    void volumesOfTheTable();
    void udisksDecidesWhereItAnswers();
    void notifierSeesMounts();

private:
    QTemporaryDir m_dir;
    // The canned table as a file, read by findmnt and by the sources under test alike.
    QString m_table;
    // The root that holds "sys", not sysfs itself: lsblk takes the root, while LinuxVolumeSource
    // takes the "sys" folder in it.
    QString m_sysfs;
};

// A failure here makes Qt Test leave out the test functions, so they can rely on both paths being
// filled.
void TestVolumes::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(CardTrees::writeFile(m_dir.path(), "mountinfo", table));
    m_table = m_dir.filePath("mountinfo");
    m_sysfs = m_dir.filePath("root");
    QVERIFY(makeSysfs(m_sysfs));
}

void TestVolumes::mountTableAgreesWithFindmnt()
{
    const QString findmnt = QStandardPaths::findExecutable("findmnt");
    if (findmnt.isEmpty())
        QSKIP("findmnt (util-linux) is not installed");
    // The flat list (-l) keeps rows in the order of the table instead of a tree, so row i can be
    // held against entry i.
    const QJsonArray expected = runJson(
        findmnt, {"-k", "-F", m_table, "-J", "-l", "-o", "TARGET,SOURCE,FSTYPE,MAJ:MIN,FSROOT"}, "filesystems");
    QVERIFY(!expected.isEmpty());
    const QList<MountEntry> entries = MountTable::read(m_table);
    QCOMPARE(entries.size(), expected.size());
    for (int i = 0; i < entries.size(); ++i) {
        const QJsonObject row = expected.at(i).toObject();
        const MountEntry &entry = entries.at(i);
        // Both sides must have undone the octal escapes: MY\040CARD reads "MY CARD".
        QCOMPARE(entry.mountPoint, row.value("target").toString());
        // findmnt names a bind mount's source with its folder in brackets.
        QCOMPARE(entry.source, row.value("source").toString().section(QLatin1Char('['), 0, 0));
        QCOMPARE(entry.fsType, row.value("fstype").toString());
        QCOMPARE(QStringLiteral("%1:%2").arg(entry.major).arg(entry.minor), row.value("maj:min").toString());
        QCOMPARE(entry.root, row.value("fsroot").toString());
    }
}

// In the major column -2 marks a line that must be dropped, and -1 a line that is kept with its
// device numbers unreadable.
void TestVolumes::shortLinesAreSkipped_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("major");

    QTest::newRow("too few fields") << QByteArray("40 22 8:49 / /media/X rw") << -2;
    QTest::newRow("no type after the separator") << QByteArray("41 22 8:49 / /media/X rw -") << -2;
    QTest::newRow("device numbers not numbers") << QByteArray("42 22 a:b / /media/X rw - vfat /dev/sdd1 rw") << -1;
    QTest::newRow("negative device numbers") << QByteArray("43 22 -8:1 / /media/X rw - vfat /dev/sdd1 rw") << -1;
}

void TestVolumes::shortLinesAreSkipped()
{
    QFETCH(QByteArray, line);
    QFETCH(int, major);

    MessageCapture capture;
    // The line stands between two copies of the table, so an entry it yields has the index whole.
    // With 7 entries per copy that makes 14 when it is dropped, or 15 with the odd one at index 7.
    const QList<MountEntry> entries = MountTable::parse(QByteArray(table) + line + "\n" + table, "canned");
    const int whole = MountTable::parse(table).size();
    if (major == -2) {
        // The bad line goes with a warning; the lines around it stay.
        QCOMPARE(entries.size(), 2 * whole);
        QCOMPARE(capture.warnings().size(), 1);
        QVERIFY(capture.warnings().first().startsWith("MountTable: malformed line in \"canned\""));
    } else {
        QCOMPARE(entries.size(), 2 * whole + 1);
        QCOMPARE(entries.at(whole).major, major);
        QCOMPARE(entries.at(whole).minor, -1);
        // Unreadable numbers must never lead to a device, even when paired with a valid minor.
        QVERIFY(!LinuxVolumeSource::isRemovableBlockDevice(m_sysfs + "/sys", entries.at(whole).major, 1));
    }
}

void TestVolumes::removableAgreesWithLsblk()
{
    const QString lsblk = QStandardPaths::findExecutable("lsblk");
    if (lsblk.isEmpty())
        QSKIP("lsblk (util-linux) is not installed");
    QJsonArray rows;
    flatten(runJson(lsblk, {"--sysroot", m_sysfs, "-J", "-o", "NAME,MAJ:MIN,RM,HOTPLUG"}, "blockdevices"), rows);
    // Four disks and three partitions, as sdc has none. The count also catches a failed lsblk,
    // whose empty list would pass the loop unchecked.
    QCOMPARE(rows.size(), 7);
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QStringList numbers = row.value("maj:min").toString().split(QLatin1Char(':'));
        const bool removable = row.value("rm").toBool() || row.value("hotplug").toBool();
        QVERIFY2(
            LinuxVolumeSource::isRemovableBlockDevice(m_sysfs + "/sys", numbers.at(0).toInt(), numbers.at(1).toInt())
                == removable,
            qPrintable(row.value("name").toString()));
    }
    // Numbers without an entry in sys/dev/block count as fixed: 8:99 exists nowhere, 0:45 is the
    // tmpfs of the table.
    QVERIFY(!LinuxVolumeSource::isRemovableBlockDevice(m_sysfs + "/sys", 8, 99));
    QVERIFY(!LinuxVolumeSource::isRemovableBlockDevice(m_sysfs + "/sys", 0, 45));
}

void TestVolumes::volumesOfTheTable()
{
    LinuxVolumeSource source(m_table, m_sysfs + "/sys");
    QStringList seen;
    // The tab card has the numbers 8:33, which the sysfs tree lacks, so it is listed but not as
    // removable.
    for (const VolumeSource::Volume &volume : source.volumes())
        seen << volume.rootPath + (volume.removable ? " removable" : "");
    // The bind mount and tmpfs are no volumes of their own.
    QCOMPARE(seen,
        (QStringList {"/", "/media/user/MY CARD removable", "/media/tab\tname", "/media/SD removable",
            "/media/READER removable"}));
}

void TestVolumes::udisksDecidesWhereItAnswers()
{
    // Declared first so that it is destroyed last, after the source and the spy that use its bus.
    UDisksMock udisks;
    if (udisks.start().isEmpty())
        QSKIP("dbus-daemon or python3-dbusmock is not installed");
    QDBusConnection bus = QDBusConnection::connectToBus(udisks.address, QStringLiteral("udisks-test"));
    QVERIFY(bus.isConnected());
    QTRY_VERIFY(bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.UDisks2")));

    // The system disk behind a card slot on the SD bus; the USB stick's disk calls itself fixed.
    QVERIFY(udisks.addDrive("Slot", false, true, "sdio"));
    QVERIFY(udisks.addBlock("sda1", 8, 1, "Slot"));
    LinuxVolumeSource source(m_table, m_sysfs + "/sys", bus);
    QSignalSpy changed(&source, &VolumeSource::changed);
    QTRY_VERIFY(source.usesUDisks());
    // Only "/" is left: the stick, the SD card and the reader, removable by sysfs, have no block
    // object yet and count as fixed once udisks2 is in use.
    QCOMPARE(removableRoots(source), QStringList {"/"});

    // A drive that comes is announced, and decides by its bus.
    const int before = changed.count();
    QVERIFY(udisks.addDrive("Stick", false, false, "usb"));
    QVERIFY(udisks.addBlock("sdb1", 8, 17, "Stick"));
    QTRY_COMPARE(changed.count(), before + 2);
    QCOMPARE(removableRoots(source), (QStringList {"/", "/media/user/MY CARD"}));

    QVERIFY(udisks.remove("/org/freedesktop/UDisks2/block_devices/sda1", "org.freedesktop.UDisks2.Block"));
    QTRY_COMPARE(removableRoots(source), QStringList {"/media/user/MY CARD"});
    QVERIFY(udisks.addDrive("Fixed", false, false, "ata"));
    QVERIFY(udisks.addBlock("sdc", 8, 32, "Fixed"));
    // The list is the same before and after this pair, so only the count shows that the signals
    // have arrived.
    QTRY_COMPARE(changed.count(), before + 5);
    // The card reader sysfs calls removable is fixed where udisks2 says so.
    QCOMPARE(removableRoots(source), QStringList {"/media/user/MY CARD"});
}

// In a mount namespace of its own (the test runs this program so under unshare), a tmpfs card is
// mounted; the source must announce it from the kernel's mark on the table. Exit 0 when the
// mount was seen, 77 when mounting is refused.
int notifierChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    // Made before the mount is started, so that the change falls within its watch. Without
    // arguments it follows the table of the running system, here that of the new namespace.
    LinuxVolumeSource source;
    QObject::connect(&source, &VolumeSource::changed, &app, [&] {
        // A change may come from another mount, so the table is read again and only the tmpfs on
        // this folder ends the run.
        for (const MountEntry &entry : MountTable::read()) {
            if (entry.mountPoint == folder && entry.fsType == QLatin1String("tmpfs"))
                app.exit(0);
        }
    });
    // Put off until the event loop runs, because exit() has no effect before exec().
    QTimer::singleShot(0, &app, [&] {
        if (QProcess::execute("mount", {"-t", "tmpfs", "CARD", folder}) != 0)
            app.exit(77);
    });
    // A guard against a notifier that never fires, not a measure of time.
    QTimer::singleShot(120000, &app, [&] { app.exit(2); });
    return app.exec();
}

void TestVolumes::notifierSeesMounts()
{
    const QString unshare = QStandardPaths::findExecutable("unshare");
    if (unshare.isEmpty())
        QSKIP("unshare (util-linux) is not installed");
    const QString folder = m_dir.filePath("mnt");
    QVERIFY(QDir().mkpath(folder));
    QProcess child;
    // Private propagation keeps the mount from reaching the namespace of the system, and it
    // vanishes with the child.
    child.start(unshare,
        {"--mount", "--propagation", "private", QCoreApplication::applicationFilePath(), "--notifier-child", folder});
    QVERIFY(child.waitForFinished(180000));
    // The exit code means something only after a normal exit, so a crash can't pass for a refusal.
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 77)
        QSKIP("mounting is refused here");
    // Here unshare itself gave up before this program was run; its message tells that apart from
    // another exit with 1.
    if (child.exitCode() == 1 && child.readAllStandardError().contains("unshare failed"))
        QSKIP("mount namespaces are refused here");
    QCOMPARE(child.exitCode(), 0);
}

int main(int argc, char **argv)
{
    // Must come before Qt Test sees the arguments, as it would reject the unknown option. The
    // three are program, option and folder.
    if (argc == 3 && std::strcmp(argv[1], "--notifier-child") == 0)
        return notifierChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestVolumes test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_volumes.moc"
