// The drag preferences keep what start-up sets, the seam without a drag export groups drags as
// the preference says, and the clean-up deletes the files registered for drags (once each, what
// is gone already without a word) and leaves no list behind.
#include "MessageCapture.h"

#include "model/dragexport/DragExportAccess.h"
#include "model/dragexport/DragUtil.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestDragUtil : public QObject
{
    Q_OBJECT

private slots:
    void preferences();
    void cleanupDeletesRegisteredFiles();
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

QTEST_GUILESS_MAIN(TestDragUtil)
#include "tst_dragutil.moc"
