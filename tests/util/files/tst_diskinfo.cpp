#include "UnprivilegedChild.h"

#include "MessageCapture.h"
#include "TestHelpers.h"

#include "util/files/DiskInfo.h"
#include "util/files/DiskInfoService.h"
#include "util/files/FileSize.h"
#include "util/files/MountTable.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/statvfs.h>

class TestDiskInfo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void construct_data();
    void construct();
    void toJSON();
    void fromJSON_data();
    void fromJSON();
    void jsonRoundTrip();
    void dataStream();
    void dataStreamShortRead();
    void debugBlock();
    void metaType();

    void query();
    void queryFails();
    void verifyWritableAndReadable();
    void verifyTouchable();
    void verifyEmpty();
    void verifyWritableAvidMXF();
    void verifyReadOnlyFolders();

    void mountedFromTable();
    void mountedFromSystem();
    void mountTableErrors();
    void mountTableEscapes_data();
    void mountTableEscapes();
    void mountTableText();

private:
    QString path(const QString &relative) const { return m_dir->path() + QLatin1Char('/') + relative; }
    QStringList entries(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QScopedPointer<QTemporaryDir> m_dir;
};

namespace {

const quint64 tera = Q_UINT64_C(1) << 40;

QString sizeText(quint64 bytes)
{
    return FileSize::toString(bytes, FileSize::Base1024, 2);
}

struct Volume
{
    quint64 total = 0;
    quint64 usedByAvail = 0; // blocks kept for the superuser counted as used
    quint64 usedByFree = 0; // blocks kept for the superuser counted as free
};

Volume measure(const QString &path)
{
    struct statvfs info;
    Volume volume;
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return volume;
    volume.total = quint64(info.f_blocks) * info.f_frsize;
    volume.usedByAvail = quint64(info.f_blocks - info.f_bavail) * info.f_frsize;
    volume.usedByFree = quint64(info.f_blocks - info.f_bfree) * info.f_frsize;
    return volume;
}

} // namespace

void TestDiskInfo::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestDiskInfo::cleanup()
{
    m_dir.reset();
}

void TestDiskInfo::construct_data()
{
    QTest::addColumn<quint64>("total");
    QTest::addColumn<quint64>("used");
    QTest::addColumn<quint64>("available");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("valid");

    QTest::newRow("empty volume") << quint64(0) << quint64(0) << quint64(0) << 100 << false;
    QTest::newRow("over-full") << quint64(100) << quint64(150) << quint64(0) << 150 << true;
    QTest::newRow("truncated") << quint64(1000) << quint64(333) << quint64(667) << 33 << true;
    QTest::newRow("full") << quint64(1000) << quint64(1000) << quint64(0) << 100 << true;
    QTest::newRow("petabytes") << (Q_UINT64_C(1) << 62) << (Q_UINT64_C(1) << 61) << (Q_UINT64_C(1) << 61) << 50 << true;
}

void TestDiskInfo::construct()
{
    QFETCH(quint64, total);
    QFETCH(quint64, used);
    QFETCH(quint64, available);
    QFETCH(int, percent);
    QFETCH(bool, valid);

    const DiskInfo info(total, used);
    QCOMPARE(info.total, total);
    QCOMPARE(info.used, used);
    QCOMPARE(info.available, available);
    QCOMPARE(info.usagePercent, percent);
    QCOMPARE(info.valid(), valid);
    QVERIFY(info.path.isEmpty());
    QVERIFY(info.fsType.isEmpty());

    const DiskInfo empty;
    QCOMPARE(empty.total, quint64(0));
    QCOMPARE(empty.usagePercent, 0);
    QVERIFY(!empty.valid());
}

