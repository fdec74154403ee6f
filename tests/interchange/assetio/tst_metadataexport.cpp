/*
 * Checks the export of asset records both to a device and to a file path. Each overload answers
 * with an error text, and an empty text means success. Of the known formats only the own XML is
 * written; the others are refused by number. The failure tests look at the disk as well as at the
 * message, since an export either replaces a file as a whole or leaves it alone.
 */
#include "FileSizeLimit.h"
#include "PeerTools.h"

#include "interchange/assetio/MetaDataExport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using AssetIO::AssetMetaData;

namespace {

// A device that takes a given count of bytes per write: 0 (nothing, no error) or -1 (an error).
class StuckDevice : public QIODevice
{
public:
    explicit StuckDevice(qint64 answer)
        : m_answer(answer)
    {
    }
    // Lets a test tell a single attempt from a retry.
    int writes = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Hands back the fixed answer without taking any bytes.
    qint64 writeData(const char *, qint64) override
    {
        ++writes;
        return m_answer;
    }

private:
    qint64 m_answer;
};

// The clip name is the mark the tests look for in the written bytes.
QList<AssetMetaData> oneClip()
{
    AssetMetaData record;
    record.clip.metaData().setClipName(QStringLiteral("A001"));
    return {record};
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestMetaDataExport : public QObject
{
    Q_OBJECT

private slots:
    void everyFormat_data();
    void everyFormat();
    void ownXmlFollowsTheSchema();
    void stuckWritesFail_data();
    void stuckWritesFail();
    void unwritableTargets_data();
    void unwritableTargets();
    void writeCutShortKeepsTheOldFile();
};

// The rows come from the list of formats itself, so a format added there is tested without a
// change here.
void TestMetaDataExport::everyFormat_data()
{
    QTest::addColumn<AssetIO::ImportExportFormat>("format");
    for (const AssetIO::ImportExportFormat format : AssetIO::allImportExportFormatTokens())
        QTest::newRow(qPrintable(QString::number(format))) << format;
}

void TestMetaDataExport::everyFormat()
{
    QFETCH(AssetIO::ImportExportFormat, format);
    const bool writes = format == AssetIO::ImportExportQormXML;
    const QString refused = QStringLiteral("Format (%1) is not supported.").arg(int(format));

    QBuffer buffer;
    QCOMPARE(AssetIO::exportAssetMetaData(&buffer, oneClip(), {}, format), writes ? QString() : refused);
    // The buffer is handed over closed. The export opens it when it writes, and has to close it
    // again.
    QVERIFY(!buffer.isOpen());
    QCOMPARE(buffer.data().contains("A001"), writes);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xml"));
    // An earlier file at the target shows whether the export replaced it or kept its hands off.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    QCOMPARE(AssetIO::exportAssetMetaData(path, oneClip(), {}, format), writes ? QString() : refused);
    // A refused format leaves the old file as it was.
    QCOMPARE(contentOf(path) == QByteArray("old contents"), !writes);
    // Both overloads have to produce the same bytes.
    if (writes)
        QCOMPARE(contentOf(path), buffer.data());
}

void TestMetaDataExport::ownXmlFollowsTheSchema()
{
    // The schema check needs an outside tool, so without it the test is skipped and does not fail.
    if (!PeerTools::haveTool(QStringLiteral("xmllint")))
        QSKIP("xmllint is not installed");
    QBuffer buffer;
    QCOMPARE(AssetIO::exportAssetMetaData(&buffer, oneClip(), {}, AssetIO::ImportExportQormXML), QString());
    QCOMPARE(PeerTools::relaxNgFailure(buffer.data()), QString());
}

// A write that takes 0 bytes reports no error of its own, yet has to end like the one that answers
// -1.
void TestMetaDataExport::stuckWritesFail_data()
{
    QTest::addColumn<qint64>("answer");
    QTest::newRow("takes nothing, no error") << qint64(0);
    QTest::newRow("error") << qint64(-1);
}

void TestMetaDataExport::stuckWritesFail()
{
    QFETCH(qint64, answer);
    StuckDevice device(answer);
    QCOMPARE(AssetIO::exportAssetMetaData(&device, oneClip(), {}, AssetIO::ImportExportQormXML),
        QStringLiteral("Unable to write all data to specified device"));
    // One attempt, then give up: trying again on a device that takes nothing would never end.
    QCOMPARE(device.writes, 1);
}

// The first target exists but is a folder; the second has no parent folder.
void TestMetaDataExport::unwritableTargets_data()
{
    QTest::addColumn<QString>("target"); // under the temporary folder
    QTest::newRow("a folder") << "folder";
    QTest::newRow("in a missing folder") << "missing/out.xml";
}

void TestMetaDataExport::unwritableTargets()
{
    QFETCH(QString, target);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QFile inside(dir.filePath(QStringLiteral("folder/kept.txt")));
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.write("kept");
    inside.close();
    QCOMPARE(AssetIO::exportAssetMetaData(dir.filePath(target), oneClip(), {}, AssetIO::ImportExportQormXML),
        QStringLiteral("Unable to open device for write"));
    // The failed export must neither replace the folder nor create the one that does not exist.
    QCOMPARE(contentOf(dir.filePath(QStringLiteral("folder/kept.txt"))), QByteArray("kept"));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing"))));
}

// A write of the file past the process's file-size limit fails and leaves the old file as it was,
// with no temporary beside it: the export's few bytes wait in the save file's buffer until its
// commit, which took their write coming up short for done.
void TestMetaDataExport::writeCutShortKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xml"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the old export");
    old.close();
    // Declared outside the block so that the message outlives the limit, which ends before the
    // results are read.
    QString error;
    {
        // The old file's 14 bytes fit under the limit of 16; the exported XML does not.
        const FileSizeLimit limit(16);
        QVERIFY(limit.set());
        error = AssetIO::exportAssetMetaData(path, oneClip(), {}, AssetIO::ImportExportQormXML);
    }
    QCOMPARE(error, QStringLiteral("Unable to write all data to specified device"));
    QCOMPARE(contentOf(path), QByteArray("the old export"));
    // Lists all the files in the folder, so a leftover temporary would show up under any name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("out.xml")});
}

QTEST_MAIN(TestMetaDataExport)
#include "tst_metadataexport.moc"
