// The markers table's order: rows numbered as shown, times within the shown sequence's period
// (across midnight, and strictly for times outside it), colours by hue, comments as text. The
// markers are those of a capture sequence, kept in memory: no service is asked.
#include "SequenceTestClips.h"

#include "model/assets/AssetRegister.h"
#include "model/markers/MarkerListEntry.h"
#include "model/markers/MarkersModel.h"
#include "model/markers/MarkersSortModel.h"
#include "model/sequences/Sequence.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <memory>

using Markers::MarkerListEntry;
using Markers::MarkersModel;
using Markers::MarkersSortModel;
using Media::Timecode;
using namespace Qorm;
using namespace SequenceTest;

namespace {

// Braces fill the fields in this order: time, colour, comment. MarkerListEntry takes the comment
// before the colour, so show() swaps the two when it hands a mark on.
struct Mark
{
    Timecode time;
    QColor colour;
    QString comment;
};

// Counts at 25 frames a second: tc(23, 50) is 85800 seconds, or frame 2145000. The one-second and
// one-frame differences the tests rely on follow from that.
Timecode tc(int hours, int minutes, int seconds = 0, int frames = 0)
{
    return Timecode(hours, minutes, seconds, frames, rate25());
}

// Reaches the comparison as the proxy does.
class ProbeSortModel : public MarkersSortModel
{
public:
    using MarkersSortModel::lessThan;
};

} // namespace

// Makes the list usable as a data column and in QFETCH. The macro has to stand at global scope,
// which is why it follows the unnamed namespace that holds Mark.
Q_DECLARE_METATYPE(QList<Mark>)

class TestMarkersSortModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void numbering_data();
    void numbering();
    void numbersPastAThousand();
    void order_data();
    void order();
    void followsAddedAndRemovedMarkers();
    void invalidIndexesAreNeverLess();

private:
    // The capture sequence of one clip from 23:50:00:00, thirty minutes long: its period runs
    // past midnight.
    void show(const QList<Mark> &marks);
    QStringList shown(int column) const;

    // Declared in the order they are built. The proxy reads from the model and shares the
    // sequence, so it has to go before them; cleanup() resets them in reverse.
    std::unique_ptr<AssetRegister> m_register;
    SequencePtr m_sequence;
    std::unique_ptr<MarkersModel> m_model;
    std::unique_ptr<ProbeSortModel> m_sorted;
};

void TestMarkersSortModel::init()
{
    m_register = std::make_unique<AssetRegister>();
    m_register->finaliseUpdatesAndShutdown();
    ClipSpec spec;
    spec.id = 3;
    spec.captureId = 12;
    spec.start = tc(23, 50).totalFrames();
    // 45000 frames, so the period runs from 23:50:00:00 to 00:19:59:24, and 00:20:00:00 is the
    // first time outside it. The order tests place their marks around these edges.
    spec.frames = 30 * 60 * 25;
    m_sequence = SequencePtr(new Sequence(QList<ClipPtr> {makeClip(spec)}, Sequence::SEQUENCE_CAPTURE));
}

void TestMarkersSortModel::cleanup()
{
    m_sorted.reset();
    m_model.reset();
    m_sequence.reset();
    m_register.reset();
}

// Builds the model and the proxy afresh but sorts nothing: a test has to call sort() itself. Marks
// go into the model in the order given, which is the order the proxy starts from.
void TestMarkersSortModel::show(const QList<Mark> &marks)
{
    m_model = std::make_unique<MarkersModel>();
    m_model->setSequence(m_sequence);
    for (const Mark &mark : marks)
        QVERIFY(m_model->addEntry(MarkerListEntry(mark.time, mark.comment, mark.colour), -1) > 0);
    m_sorted = std::make_unique<ProbeSortModel>();
    // Given before the source model, so the proxy knows the period by the time it first compares
    // rows.
    m_sorted->sequence = m_sequence;
    m_sorted->setSourceModel(m_model.get());
    // Lets the proxy re-sort when the model changes, without another sort() call;
    // followsAddedAndRemovedMarkers() depends on it.
    m_sorted->setDynamicSortFilter(true);
}

