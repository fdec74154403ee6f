#include "util/thread/Cancellation.h"

#include <QtTest>

#include <thread>

using Thread::Cancellation;

// Which cancellation a thread's calls see, and what cancel() ends.
class TestCancellation : public QObject
{
    Q_OBJECT

private slots:
    void scopesNestAndAreThreadLocal()
    {
        const auto outer = std::make_shared<Cancellation>();
        const auto inner = std::make_shared<Cancellation>();
        QCOMPARE(Cancellation::current(), nullptr);
        {
            const Cancellation::Scope first(outer);
            QCOMPARE(Cancellation::current(), outer.get());
            {
                const Cancellation::Scope second(inner);
                QCOMPARE(Cancellation::current(), inner.get());
                Cancellation *seen = outer.get();
                std::thread other([&seen] { seen = Cancellation::current(); });
                other.join();
                QCOMPARE(seen, nullptr);
            }
            QCOMPARE(Cancellation::current(), outer.get());
        }
        QCOMPARE(Cancellation::current(), nullptr);
    }

    // Calls under way are ended once; calls that left are not; later calls are refused.
    void cancelEndsTheCallsUnderWay()
    {
        Cancellation cancellation;
        QVERIFY(!cancellation.cancelled());
        int firstEnded = 0;
        int secondEnded = 0;
        const unsigned long long first = cancellation.enter([&firstEnded] { ++firstEnded; });
        const unsigned long long second = cancellation.enter([&secondEnded] { ++secondEnded; });
        QVERIFY(first != 0 && second != 0 && first != second);
        cancellation.leave(second);
        cancellation.cancel();
        QVERIFY(cancellation.cancelled());
        QCOMPARE(firstEnded, 1);
        QCOMPARE(secondEnded, 0);
        cancellation.leave(first);
        int laterEnded = 0;
        QCOMPARE(cancellation.enter([&laterEnded] { ++laterEnded; }), 0ull);
        cancellation.cancel();
        QCOMPARE(firstEnded, 1);
        QCOMPARE(laterEnded, 0);
    }
};

QTEST_APPLESS_MAIN(TestCancellation)
#include "tst_cancellation.moc"
