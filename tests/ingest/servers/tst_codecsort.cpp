/*
 * Checks that codec and format names are ordered with their digit runs taken by value, both in
 * codecSort() itself and in the list sorts that go with it. Single comparisons are pinned in both
 * directions, the comparator is held to the rules std::sort needs, and then whole lists of names,
 * codecs and output formats are sorted and read back. The awkward names feed both the order check
 * and a large sort, so a name added to them is tried in both. Nothing is changed between tests, so
 * they can run in any order.
 */
#include "database/codecs/Codec.h"
#include "ingest/servers/CodecSort.h"
#include "records/ingestserver/OutputFormat.h"

#include <QtTest>

#include <algorithm>

using Ingest::codecSort;

namespace {

// The name serves as id and user name alike, so a sorted list can be read back through username().
// Only the name and the rewrap flag vary; whatever else a format holds is equal and cannot decide
// the order.
Ingest::OutputFormat format(const QString &name, bool rewrap)
{
    return Ingest::OutputFormat(QStringLiteral("mxf"), name, name, Media::VideoEncoding(), Media::FrameRate(), false,
        true, false, rewrap, false, Qorm::MXF);
}

// Names that reach every branch: empty, equal values written apart, runs longer than any int,
// words only, a third number, punctuation the split leaves whole.
const QStringList awkwardNames = {QString(), QStringLiteral("0"), QStringLiteral("00"), QStringLiteral("7"),
    QStringLiteral("07"), QStringLiteral("10"), QStringLiteral("99999999999"), QStringLiteral("100000000000"),
    QStringLiteral("0100000000000"), QStringLiteral("DNxHD"), QStringLiteral("DNxHD 36"), QStringLiteral("DNxHD 036"),
    QStringLiteral("DNxHD 120"), QStringLiteral("DNxHD 99999999999"), QStringLiteral("DNxHD 100000000000"),
    QStringLiteral("ProRes 422"), QStringLiteral("ProRes 422 HQ"), QStringLiteral("ProRes 422 LT"),
    QStringLiteral("XDCAM 50/60"), QStringLiteral("XDCAM 50/59"), QStringLiteral("a 1 b 2 c 3"),
    QStringLiteral("a 1 b 2 c 4"), QStringLiteral("a 1 b 02"), QStringLiteral("xavc"), QStringLiteral("-"),
    QStringLiteral(" ")};

} // namespace

class TestCodecSort : public QObject
{
    Q_OBJECT

private slots:
    void pairs_data();
    void pairs();
    void strictOrder();
    void sortsNames();
    void sortsCodecs();
    void rewrapFirst_data();
    void rewrapFirst();
};

// Both directions are given because one call cannot tell "equal" from "after": two equal names
// have false in both columns, while one true and one false mean a strict order.
void TestCodecSort::pairs_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("aFirst");
    QTest::addColumn<bool>("bFirst");

    // As text, 120 would come before 36, since 1 is less than 3. The row holds only when the
    // digits are read as a number.
    QTest::newRow("numbers by value") << "DNxHD 36"
                                      << "DNxHD 120" << true << false;
    QTest::newRow("second number by value") << "AVC-Intra 50"
                                            << "AVC-Intra 100" << true << false;
    QTest::newRow("empty third run first") << "ProRes 422"
                                           << "ProRes 422 HQ" << true << false;
    QTest::newRow("third run as text") << "ProRes 422 HQ"
                                       << "ProRes 422 LT" << true << false;
    QTest::newRow("first word by code unit") << "AVC"
                                             << "XAVC" << true << false;
    // Code units decide here, not a locale: Z is 90 and a is 97.
    QTest::newRow("upper case before lower") << "Zeta"
                                             << "alpha" << true << false;
    QTest::newRow("same up to the slash") << "XDCAM 50/59"
                                          << "XDCAM 50/60" << true << false;
    QTest::newRow("same name") << "XDCAM HD422 50"
                               << "XDCAM HD422 50" << false << false;
    QTest::newRow("both empty") << QString() << QString() << false << false;
    QTest::newRow("empty first") << QString() << "DNxHD 36" << true << false;
    QTest::newRow("no digits before digits") << "DNxHD"
                                             << "DNxHD 0" << true << false;
    // Both numbers are 36, so the writing has to break the tie: 0 is less than 3, which puts DNxHD
    // 036 first. Without a tie-break neither would be first, which strictOrder() rejects for
    // different texts.
    QTest::newRow("leading zero same value") << "DNxHD 36"
                                             << "DNxHD 036" << false << true;
    QTest::newRow("leading zeros smaller value") << "DNxHD 0036"
                                                 << "DNxHD 120" << true << false;
    // Equal values again, but here the shorter text begins the longer one and goes first.
    QTest::newRow("zero and no digits") << "0"
                                        << "00" << true << false;
    // Both values are too large for a 32-bit int. A conversion that gave up on them would lose
    // their order, and plain text would put the 1 before the 9.
    QTest::newRow("long runs by value") << "DNxHD 99999999999"
                                        << "DNxHD 100000000000" << true << false;
    QTest::newRow("long run after short") << "DNxHD 2"
                                          << "DNxHD 10000000000" << true << false;
    // The run of zeros is longer than 10 but its value is 9, so lengths can be compared only after
    // the leading zeros are dropped.
    QTest::newRow("long run with zeros") << "DNxHD 00000000000000000009"
                                         << "DNxHD 10" << true << false;
}