void TestDiskInfo::toJSON()
{
    DiskInfo info(6 * tera, 2 * tera);
    QVariantMap map = info.toJSON().toMap();
    QCOMPARE(map.keys(),
        (QStringList {"available", "available_bytes", "size", "size_bytes", "usage_pc", "used", "used_bytes"}));
    QCOMPARE(map.value("size").toString(), sizeText(6 * tera));
    QCOMPARE(map.value("size").toString(), QString("6.00 TB"));
    QCOMPARE(map.value("used").toString(), sizeText(2 * tera));
    QCOMPARE(map.value("available").toString(), sizeText(4 * tera));
    QCOMPARE(map.value("size_bytes").toULongLong(), 6 * tera);
    QCOMPARE(map.value("used_bytes").toULongLong(), 2 * tera);
    QCOMPARE(map.value("available_bytes").toULongLong(), 4 * tera);
    QCOMPARE(map.value("usage_pc").toInt(), 33);

    info.path = "/Volumes/media";
    info.fsType = "xfs";
    map = info.toJSON().toMap();
    QCOMPARE(map.value("path").toString(), QString("/Volumes/media"));
    QCOMPARE(map.value("fstype").toString(), QString("xfs"));
}

void TestDiskInfo::fromJSON_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<quint64>("total");
    QTest::addColumn<quint64>("used");
    QTest::addColumn<int>("percent");

    QTest::newRow("numbers") << QVariantMap {{"size", 2000}, {"used", 500}} << quint64(2000) << quint64(500) << 25;
    QTest::newRow("numeric texts") << QVariantMap {{"size", "2000"}, {"used", " 500 "}} << quint64(2000) << quint64(500)
                                   << 25;
    QTest::newRow("no size") << QVariantMap {{"used", 500}} << quint64(0) << quint64(500) << 100;
    QTest::newRow("formatted size only") << QVariantMap {{"size", "1.95 KB"}, {"used", 500}} << quint64(0)
                                         << quint64(500) << 100;
    QTest::newRow("beyond 32 bits") << QVariantMap {{"size", Q_UINT64_C(5000000000000)}, {"used", qint64(1) << 40}}
                                    << Q_UINT64_C(5000000000000) << (quint64(1) << 40) << 21;
    QTest::newRow("JSON double") << QVariantMap {{"size", 5e12}, {"used", 1e12}} << Q_UINT64_C(5000000000000)
                                 << Q_UINT64_C(1000000000000) << 20;
    QTest::newRow("exact counts beside texts") << QVariantMap {{"size", "4.55 TB"}, {"size_bytes", 5e12},
        {"used", "931.32 GB"}, {"used_bytes", "1000000000000"}}
                                               << Q_UINT64_C(5000000000000) << Q_UINT64_C(1000000000000) << 20;
    QTest::newRow("negative") << QVariantMap {{"size", -5}, {"used", "-1"}} << quint64(0) << quint64(0) << 100;
    QTest::newRow("fraction") << QVariantMap {{"size", 2.5}, {"used", 1}} << quint64(0) << quint64(1) << 100;
    QTest::newRow("not a map") << QVariantMap {} << quint64(0) << quint64(0) << 100;
}

void TestDiskInfo::fromJSON()
{
    QFETCH(QVariantMap, map);
    QFETCH(quint64, total);
    QFETCH(quint64, used);
    QFETCH(int, percent);

    DiskInfo info(7, 7);
    info.path = "old";
    QVERIFY(info.fromJSON(map));
    QCOMPARE(info.total, total);
    QCOMPARE(info.used, used);
    QCOMPARE(info.available, total >= used ? total - used : 0);
    QCOMPARE(info.usagePercent, percent);
    QCOMPARE(info.path, QString());
}

void TestDiskInfo::jsonRoundTrip()
{
    DiskInfo info(6 * tera + 12345, 2 * tera + 1);
    info.path = "/mnt/media space";
    info.fsType = "ext4";

    DiskInfo back;
    QVERIFY(back.fromJSON(info.toJSON()));
    QCOMPARE(back.total, info.total);
    QCOMPARE(back.used, info.used);
    QCOMPARE(back.available, info.available);
    QCOMPARE(back.usagePercent, info.usagePercent);
    QCOMPARE(back.path, info.path);
    QCOMPARE(back.fsType, info.fsType);

    // Through JSON text, as the servers exchange it.
    const QByteArray text = QJsonDocument::fromVariant(info.toJSON()).toJson();
    DiskInfo parsed;
    QVERIFY(parsed.fromJSON(QJsonDocument::fromJson(text).toVariant()));
    QCOMPARE(parsed.total, info.total);
    QCOMPARE(parsed.used, info.used);
}

