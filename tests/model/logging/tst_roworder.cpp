#include "model/logging/RowOrder.h"

#include <QtTest>

#include <algorithm>
#include <random>
#include <vector>

using Logging::RowOrder;

namespace {

// The oracle: the shown rows kept as a plain list, sorted after every change by key and then
// source row, and the keys shifted with the source rows.
struct Reference
{
    std::vector<int> keys;
    std::vector<bool> shown;

    bool before(int a, int b) const
    {
        return keys[size_t(a)] != keys[size_t(b)] ? keys[size_t(a)] < keys[size_t(b)] : a < b;
    }

    std::vector<int> order() const
    {
        std::vector<int> rows;
        for (int row = 0; row < int(keys.size()); ++row) {
            if (shown[size_t(row)])
                rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end(), [this](int a, int b) { return before(a, b); });
        return rows;
    }
};

} // namespace

class TestRowOrder : public QObject
{
    Q_OBJECT

private slots:
    void empty()
    {
        RowOrder order;
        order.clear(3);
        QCOMPARE(order.size(), 0);
        QCOMPARE(order.rowAt(0), -1);
        QCOMPARE(order.positionOf(1), -1);
        QCOMPARE(order.positionOf(7), -1);
        QVERIFY(order.rows().empty());
        // Nothing to take out, nowhere out of range to put.
        order.erase(1);
        order.insertAt(9, 0);
        QCOMPARE(order.size(), 0);
    }

    // Random changes of every kind against the oracle; the seeds and key ranges give ties (few keys)
    // and long runs of the same operation.
    void randomChanges_data()
    {
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("keyRange");
        QTest::addColumn<int>("steps");
        QTest::newRow("small, many ties") << 1u << 8 << 3 << 400;
        QTest::newRow("medium, some ties") << 7u << 200 << 50 << 3000;
        QTest::newRow("medium, no ties") << 11u << 300 << 1000000 << 3000;
        QTest::newRow("all equal") << 5u << 60 << 1 << 1000;
    }

    void randomChanges()
    {
        QFETCH(unsigned, seed);
        QFETCH(int, rows);
        QFETCH(int, keyRange);
        QFETCH(int, steps);
        std::mt19937 random(seed);
        const auto pick = [&random](int count) { return int(random() % unsigned(std::max(1, count))); };

        Reference reference;
        RowOrder order;
        order.clear(rows);
        for (int row = 0; row < rows; ++row) {
            reference.keys.push_back(pick(keyRange));
            reference.shown.push_back(false);
        }
        const auto before = [&reference](int a, int b) { return reference.before(a, b); };

        // Half shown from the start, in one go.
        for (int row = 0; row < rows; row += 2)
            reference.shown[size_t(row)] = true;
        order.assign(reference.order());

        for (int step = 0; step < steps; ++step) {
            const int count = int(reference.keys.size());
            const int kind = pick(7);
            const int row = pick(count);
            QString what;
            if (kind == 0 && count > 0 && !reference.shown[size_t(row)]) {
                what = QStringLiteral("show %1").arg(row);
                reference.shown[size_t(row)] = true;
                const int at = order.insert(row, before);
                const std::vector<int> expected = reference.order();
                QCOMPARE(at, int(std::find(expected.begin(), expected.end(), row) - expected.begin()));
            } else if (kind == 1 && count > 0 && reference.shown[size_t(row)]) {
                what = QStringLiteral("hide %1").arg(row);
                reference.shown[size_t(row)] = false;
                order.erase(row);
            } else if (kind == 2 && count > 0) {
                // A key changes: a shown row finds its new place with its own node still in the tree.
                what = QStringLiteral("key of %1").arg(row);
                reference.keys[size_t(row)] = pick(keyRange);
                if (reference.shown[size_t(row)]) {
                    const std::vector<int> expected = reference.order();
                    const int to = int(std::find(expected.begin(), expected.end(), row) - expected.begin());
                    QCOMPARE(order.placeOf(row, before), to);
                    order.erase(row);
                    order.insertAt(row, to);
                }
            } else if (kind == 3) {
                // Source rows inserted (hidden), anywhere including the end.
                const int first = pick(count + 1);
                const int added = 1 + pick(3);
                what = QStringLiteral("insert %1 at %2").arg(added).arg(first);
                order.insertSourceRows(first, added);
                for (int i = 0; i < added; ++i) {
                    reference.keys.insert(reference.keys.begin() + first, pick(keyRange));
                    reference.shown.insert(reference.shown.begin() + first, false);
                }
            } else if (kind == 4 && count > 2) {
                // Source rows removed: hidden first, as the sort model does before the source goes.
                const int first = pick(count - 1);
                const int removed = 1 + pick(std::min(3, count - first) - 1);
                what = QStringLiteral("remove %1 at %2").arg(removed).arg(first);
                for (int i = first; i < first + removed; ++i)
                    order.erase(i);
                order.removeSourceRows(first, removed);
                reference.keys.erase(reference.keys.begin() + first, reference.keys.begin() + first + removed);
                reference.shown.erase(reference.shown.begin() + first, reference.shown.begin() + first + removed);
            } else if (kind == 5 && pick(40) == 0) {
                what = QStringLiteral("assign");
                for (size_t i = 0; i < reference.shown.size(); ++i)
                    reference.shown[i] = pick(3) != 0;
                order.assign(reference.order());
            } else {
                continue;
            }

            const std::vector<int> expected = reference.order();
            QVERIFY2(order.rows() == expected, qPrintable(QStringLiteral("after step %1: %2").arg(step).arg(what)));
            QCOMPARE(order.size(), int(expected.size()));
            QCOMPARE(order.sourceRows(), int(reference.keys.size()));
            for (int position = 0; position < int(expected.size()); ++position) {
                QCOMPARE(order.rowAt(position), expected[size_t(position)]);
                QCOMPARE(order.positionOf(expected[size_t(position)]), position);
            }
            for (int hidden = 0; hidden < int(reference.shown.size()); ++hidden) {
                if (!reference.shown[size_t(hidden)])
                    QCOMPARE(order.positionOf(hidden), -1);
            }
        }
    }

    // A long log placed one row at a time stays shallow enough for O(log n): placing is a walk
    // down the tree, so its comparisons count the depth.
    void staysBalanced()
    {
        const int rows = 1 << 15;
        RowOrder order;
        order.clear(rows);
        int comparisons = 0;
        const auto before = [&comparisons](int a, int b) {
            ++comparisons;
            return a < b;
        };
        // In ascending order, the worst case for a tree without balance.
        int deepest = 0;
        for (int row = 0; row < rows; ++row) {
            comparisons = 0;
            order.insert(row, before);
            deepest = std::max(deepest, comparisons);
        }
        QCOMPARE(order.size(), rows);
        // 15 levels when perfect; a treap stays within a few times that.
        QVERIFY2(deepest < 4 * 15, qPrintable(QString::number(deepest)));
    }
};

QTEST_GUILESS_MAIN(TestRowOrder)
#include "tst_roworder.moc"
