// The file of settings the database has not taken yet, as a start reads it, when something that is
// no file stands in its place.
#include "MessageCapture.h"
#include "TestFifo.h"

#include "database/settings/UnstoredSettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <mutex>
#include <thread>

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

    // Read on a thread of its own, so that a read that waits fails the test instead of holding it.
    struct Outcome
    {
        std::mutex lock;
        bool done = false;
        int changes = -1;
        QStringList aside;
    };
    const auto outcome = std::make_shared<Outcome>();
    MessageCapture capture;
    std::thread([outcome, file] {
        QStringList aside;
        const int changes = Qorm::UnstoredSettings::read(file, &aside).size();
        std::lock_guard<std::mutex> locker(outcome->lock);
        outcome->done = true;
        outcome->changes = changes;
        outcome->aside = aside;
    }).detach();
    const auto done = [&outcome] {
        std::lock_guard<std::mutex> locker(outcome->lock);
        return outcome->done;
    };
    QTRY_VERIFY_WITH_TIMEOUT(done(), 30000);

    std::lock_guard<std::mutex> locker(outcome->lock);
    QCOMPARE(outcome->changes, 0);
    const QString unreadable = file + QStringLiteral(".unreadable");
    QCOMPARE(outcome->aside, QStringList {unreadable});
    struct stat status;
    QCOMPARE(::lstat(QFile::encodeName(unreadable).constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY2(
        capture.all().join('\n').contains(QStringLiteral("not a regular file")), qPrintable(capture.all().join('\n')));
}

QTEST_GUILESS_MAIN(TestUnstoredFile)
#include "tst_unstored_file.moc"
