// Many threads reach the type table at once while it is first built. Nothing in this process
// touches the table before the threads start.
#include "util/filetypes/FileType.h"
#include "util/filetypes/FileTypeImpl.h"

#include <QSet>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using Util::FileType;
using Util::FileTypeImpl;

namespace {

constexpr int threadCount = 16;

struct Seen
{
    const FileTypeImpl *null = nullptr;
    const FileTypeImpl *mxf = nullptr;
    const FileTypeImpl *jpg = nullptr;
    const FileTypeImpl *shared = nullptr; // an unknown suffix that every thread asks for
    const FileTypeImpl *own = nullptr; // an unknown suffix of this thread alone
    QList<const FileTypeImpl *> specific;
    bool refinedPng = false;
};

} // namespace

class TestFirstBuild : public QObject
{
    Q_OBJECT

private slots:
    void concurrentFirstBuild();
};

void TestFirstBuild::concurrentFirstBuild()
{
    std::atomic<int> ready {0};
    std::atomic<bool> go {false};
    std::vector<Seen> seen(threadCount);
    std::vector<std::thread> threads;
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(8, '\0');

    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (!go.load())
                std::this_thread::yield();
            Seen &mine = seen[i];
            // Threads enter the table through different doors.
            switch (i % 4) {
            case 0:
                mine.shared = FileTypeImpl::forSuffix(QStringLiteral("zzshared"));
                break;
            case 1:
                mine.specific = FileTypeImpl::allSpecificTypes();
                break;
            case 2:
                mine.refinedPng = FileType().isNull();
                break;
            default:
                mine.mxf = FileTypeImpl::forSuffix(QStringLiteral("MXF"));
                break;
            }
            mine.null = FileTypeImpl::table().null;
            mine.mxf = FileTypeImpl::forSuffix(QStringLiteral("mxf"));
            mine.jpg = FileTypeImpl::forSuffix(QStringLiteral("jpg"));
            mine.shared = FileTypeImpl::forSuffix(QStringLiteral("ZZshared"));
            mine.own = FileTypeImpl::forSuffix(QStringLiteral("zzown%1").arg(i));
            mine.refinedPng = mine.null->refineFromContent(png) == FileTypeImpl::table().png
                && FileType::fromSuffix(QStringLiteral("png")) == FileType::png();
            if (mine.specific.isEmpty())
                mine.specific = FileTypeImpl::allSpecificTypes();
        });
    }
    while (ready.load() < threadCount)
        std::this_thread::yield();
    go = true;
    for (auto &thread : threads)
        thread.join();

    const Seen &first = seen.front();
    QVERIFY(first.null && first.null->isNull());
    QCOMPARE(first.mxf->standardSuffix(), QStringLiteral("mxf"));
    QCOMPARE(first.jpg->standardSuffix(), QStringLiteral("jpeg"));
    QCOMPARE(first.shared->standardSuffix(), QStringLiteral("zzshared"));

    QSet<const FileTypeImpl *> own;
    for (const Seen &mine : seen) {
        // One table, and one object for the unknown suffix that all threads created at once.
        QCOMPARE(mine.null, first.null);
        QCOMPARE(mine.mxf, first.mxf);
        QCOMPARE(mine.jpg, first.jpg);
        QCOMPARE(mine.shared, first.shared);
        QVERIFY(mine.refinedPng);
        own.insert(mine.own);
        // Every list holds the table's specific kinds, each once, in table order.
        QVERIFY(mine.specific.size() >= 38);
        QCOMPARE(mine.specific.mid(0, 38), first.specific.mid(0, 38));
        QCOMPARE(QSet<const FileTypeImpl *>(mine.specific.cbegin(), mine.specific.cend()).size(), mine.specific.size());
    }
    QCOMPARE(own.size(), threadCount);

    // The table's 67 names and suffixes, the shared one and each thread's own.
    std::lock_guard<std::mutex> lock(FileTypeImpl::s_mutex);
    QCOMPARE(FileTypeImpl::staticMap().size(), 67 + 1 + threadCount);
}

QTEST_GUILESS_MAIN(TestFirstBuild)
#include "tst_firstbuild.moc"