void TestDiskInfo::dataStream()
{
    DiskInfo info(1000, 333);
    info.path = "/p";
    info.fsType = "t";
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << info;
    }
    QCOMPARE(bytes.toHex(),
        QByteArray("00000000000003e8"
                   "000000000000014d"
                   "000000000000029b"
                   "00000021"));

    DiskInfo back;
    back.path = "kept";
    QDataStream in(bytes);
    in >> back;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(back.total, quint64(1000));
    QCOMPARE(back.used, quint64(333));
    QCOMPARE(back.available, quint64(667));
    QCOMPARE(back.usagePercent, 33);
    QCOMPARE(back.path, QString("kept"));
    QCOMPARE(back.fsType, QString());
}

void TestDiskInfo::dataStreamShortRead()
{
    const QByteArray bytes = QByteArray::fromHex("00000000000003e8000000");
    DiskInfo info(10, 5);
    QDataStream in(bytes);
    in >> info;
    QCOMPARE(in.status(), QDataStream::ReadPastEnd);
    QCOMPARE(info.total, quint64(10));
    QCOMPARE(info.usagePercent, 50);
}

void TestDiskInfo::debugBlock()
{
    MessageCapture capture;
    qDebug() << DiskInfo(2048, 1024);
    QCOMPARE(capture.debugs(),
        QStringList {"DiskInfo:\n   Size:      \"2.00 KB\" \n   Used:      \"1.00 KB\" ( 50 %) \n"
                     "   Available: \"1.00 KB\" \n"});
}

void TestDiskInfo::metaType()
{
    const int id = QMetaType::type("DiskInfo");
    QVERIFY(id != QMetaType::UnknownType);
    QCOMPARE(id, qMetaTypeId<DiskInfo>());

    // Held in a variant and streamed, as the remote calls marshal it.
    const QVariant back = streamedVariant(QVariant::fromValue(DiskInfo(4096, 1024)));
    QCOMPARE(back.userType(), id);
    QCOMPARE(back.value<DiskInfo>().total, quint64(4096));
    QCOMPARE(back.value<DiskInfo>().usagePercent, 25);
}

void TestDiskInfo::query()
{
    const DiskInfo info = DiskInfoService::query(QDir(m_dir->path()));
    const Volume volume = measure(m_dir->path());
    QVERIFY(info.valid());
    QCOMPARE(info.total, volume.total);
    // The folder's volume is live: other processes may write between the two measurements.
    QVERIFY2(qAbs(qint64(info.used) - qint64(volume.usedByAvail)) < (qint64(256) << 20),
        qPrintable(QString("used %1, measured %2").arg(info.used).arg(volume.usedByAvail)));
    QCOMPARE(info.available, info.total - info.used);
    QCOMPARE(info.usagePercent, int(info.used * 100 / info.total));
    QVERIFY(info.path.isEmpty());
    QVERIFY(info.fsType.isEmpty());
}

void TestDiskInfo::queryFails()
{
    MessageCapture capture;
    const DiskInfo info = DiskInfoService::query(QDir(path("missing")));
    QVERIFY(!info.valid());
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY2(capture.warnings().first().startsWith(
                 "DiskInfoService::query: failed to call statvfs for QDir( \"" + path("missing") + "\""),
        qPrintable(capture.warnings().first()));
}

void TestDiskInfo::verifyWritableAndReadable()
{
    const bool full = DiskInfoService::query(QDir(m_dir->path())).usagePercent > 90;
    {
        MessageCapture capture;
        QVERIFY(DiskInfoService::verifyWritable(QDir(m_dir->path())));
        const QStringList debugs = capture.debugs();
        QCOMPARE(debugs.mid(0, 4),
            (QStringList {"Verifying directory writable: \"" + m_dir->path() + "\"", "   exists?   true",
                "   readable? true", "   writable? true"}));
        QVERIFY(debugs.value(4).startsWith(" DiskInfo:\n"));
        // The disk's real state decides the warning.
        QCOMPARE(capture.warnings(), full ? QStringList {" -- Disk is getting full -- "} : QStringList {});
    }
    {
        MessageCapture capture;
        QVERIFY(DiskInfoService::verifyReadable(QDir(m_dir->path())));
        QCOMPARE(capture.debugs().first(), "Verifying directory: \"" + m_dir->path() + "\"");
    }
    MessageCapture capture;
    QVERIFY(!DiskInfoService::verifyWritable(QDir(path("missing"))));
    QVERIFY(!DiskInfoService::verifyReadable(QDir(path("missing"))));
    QVERIFY(capture.debugs().contains("   exists?   false"));
}

