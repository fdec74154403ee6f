// The file of settings the database has not taken yet, as a start reads it, when something that is
// no file stands in its place.
#include "MessageCapture.h"
#include "TestFifo.h"

#include "database/settings/UnstoredSettings.h"

#include <QDir>
#include <QPair>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestUnstoredFile : public QObject
{
    Q_OBJECT

private slots:
    void fifoInItsPlace();
};

// A FIFO nobody writes at the file's name: the read neither waits on it nor opens it for good; it
// finds nothing kept and sets the FIFO aside as a file that does not read.
void TestUnstoredFile::fifoInItsPlace()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("unstored-settings"));
    TestFifo fifo(file, TestFifo::Left);
    QVERIFY(fifo.made());

    using Read = QPair<int, QStringList>; // the changes read, the files set aside
    MessageCapture capture;
    Read read;
    QVERIFY(returnsWithin<Read>(
        30000,
        [file] {
            QStringList aside;
            const int changes = Qorm::UnstoredSettings::read(file, &aside).size();
            return Read(changes, aside);
        },
        &read));
    QCOMPARE(read.first, 0);
    const QString unreadable = file + QStringLiteral(".unreadable");
    QCOMPARE(read.second, QStringList {unreadable});
    struct stat status;
    QCOMPARE(::lstat(QFile::encodeName(unreadable).constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY2(
        capture.all().join('\n').contains(QStringLiteral("not a regular file")), qPrintable(capture.all().join('\n')));
}

QTEST_GUILESS_MAIN(TestUnstoredFile)
#include "tst_unstored_file.moc"
