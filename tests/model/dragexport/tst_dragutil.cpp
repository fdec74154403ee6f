// The drag preferences keep what start-up sets, the seam without a drag export groups drags as
// the preference says, id lists go into drag data and come back (whole values only from bytes
// of other applications), and the clean-up deletes the files registered for drags and those of
// every drag file writer (once each, what is gone already without a word) and leaves no list,
// no file and no drag folder behind.
#include "MessageCapture.h"

#include "interchange/nle/Ale.h"
#include "interchange/nle/InterchangeFormat.h"
#include "model/aaf/AafFiles.h"
#include "model/dragexport/DragExportAccess.h"
#include "model/dragexport/DragUtil.h"
#include "util/locations/DragFolder.h"

#include <QMimeData>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestDragUtil : public QObject
{
    Q_OBJECT

private slots:
    void preferences();
    void cleanupDeletesRegisteredFiles();
    void cleanupDeletesEveryWritersFiles();
    void idLists_data();
    void idLists();
    void idListsFromOtherApplications_data();
    void idListsFromOtherApplications();
};

void TestDragUtil::preferences()
{
    QVERIFY(DragUtil::alwaysDragAsAnamorphic());
    QVERIFY(!DragUtil::alwaysDragAsGroup());
    QVERIFY(!DragExportAccess::instance().alwaysDragAsGroup());

    DragUtil::setAlwaysDragAsAnamorphic(false);
    DragUtil::setAlwaysDragAsGroup(true);
    QVERIFY(!DragUtil::alwaysDragAsAnamorphic());
    QVERIFY(DragUtil::alwaysDragAsGroup());
    QVERIFY(DragExportAccess::instance().alwaysDragAsGroup());

    DragUtil::setAlwaysDragAsAnamorphic(true);
    DragUtil::setAlwaysDragAsGroup(false);
    QVERIFY(!DragExportAccess::instance().alwaysDragAsGroup());

    QVERIFY(DragUtil::allowExternalDrags());
    DragUtil::setAllowExternalDrags(false);
    QVERIFY(!DragUtil::allowExternalDrags());
    QVERIFY(!DragUtil::allowPlainTextDrags());
    DragUtil::setAllowExternalDrags(true);
    QVERIFY(DragUtil::allowExternalDrags());
    QVERIFY(!DragUtil::allowPlainTextDrags());
}

void TestDragUtil::cleanupDeletesRegisteredFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList paths;
    for (const char *name : {"clip.xml", "sequence.fcpxml", "gone.xml"}) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<xmeml/>");
        paths << path;
        DragUtil::registerTemporaryFile(path);
    }
    DragUtil::registerTemporaryFile(paths.first());
    DragUtil::registerTemporaryFile(QString());
    QCOMPARE(DragUtil::temporaryFiles(), paths);
    QVERIFY(QFile::remove(paths.last()));
    const QString kept = dir.filePath(QStringLiteral("not-registered.xml"));
    QFile other(kept);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();

    MessageCapture capture;
    DragUtil::cleanup();
    QVERIFY(capture.warnings().isEmpty());
    for (const QString &path : paths)
        QVERIFY2(!QFile::exists(path), qPrintable(path));
    QVERIFY(QFile::exists(kept));
    QVERIFY(DragUtil::temporaryFiles().isEmpty());
    // A second clean-up finds nothing to do.
    DragUtil::cleanup();
    QVERIFY(capture.warnings().isEmpty());
}

void TestDragUtil::cleanupDeletesEveryWritersFiles()
{
    const QString xml = NLE::FCP::InterchangeFormat::createTemporaryFile(QStringLiteral("Take"), "<xmeml/>");
    const QString aaf = NLE::Avid::Ale::createAafFile(QStringLiteral("Take"), "AAF");
    QVERIFY(!xml.isEmpty());
    QVERIFY(!aaf.isEmpty());
    const QString folder = DragFolder::path();
    QCOMPARE(QFileInfo(xml).absolutePath(), folder);
    QCOMPARE(QFileInfo(aaf).absolutePath(), folder);
    DragUtil::cleanup();
    QVERIFY(!QFileInfo::exists(xml));
    QVERIFY(!QFileInfo::exists(aaf));
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(NLE::FCP::InterchangeFormat::temporaryFiles().isEmpty());
    QVERIFY(NLE::Avid::Ale::temporaryFiles().isEmpty());
    QVERIFY(Qorm::Avid::Aaf::temporaryFiles().isEmpty());
}

void TestDragUtil::idLists_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("one") << QList<int> {1} << QByteArray::fromHex("00000001");
    QTest::newRow("three") << QList<int> {1, 258, -1}
                           << QByteArray::fromHex("00000001"
                                                  "00000102"
                                                  "ffffffff");
    QTest::newRow("largest") << QList<int> {2147483647} << QByteArray::fromHex("7fffffff");
}

// Big-endian 32-bit values without a count, as the other readers of these types expect.
void TestDragUtil::idLists()
{
    QFETCH(QList<int>, ids);
    QFETCH(QByteArray, bytes);
    const QString type = QStringLiteral("application/clip.id.list");
    QMimeData data;
    DragUtil::addIntListToMimeData(&data, type, ids);
    QCOMPARE(data.data(type), bytes);
    QCOMPARE(DragUtil::getIntListFromMimeData(&data, type), ids);

    // An empty list sets nothing; nothing reads as no ids.
    QMimeData empty;
    DragUtil::addIntListToMimeData(&empty, type, {});
    QVERIFY(!empty.hasFormat(type));
    QVERIFY(DragUtil::getIntListFromMimeData(&empty, type).isEmpty());
    QVERIFY(DragUtil::getIntListFromMimeData(nullptr, type).isEmpty());
    QVERIFY(DragUtil::getIntListFromMimeData(&data, QString()).isEmpty());
    DragUtil::addIntListToMimeData(nullptr, type, ids);
}

void TestDragUtil::idListsFromOtherApplications_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("one byte") << QByteArray::fromHex("07") << QList<int>();
    QTest::newRow("five bytes") << QByteArray::fromHex("0000000207") << QList<int> {2};
    QTest::newRow("seven bytes") << QByteArray::fromHex("00000002070809") << QList<int> {2};
}

// A partial value at the end is no id 0.
void TestDragUtil::idListsFromOtherApplications()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, ids);
    const QString type = QStringLiteral("application/file.id.list");
    QMimeData data;
    data.setData(type, bytes);
    MessageCapture capture;
    QCOMPARE(DragUtil::getIntListFromMimeData(&data, type), ids);
    QCOMPARE(capture.warnings().size(), 1);
}

QTEST_GUILESS_MAIN(TestDragUtil)
#include "tst_dragutil.moc"