void TestDiskInfo::verifyTouchable()
{
    MessageCapture capture;
    QVERIFY(DiskInfoService::verifyTouchable(QDir(m_dir->path())));
    QVERIFY(entries(m_dir->path()).isEmpty());
    const QStringList debugs = capture.debugs();
    QCOMPARE(debugs.first(), "Verifying directory touchable: \"" + m_dir->path() + "\"");
    QVERIFY(QRegularExpression(
        QRegularExpression::anchoredPattern("touchable zero byte file: \"" + QRegularExpression::escape(m_dir->path())
            + "/[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\""))
                .match(debugs.value(1))
                .hasMatch());
    QCOMPARE(debugs.mid(2),
        (QStringList {"   exists?    true", "   readable?  true", "   writable?  true", "   touchable? true"}));
    QVERIFY(capture.warnings().isEmpty());

    capture.clear();
    QVERIFY(!DiskInfoService::verifyTouchable(QDir(path("missing"))));
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().startsWith("Failed to open test file"));
}

void TestDiskInfo::verifyEmpty()
{
    QVERIFY(DiskInfoService::verifyEmpty(QDir(m_dir->path())));
    QFile hidden(path(".hidden"));
    QVERIFY(hidden.open(QIODevice::WriteOnly));
    hidden.close();
    QVERIFY(DiskInfoService::verifyEmpty(QDir(m_dir->path())));

    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    QVERIFY(!DiskInfoService::verifyEmpty(QDir(m_dir->path())));
    QVERIFY(DiskInfoService::verifyEmpty(QDir(path("sub"))));
    QFile file(path("sub/f"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(!DiskInfoService::verifyEmpty(QDir(path("sub"))));
}

void TestDiskInfo::verifyWritableAvidMXF()
{
    MessageCapture capture;
    QVERIFY(!DiskInfoService::verifyWritableAvidMXF(QDir(m_dir->path())));
    QVERIFY(!QFileInfo::exists(path("Avid MediaFiles")));
    QCOMPARE(capture.debugs().mid(0, 4),
        (QStringList {"Verifying root directory: \"" + m_dir->path() + "\"", "   exists?   true", "   readable? true",
            "   writable? true"}));
    QCOMPARE(capture.debugs().value(4), "Verifying Avid directory: \"" + path("Avid MediaFiles/MXF") + "\"");
    QCOMPARE(capture.debugs().value(5), QString("   exists?   false"));

    QVERIFY(QDir(m_dir->path()).mkpath("Avid MediaFiles/MXF"));
    QVERIFY(DiskInfoService::verifyWritableAvidMXF(QDir(m_dir->path())));
    QVERIFY(!DiskInfoService::verifyWritableAvidMXF(QDir(path("missing"))));
}

void TestDiskInfo::verifyReadOnlyFolders()
{
    UnprivilegedChild::openUp(m_dir->path());
    QDir root(m_dir->path());
    QVERIFY(root.mkpath("ro/Avid MediaFiles/MXF"));
    QVERIFY(root.mkpath("romedia/Avid MediaFiles/MXF"));
    QVERIFY(root.mkpath("closed"));
    UnprivilegedChild::openUp(path("ro/Avid MediaFiles"));
    setMode(path("ro/Avid MediaFiles/MXF"), 0777);
    setMode(path("ro"), 0555);
    UnprivilegedChild::openUp(path("romedia"));
    UnprivilegedChild::openUp(path("romedia/Avid MediaFiles"));
    setMode(path("romedia/Avid MediaFiles/MXF"), 0555);
    setMode(path("closed"), 0);

    const UnprivilegedChild::Result result
        = UnprivilegedChild::run("verify", {path("ro"), path("romedia"), path("closed")});
    setMode(path("ro"), 0755);
    setMode(path("closed"), 0755);
    if (result.exitCode == UnprivilegedChild::skipExitCode)
        QSKIP(qPrintable(result.values.value("skip").value(0)));
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));

    QCOMPARE(result.values.value("touchable"), QStringList {"false"});
    QCOMPARE(result.values.value("writable"), QStringList {"false"});
    QCOMPARE(result.values.value("readable"), QStringList {"true"});
    QCOMPARE(result.values.value("avid"), QStringList {"true"});
    QCOMPARE(result.values.value("avid-read-only-media"), QStringList {"false"});
    QCOMPARE(result.values.value("readable-closed"), QStringList {"false"});
    const QStringList warnings = result.values.value("warning");
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().startsWith("Failed to open test file"), qPrintable(warnings.first()));
    QCOMPARE(entries(path("ro")), QStringList {"Avid MediaFiles"});
}

