/*
 * Lets eight threads make the first catalogue lookups at the same moment and checks that each one
 * sees complete contents. A shared countdown releases them together, and each thread stores its
 * results under its own index. The comparisons run on the main thread once the threads have been
 * waited for.
 */
#include "media/encodings/AncEncoding.h"
#include "media/encodings/VideoEncoding.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using Media::VideoEncoding;

// Runs in a process of its own: the catalogues must still be empty when the threads start.
class TestCatalogueFill : public QObject
{
    Q_OBJECT

private slots:
    void concurrentFirstLookups();
};

void TestCatalogueFill::concurrentFirstLookups()
{
    constexpr int threadCount = 8;
    std::atomic<int> waiting {threadCount};
    std::vector<int> sizes(threadCount);
    std::vector<QString> names(threadCount);
    std::vector<QString> types(threadCount);
    std::vector<int> ancIds(threadCount);
    // Qt's threads, owned and waited for here.
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            // Start together so that the first lookups race for the fill.
            --waiting;
            // Early threads spin here until the last one takes the count from 1 to 0.
            while (waiting.load() > 0)
                std::this_thread::yield();
            // Odd and even threads enter through different functions, so the fill can be triggered
            // from either.
            if (i % 2)
                sizes[i] = VideoEncoding::getAllVideoEncoding().size();
            else
                sizes[i] = VideoEncoding::getAllVideoEncodingInternalNames().size();
            names[i] = VideoEncoding::fromIntId(2601).internalName();
            types[i] = VideoEncoding::typeToString(VideoEncoding::TypeDNxHR);
            ancIds[i] = Media::AncEncoding::fromInternalName("qtCcCEA608").intId();
        }));
        threads.back()->start();
    }
    // The wait makes a thread's writes visible here; the vectors need no lock because no two
    // threads share an index.
    for (const std::unique_ptr<QThread> &thread : threads)
        QVERIFY(thread->wait(60000));

    for (int i = 0; i < threadCount; ++i) {
        QCOMPARE(sizes[i], 255);
        QCOMPARE(names[i], QStringLiteral("dnxhr lb"));
        QCOMPARE(types[i], QStringLiteral("DNxHR"));
        QCOMPARE(ancIds[i], 101);
    }
    QCOMPARE(VideoEncoding::getAllVideoEncodingTypes().size(), 43);
}

QTEST_GUILESS_MAIN(TestCatalogueFill)
#include "tst_cataloguefill.moc"