void TestCodecSort::pairs()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, aFirst);
    QFETCH(bool, bFirst);
    QCOMPARE(codecSort(a, b), aFirst);
    QCOMPARE(codecSort(b, a), bFirst);
}

// std::sort is defined only for a strict weak order: no name before itself, never both ways, and
// before passed along, over every pair and triple of names that once broke it.
void TestCodecSort::strictOrder()
{
    const QStringList &names = awkwardNames;
    for (const QString &a : names) {
        QVERIFY2(!codecSort(a, a), qPrintable(a));
        for (const QString &b : names) {
            // Stricter than a weak order needs: two different texts must be ordered one way or the
            // other, so "0" and "00" may not count as equal. With 26 names the loops cover 26 * 26
            // * 26 = 17576 triples.
            if (a != b)
                QVERIFY2(codecSort(a, b) != codecSort(b, a), qPrintable(a + QLatin1String(" | ") + b));
            for (const QString &c : names) {
                if (codecSort(a, b) && codecSort(b, c))
                    QVERIFY2(codecSort(a, c), qPrintable(a + QLatin1String(" | ") + b + QLatin1String(" | ") + c));
            }
        }
    }
}

void TestCodecSort::sortsNames()
{
    QStringList names = {QStringLiteral("DNxHD 120"), QStringLiteral("ProRes 422 LT"), QStringLiteral("AVC-Intra 100"),
        QStringLiteral("DNxHD 36"), QStringLiteral("ProRes 422"), QStringLiteral("AVC-Intra 50"),
        QStringLiteral("ProRes 422 HQ"), QStringLiteral("DNxHD 36")};
    Ingest::sort(names);
    const QStringList expected = {QStringLiteral("AVC-Intra 50"), QStringLiteral("AVC-Intra 100"),
        QStringLiteral("DNxHD 36"), QStringLiteral("DNxHD 36"), QStringLiteral("DNxHD 120"),
        QStringLiteral("ProRes 422"), QStringLiteral("ProRes 422 HQ"), QStringLiteral("ProRes 422 LT")};
    QCOMPARE(names, expected);

    // Many equal and awkward names: a comparator that is no strict weak order lets std::sort run
    // past the ends here, which the sanitizers catch.
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << awkwardNames;
    std::reverse(many.begin(), many.end());
    Ingest::sort(many);
    // Passes when no entry belongs before its predecessor, so the 40 equal copies of a name may
    // stand side by side. The size check then expects 40 * 26 = 1040 entries.
    QVERIFY(std::is_sorted(many.cbegin(), many.cend(), codecSort));
    QCOMPARE(many.size(), 40 * awkwardNames.size());
}

void TestCodecSort::sortsCodecs()
{
    QList<Qorm::Codec> codecs;
    for (const char *name : {"XDCAM HD422 50", "DNxHD 120", "DNxHD 36", "AVC-Intra 100"})
        codecs << Qorm::Codec(Qorm::MXF, QString::fromLatin1(name));
    Ingest::sort(codecs);
    QStringList names;
    for (const Qorm::Codec &codec : codecs)
        names << codec.name();
    QCOMPARE(names,
        QStringList({QStringLiteral("AVC-Intra 100"), QStringLiteral("DNxHD 36"), QStringLiteral("DNxHD 120"),
            QStringLiteral("XDCAM HD422 50")}));
    // After the sort, index 1 holds DNxHD 36 and index 2 DNxHD 120, so the comparator for codecs
    // has to agree with the one for names.
    QVERIFY(Ingest::codecSort2(codecs.at(1), codecs.at(2)));
}

void TestCodecSort::rewrapFirst_data()
{
    // The first two lists run in parallel, entry i of rewrap belonging to name i, so they must be
    // equally long.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<bool>>("rewrap");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("rewrap whatever its name")
        << QStringList {"DNxHD 36", "Zzz rewrap", "AVC-Intra 50"} << QList<bool> {false, true, false}
        << QStringList {"Zzz rewrap", "AVC-Intra 50", "DNxHD 36"};
    // Each group keeps the order by value: Rewrap 2 before Rewrap 10, and only then AVC, although
    // AVC would be first by name alone.
    QTest::newRow("two rewraps by name") << QStringList {"Rewrap 2", "DNxHD 36", "Rewrap 10", "AVC"}
                                         << QList<bool> {true, false, true, false}
                                         << QStringList {"Rewrap 2", "Rewrap 10", "AVC", "DNxHD 36"};
    QTest::newRow("none") << QStringList() << QList<bool>() << QStringList();
}

void TestCodecSort::rewrapFirst()
{
    QFETCH(QStringList, names);
    QFETCH(QList<bool>, rewrap);
    QFETCH(QStringList, expected);
    QList<Ingest::OutputFormat> formats;
    for (int i = 0; i < names.size(); ++i)
        formats << format(names.at(i), rewrap.at(i));
    Ingest::sortWithRewrapFirst(formats);
    QStringList sorted;
    for (const Ingest::OutputFormat &f : formats)
        sorted << f.username();
    QCOMPARE(sorted, expected);
}

// Runs on a QCoreApplication, so no display is needed. The moc include has to follow because the
// Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TestCodecSort)
#include "tst_codecsort.moc"