void TestDiskInfo::mountedFromTable()
{
    QDir root(m_dir->path());
    QVERIFY(root.mkpath("vol1"));
    QVERIFY(root.mkpath("vol two"));
    const QString vol1 = path("vol1");
    const QString vol2 = path("vol two");
    QString escaped = vol2;
    escaped.replace(" ", "\\040");

    const QStringList lines {
        QString("22 1 8:1 / %1 rw,relatime shared:1 - ext4 /dev/sda1 rw").arg(vol1),
        QString("23 1 8:2 / %1 rw - EXT4 /dev/sda2 rw").arg(escaped),
        QString("24 1 8:3 / %1 rw - ext4 /dev/sda3 rw").arg(path("missing")),
        "25 1 0:4 / /proc rw,nosuid - proc proc rw",
        "26 1 0:5 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw",
        QString("27 1 0:6 / %1 rw master:2 shared:3 - tmpfs tmpfs rw,size=10k").arg(vol1),
    };
    QFile table(path("mountinfo"));
    QVERIFY(table.open(QIODevice::WriteOnly));
    table.write(lines.join('\n').toUtf8() + '\n');
    table.close();

    const Volume volume = measure(vol1);
    const QList<DiskInfo> all = DiskInfoService::mounted({}, table.fileName());
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.at(0).path, vol1);
    QCOMPARE(all.at(0).fsType, QString("ext4"));
    QCOMPARE(all.at(1).path, vol2);
    QCOMPARE(all.at(1).fsType, QString("EXT4"));
    QCOMPARE(all.at(2).fsType, QString("tmpfs"));
    // Blocks kept for the superuser count as free here. The volume is live (other processes
    // write to it between the two measurements), so the used size may have moved a little.
    QCOMPARE(all.at(0).total, volume.total);
    QVERIFY2(qAbs(qint64(all.at(0).used) - qint64(volume.usedByFree)) < (qint64(256) << 20),
        qPrintable(QString("used %1, measured %2").arg(all.at(0).used).arg(volume.usedByFree)));
    QCOMPARE(all.at(0).available, all.at(0).total - all.at(0).used);

    const QList<DiskInfo> lower = DiskInfoService::mounted({"ext4"}, table.fileName());
    QCOMPARE(lower.size(), 1);
    QCOMPARE(lower.at(0).path, vol1);
    const QList<DiskInfo> upper = DiskInfoService::mounted({"EXT4", "xfs"}, table.fileName());
    QCOMPARE(upper.size(), 1);
    QCOMPARE(upper.at(0).path, vol2);
    QVERIFY(DiskInfoService::mounted({"nfs"}, table.fileName()).isEmpty());
}

void TestDiskInfo::mountedFromSystem()
{
    const QList<DiskInfo> volumes = DiskInfoService::mounted({});
    QVERIFY(!volumes.isEmpty());
    bool root = false;
    for (const DiskInfo &info : volumes) {
        QVERIFY(!info.path.isEmpty());
        QVERIFY(!info.fsType.isEmpty());
        QVERIFY(!info.path.startsWith("/proc"));
        root = root || info.path == "/";
    }
    QVERIFY(root);
}

void TestDiskInfo::mountTableErrors()
{
    MessageCapture capture;
    QVERIFY(DiskInfoService::mounted({}, path("missing")).isEmpty());
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().startsWith("MountTable: cannot read \"" + path("missing") + "\""));

    QFile table(path("mountinfo"));
    QVERIFY(table.open(QIODevice::WriteOnly));
    table.write("garbage line\n\n");
    table.close();
    capture.clear();
    QVERIFY(MountTable::read(table.fileName()).isEmpty());
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().startsWith("MountTable: malformed line in"));

    QCOMPARE(MountTable::unescape("a\\040b\\134c\\011d"), QByteArray("a b\\c\td"));
    QCOMPARE(MountTable::unescape("a\\b\\04"), QByteArray("a\\b\\04"));
}