// Reads through the proxy from the top row down, so the result has the order a view would show.
QStringList TestMarkersSortModel::shown(int column) const
{
    QStringList texts;
    for (int row = 0; row < m_sorted->rowCount(); ++row)
        texts << m_sorted->index(row, column).data().toString();
    return texts;
}

// A number belongs to the marker's rank in time, not to its screen row: "a" at frame 5 is the last
// of three, so it stays 003 when the descending order puts it on top.
void TestMarkersSortModel::numbering_data()
{
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("comments");
    QTest::addColumn<QStringList>("numbers");

    QTest::newRow("ascending") << Qt::AscendingOrder << QStringList({"b", "c", "a"})
                               << QStringList({"001", "002", "003"});
    QTest::newRow("descending") << Qt::DescendingOrder << QStringList({"a", "c", "b"})
                                << QStringList({"003", "002", "001"});
}

void TestMarkersSortModel::numbering()
{
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, comments);
    QFETCH(QStringList, numbers);
    // The three differ only in their frames and are added in an order that neither sort gives, so
    // an unsorted list fails both rows.
    show({{tc(23, 55, 0, 5), Qt::red, "a"}, {tc(23, 55, 0, 1), Qt::red, "b"}, {tc(23, 55, 0, 3), Qt::red, "c"}});
    // Made before the sort, so the tester also checks the layout changes that the sort causes. In
    // Fatal mode a broken model rule ends the run at once.
    QAbstractItemModelTester tester(m_sorted.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    m_sorted->sort(MarkersModel::ColumnTime, order);
    QCOMPARE(shown(MarkersModel::ColumnComment), comments);
    QCOMPARE(shown(MarkersModel::ColumnNumber), numbers);
    QCOMPARE(m_sorted->index(0, MarkersModel::ColumnNumber).data(Qt::UserRole).toString(), numbers.first());
    // Every other cell is the model's.
    QCOMPARE(m_sorted->index(0, MarkersModel::ColumnNumber).data(Qt::TextAlignmentRole).toInt(),
        int(Qt::AlignHCenter | Qt::AlignVCenter));
}

void TestMarkersSortModel::numbersPastAThousand()
{
    QList<Mark> marks;
    // One marker a frame from 23:51, the last 1000 frames (40 seconds) later, so all of them lie
    // inside the period.
    for (int i = 0; i < 1001; ++i)
        marks << Mark {Timecode::fromFrameCount(tc(23, 51).totalFrames() + i, rate25()), Qt::red, QString()};
    show(marks);
    m_sorted->sort(MarkersModel::ColumnNumber, Qt::AscendingOrder);
    const auto number = [this](int row) { return m_sorted->index(row, MarkersModel::ColumnNumber).data().toString(); };
    QCOMPARE(number(0), QStringLiteral("001"));
    QCOMPARE(number(998), QStringLiteral("999"));
    QCOMPARE(number(999), QStringLiteral("1000"));
    QCOMPARE(number(1000), QStringLiteral("1001"));
    // The model numbers its own rows the same way.
    QCOMPARE(m_model->index(1000, MarkersModel::ColumnNumber).data().toString(), QStringLiteral("1001"));
    // Compared as text, "999" would come out on top of "1001"; the column has to order by what the
    // number stands for.
    m_sorted->sort(MarkersModel::ColumnNumber, Qt::DescendingOrder);
    QCOMPARE(number(0), QStringLiteral("1001"));
    QCOMPARE(number(1000), QStringLiteral("001"));
}

// In the first row, 23:55 is 7500 frames into the period, 00:05 is 22500 and 00:19:59 is 44975,
// just below 45000. 00:30 and 12:00 lie outside and follow by plain frame count, 45000 before
// 1080000.
void TestMarkersSortModel::order_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<Mark>>("marks");
    QTest::addColumn<QStringList>("ascending"); // comments, top down

    const QColor red(Qt::red);
    // Inside the period by frames from its start; outside it by frame count, after the inside.
    QTest::newRow("times across midnight and outside the period")
        << int(MarkersModel::ColumnTime)
        << QList<Mark>({{tc(12, 0), red, "noon, outside"}, {tc(0, 5), red, "00:05"}, {tc(0, 30), red, "00:30, outside"},
               {tc(23, 55), red, "23:55"}, {tc(0, 19, 59), red, "00:19:59"}, {tc(23, 50), red, "23:50"}})
        << QStringList({"23:50", "23:55", "00:05", "00:19:59", "00:30, outside", "noon, outside"});
    // By frame count alone 00:01 would precede 23:59. The number column has to use the period as
    // the time column does.
    QTest::newRow("the number column orders by time")
        << int(MarkersModel::ColumnNumber) << QList<Mark>({{tc(0, 1), red, "after"}, {tc(23, 59), red, "before"}})
        << QStringList({"before", "after"});
    // QColor gives red hue 0, green 120 and blue 240, and -1 for a grey, which puts grey first.
    // The times run in a different order, so sorting by time would fail here.
    QTest::newRow("colours by hue, achromatic first")
        << int(MarkersModel::ColumnColour)
        << QList<Mark>({{tc(23, 51), QColor(Qt::blue), "blue"}, {tc(23, 52), QColor(Qt::red), "red"},
               {tc(23, 53), QColor(128, 128, 128), "grey"}, {tc(23, 54), QColor(Qt::green), "green"}})
        << QStringList({"grey", "red", "green", "blue"});
    // Upper case letters have lower codes than lower case ones, so "B" precedes "a"; a comparison
    // that ignored case would give a, b.
    QTest::newRow("comments as case-sensitive text")
        << int(MarkersModel::ColumnComment)
        << QList<Mark>({{tc(23, 51), red, "b"}, {tc(23, 52), red, "B"}, {tc(23, 53), red, "a"}, {tc(23, 54), red, ""}})
        << QStringList({"", "B", "a", "b"});
}

void TestMarkersSortModel::order()
{
    QFETCH(int, column);
    QFETCH(QList<Mark>, marks);
    QFETCH(QStringList, ascending);
    show(marks);
    QAbstractItemModelTester tester(m_sorted.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    m_sorted->sort(column, Qt::AscendingOrder);
    QCOMPARE(shown(MarkersModel::ColumnComment), ascending);
    m_sorted->sort(column, Qt::DescendingOrder);
    // Plain reversal is right only because no two marks in a row have equal keys: the proxy's sort
    // is stable and would keep equal ones in source order both ways.
    std::reverse(ascending.begin(), ascending.end());
    QCOMPARE(shown(MarkersModel::ColumnComment), ascending);
}

void TestMarkersSortModel::followsAddedAndRemovedMarkers()
{
    show({{tc(23, 55), Qt::red, "first"}});
    QAbstractItemModelTester tester(m_sorted.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    m_sorted->sort(MarkersModel::ColumnTime, Qt::AscendingOrder);
    // 00:10 is 30000 frames into the period and so belongs after 23:55, although its own frame
    // count is far smaller.
    const int later = m_model->addEntry(MarkerListEntry(tc(0, 10), QStringLiteral("later"), Qt::red), -1);
    QCOMPARE(shown(MarkersModel::ColumnComment), QStringList({"first", "later"}));
    QCOMPARE(shown(MarkersModel::ColumnNumber), QStringList({"001", "002"}));
    QVERIFY(m_model->removeEntry(later));
    QCOMPARE(shown(MarkersModel::ColumnComment), QStringList {"first"});
}

void TestMarkersSortModel::invalidIndexesAreNeverLess()
{
    show({{tc(23, 55), Qt::red, "a"}});
    // An index of the source model, not of the proxy: lessThan() compares source indexes.
    const QModelIndex cell = m_model->index(0, MarkersModel::ColumnTime);
    QVERIFY(!m_sorted->lessThan(QModelIndex(), cell));
    QVERIFY(!m_sorted->lessThan(cell, QModelIndex()));
    // A sort needs a strict order, in which nothing is less than itself.
    QVERIFY(!m_sorted->lessThan(cell, cell));
    // No sequence: the times still have an order, by frame count.
    m_sorted->sequence.reset();
    QVERIFY(m_model->addEntry(MarkerListEntry(tc(0, 5), QStringLiteral("b"), Qt::red), -1) > 0);
    // Without a period 00:05 is frame 7500 and 23:55 is frame 2152500, so the new marker is the
    // lesser; with the sequence it would be the other way round.
    QVERIFY(m_sorted->lessThan(m_model->index(1, 1), cell));
}

QTEST_MAIN(TestMarkersSortModel)
#include "tst_markerssortmodel.moc"