void TestDiskInfo::mountTableEscapes_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("inside") << QByteArray("a\\040b") << QByteArray("a b");
    QTest::newRow("at the end") << QByteArray("/mnt/vol\\040") << QByteArray("/mnt/vol ");
    QTest::newRow("whole field") << QByteArray("\\011") << QByteArray("\t");
    QTest::newRow("two at the end") << QByteArray("x\\134\\040") << QByteArray("x\\ ");
    QTest::newRow("cut short at the end") << QByteArray("a\\04") << QByteArray("a\\04");
    QTest::newRow("lone backslash at the end") << QByteArray("a\\") << QByteArray("a\\");
    QTest::newRow("not octal") << QByteArray("\\089") << QByteArray("\\089");
    QTest::newRow("beyond a byte") << QByteArray("\\400") << QByteArray("\\400");
}

void TestDiskInfo::mountTableEscapes()
{
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, text);
    QCOMPARE(MountTable::unescape(field), text);

    // The same field as the mount point and source of a table line.
    QFile table(path("mountinfo"));
    QVERIFY(table.open(QIODevice::WriteOnly));
    table.write("22 1 8:1 / " + field + " rw - ext4 " + field + " rw\n");
    table.close();
    const QList<MountEntry> entries = MountTable::read(table.fileName());
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().mountPoint, QFile::decodeName(text));
    QCOMPARE(entries.first().source, QFile::decodeName(text));
}

void TestDiskInfo::mountTableText()
{
    // The text form, as read from the kernel: optional fields, an escape at the very end of a
    // field, a line without a source and a malformed line in between.
    const QByteArray text = "36 22 0:32 / /media/My\\040Disk rw shared:1 master:2 - fuseblk /dev/sdb1 rw\n"
                            "1 2 3\n"
                            "40 22 0:35 / /mnt/tab\\011 rw - tmpfs\n";
    MessageCapture capture;
    const QList<MountEntry> entries = MountTable::parse(text, QStringLiteral("table"));
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).mountPoint, QStringLiteral("/media/My Disk"));
    QCOMPARE(entries.at(0).fsType, QStringLiteral("fuseblk"));
    QCOMPARE(entries.at(0).source, QStringLiteral("/dev/sdb1"));
    QCOMPARE(entries.at(1).mountPoint, QStringLiteral("/mnt/tab\t"));
    QCOMPARE(entries.at(1).fsType, QStringLiteral("tmpfs"));
    QVERIFY(entries.at(1).source.isEmpty());
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().startsWith("MountTable: malformed line in \"table\""));
}

namespace {

QMap<QString, UnprivilegedChild::Case> childCases()
{
    return {
        {"verify",
            [](const QStringList &arguments) {
                const auto text = [](bool value) { return QString(value ? "true" : "false"); };
                MessageCapture capture;
                const QDir readOnly(arguments.at(0));
                UnprivilegedChild::report("touchable", text(DiskInfoService::verifyTouchable(readOnly)));
                UnprivilegedChild::report("writable", text(DiskInfoService::verifyWritable(readOnly)));
                UnprivilegedChild::report("readable", text(DiskInfoService::verifyReadable(readOnly)));
                UnprivilegedChild::report("avid", text(DiskInfoService::verifyWritableAvidMXF(readOnly)));
                UnprivilegedChild::report(
                    "avid-read-only-media", text(DiskInfoService::verifyWritableAvidMXF(QDir(arguments.at(1)))));
                UnprivilegedChild::report(
                    "readable-closed", text(DiskInfoService::verifyReadable(QDir(arguments.at(2)))));
                for (const QString &warning : capture.warnings()) {
                    if (warning != QLatin1String(" -- Disk is getting full -- "))
                        UnprivilegedChild::report("warning", warning);
                }
                return 0;
            }},
    };
}

} // namespace

int main(int argc, char **argv)
{
    return UnprivilegedChild::testMain<TestDiskInfo>(argc, argv, childCases());
}

#include "tst_diskinfo.moc"
