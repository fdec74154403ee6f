#include "LogFixtures.h"

#include "model/logging/LogDataProviderInterface.h"
#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"
#include "model/logging/LoggingSortModel.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

using Logging::Column;
using Logging::FilterValue;
using Logging::LoggingModel;
using Logging::LoggingSortModel;
using Logging::LogListEntry;
using Media::Timecode;
using Qorm::Sequence;
using Qorm::SequencePtr;
using namespace LogFixtures;

using PlainTerms = QMap<Column, QVariant>;
using SelectiveTerms = QMap<Column, FilterValue>;
Q_DECLARE_METATYPE(PlainTerms)
Q_DECLARE_METATYPE(SelectiveTerms)

namespace {

// Hands out a fresh copy of its stored entries at every load, as the service would; every entry
// it holds is stored and clean.
class ListProvider : public Logging::LogDataProviderInterface
{
public:
    QList<LogListEntry> stored;

    void setCustomColumns(const QList<CustomModelField> &) override { }
    QList<LogListEntry *> getEntries(Sequence::SequenceType, int, const QString &) const override
    {
        QList<LogListEntry *> copies;
        for (const LogListEntry &entry : stored)
            copies << new LogListEntry(entry);
        return copies;
    }
    bool canAddEntry(const LogListEntry &) const override { return true; }
    void addEntry(LogListEntry &entry) override
    {
        entry.setDatabaseID(nextID++);
        entry.clearDirty();
    }
    void updateEntry(LogListEntry &entry) override { entry.clearDirty(); }
    bool deleteEntry(const LogListEntry &) override { return true; }
    bool preferImmediateUpdates() const override { return false; }

    // Row i is named "e<i>" and stored as database id 100 + i.
    LogListEntry &store(const QString &in, const QString &out = QString())
    {
        const int row = stored.size();
        stored << LogListEntry(
            QList<int> {7}, QImage(), QStringLiteral("e%1").arg(row), tc(in), tc(out), QStringLiteral("c"), 2);
        stored.last().setDatabaseID(100 + row);
        stored.last().clearDirty();
        return stored.last();
    }

private:
    int nextID = 1000;
};

struct Fixture
{
    Fixture()
    {
        model.setLogDataProviderInterface(&provider);
        sorted.setSourceModel(&model);
    }

    void watch()
    {
        tester.reset(new QAbstractItemModelTester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest));
    }

    ~Fixture() { model.setLogDataProviderInterface(nullptr); }

    // Loads the provider's entries for a logging sequence; the period comes from the same list.
    void load(const QString &start = QStringLiteral("23:50:00:00"), const QString &end = QStringLiteral("00:20:00:00"))
    {
        const QList<SequencePtr> shown {loggingSequence(start, end)};
        model.setSequences(shown);
        sorted.setPeriodFromSequences(shown);
    }

    // The source row of each shown row, top down.
    QList<int> shownRows() const
    {
        QList<int> rows;
        for (int row = 0; row < sorted.rowCount(); ++row)
            rows << sorted.mapToSource(sorted.index(row, 0)).row();
        return rows;
    }

    QStringList shown(int column, int role = Qt::DisplayRole) const
    {
        QStringList texts;
        for (int row = 0; row < sorted.rowCount(); ++row)
            texts << sorted.index(row, column).data(role).toString();
        return texts;
    }

    ListProvider provider;
    LoggingModel model;
    LoggingSortModel sorted;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

QList<int> rows(std::initializer_list<int> list)
{
    return QList<int>(list);
}

// Sets the value of the sorted column on a stored entry; the in, out and mark columns take times.
void setValue(LogListEntry &entry, int column, const QString &value)
{
    switch (column) {
    case Logging::ColumnNumber:
    case Logging::ColumnThumb:
    case Logging::ColumnIn:
        entry.setIn(tc(value));
        break;
    case Logging::ColumnOut:
        entry.setOut(tc(value));
        break;
    case Logging::ColumnMark:
        entry.setMark(tc(value));
        break;
    case Logging::ColumnName:
        entry.setName(value);
        break;
    case Logging::ColumnComment:
        entry.setComments(value);
        break;
    case Logging::ColumnRating:
        entry.setRating(value.toInt());
        break;
    case Logging::ColumnEvent:
        entry.setEvent(value);
        break;
    default:
        QFAIL("no setter for that column");
    }
    entry.clearDirty();
}

// The filter tables' entries: name, comment, rating, event.
void storeFilterRows(ListProvider &provider)
{
    const struct
    {
        const char *name;
        const char *comment;
        int rating;
        const char *event;
    } rows[] = {
        {"Alpha", "Goal!", 3, "blue sky"},
        {"alpha", "own GOAL, red", 2, "red"},
        {"Beta", "no score", 3, ""},
        {"Alpha", "red card", 1, "green"},
        {"Alpha", "yellow", 5, "navy BLUE"},
        {"Alpha", "nothing", 4, "grey"},
    };
    int minute = 0;
    for (const auto &row : rows) {
        LogListEntry &entry = provider.store(QStringLiteral("23:5%1:00:00").arg(minute++));
        entry.setName(QString::fromLatin1(row.name));
        entry.setComments(QString::fromLatin1(row.comment));
        entry.setRating(row.rating);
        entry.setEvent(QString::fromLatin1(row.event));
        entry.clearDirty();
    }
}

} // namespace

class TestLoggingSortModel : public QObject
{
    Q_OBJECT

private slots:
    void numbersAsShown_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QList<int>>("sourceRows");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("ascending") << int(Qt::AscendingOrder) << rows({1, 2, 0}) << QStringList {"001", "002", "003"};
        QTest::newRow("descending") << int(Qt::DescendingOrder) << rows({0, 2, 1}) << QStringList {"003", "002", "001"};
    }

    void numbersAsShown()
    {
        QFETCH(int, order);
        QFETCH(QList<int>, sourceRows);
        QFETCH(QStringList, numbers);
        Fixture fixture;
        fixture.watch();
        fixture.provider.store("00:05:00:00");
        fixture.provider.store("23:51:00:00");
        fixture.provider.store("23:55:00:00");
        fixture.load();
        fixture.sorted.sort(Logging::ColumnIn, Qt::SortOrder(order));
        QCOMPARE(fixture.shownRows(), sourceRows);
        QCOMPARE(fixture.shown(Logging::ColumnNumber), numbers);
        QCOMPARE(fixture.shown(Logging::ColumnNumber, Qt::UserRole), numbers);
        // Other roles of the column are the model's.
        QCOMPARE(
            fixture.sorted.index(0, Logging::ColumnNumber).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }

    // Each row stores the values in source order, sorts ascending by the column and expects
    // that order of source rows.
    void sort_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QList<int>>("expected");

        const QString start = QStringLiteral("23:50:00:00");
        const QString end = QStringLiteral("00:20:00:00");
        const QStringList pastMidnight {"00:05:00:00", "23:55:00:00", "23:51:00:00"};
        QTest::newRow("in past midnight") << start << end << int(Logging::ColumnIn) << pastMidnight << rows({2, 1, 0});
        QTest::newRow("still recording past midnight")
            << start << "" << int(Logging::ColumnIn) << pastMidnight << rows({2, 1, 0});
        QTest::newRow("number by in") << start << end << int(Logging::ColumnNumber) << pastMidnight << rows({2, 1, 0});
        QTest::newRow("thumb by in") << start << end << int(Logging::ColumnThumb) << pastMidnight << rows({2, 1, 0});
        QTest::newRow("out past midnight")
            << start << end << int(Logging::ColumnOut) << pastMidnight << rows({2, 1, 0});
        QTest::newRow("mark past midnight")
            << start << end << int(Logging::ColumnMark) << pastMidnight << rows({2, 1, 0});
        // Inside the period first, then the others by their time of day, then the missing ones.
        QTest::newRow("outside the period")
            << start << end << int(Logging::ColumnIn)
            << QStringList {"12:00:00:00", "", "00:05:00:00", "03:00:00:00", "23:55:00:00", "01:00:00:00"}
            << rows({4, 2, 5, 3, 0, 1});
        // No period: the plain rules, the times by their text.
        QTest::newRow("no period in") << ""
                                      << "" << int(Logging::ColumnIn) << pastMidnight << rows({0, 2, 1});
        QTest::newRow("no period name") << ""
                                        << "" << int(Logging::ColumnName) << QStringList {"delta", "alpha", "charlie"}
                                        << rows({1, 2, 0});
        QTest::newRow("no period rating")
            << ""
            << "" << int(Logging::ColumnRating) << QStringList {"3", "1", "2"} << rows({1, 2, 0});
        QTest::newRow("name") << start << end << int(Logging::ColumnName) << QStringList {"delta", "alpha", "charlie"}
                              << rows({1, 2, 0});
        // Plain text order: capitals first.
        QTest::newRow("comment case-sensitive")
            << start << end << int(Logging::ColumnComment) << QStringList {"b", "a", "B"} << rows({2, 1, 0});
        QTest::newRow("rating") << start << end << int(Logging::ColumnRating) << QStringList {"3", "1", "2"}
                                << rows({1, 2, 0});
        QTest::newRow("event by the proxy")
            << start << end << int(Logging::ColumnEvent) << QStringList {"kick", "corner", "foul"} << rows({1, 2, 0});
    }

    void sort()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, column);
        QFETCH(QStringList, values);
        QFETCH(QList<int>, expected);

        Fixture fixture;
        fixture.watch();
        for (const QString &value : values)
            setValue(fixture.provider.store("23:59:00:00", "23:59:30:00"), column, value);
        // The entries come with the sequence; the period only from the shown list.
        fixture.model.setSequences({loggingSequence("23:50:00:00", "00:20:00:00")});
        const QList<SequencePtr> shown
            = start.isEmpty() ? QList<SequencePtr>() : QList<SequencePtr> {loggingSequence(start, end)};
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Unified period for sequences:"));
        fixture.sorted.setPeriodFromSequences(shown);
        QCOMPARE(fixture.sorted.period.isValid(), !start.isEmpty());

        fixture.sorted.sort(column, Qt::AscendingOrder);
        QCOMPARE(fixture.shownRows(), expected);
        // Descending is the same order turned round, apart from ties (none here).
        fixture.sorted.sort(column, Qt::DescendingOrder);
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(fixture.shownRows(), expected);
    }

    void period_data()
    {
        QTest::addColumn<QStringList>("sequences");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList() << "";
        QTest::newRow("past midnight") << QStringList {"23:50:00:00-00:20:00:00"} << "23:50:00:00 - 00:20:00:00";
        QTest::newRow("still recording") << QStringList {"23:50:00:00-"} << "23:50:00:00 - 23:49:59:24";
        QTest::newRow("overlapping") << QStringList {"10:00:00:00-10:10:00:00", "10:05:00:00-10:20:00:00"}
                                     << "10:00:00:00 - 10:20:00:00";
        QTest::newRow("apart keeps the first")
            << QStringList {"10:00:00:00-10:10:00:00", "12:00:00:00-12:10:00:00"} << "10:00:00:00 - 10:10:00:00";
        QTest::newRow("unset and invalid skipped")
            << QStringList {"null", "invalid", "10:00:00:00-10:10:00:00"} << "10:00:00:00 - 10:10:00:00";
    }

    void period()
    {
        QFETCH(QStringList, sequences);
        QFETCH(QString, expected);
        QList<SequencePtr> list;
        for (const QString &spec : sequences) {
            if (spec == QLatin1String("null")) {
                list << SequencePtr();
            } else if (spec == QLatin1String("invalid")) {
                // No capture: invalid, its times are not taken.
                list << loggingSequence("08:00:00:00", "08:10:00:00", -1);
            } else {
                const QStringList ends = spec.split(QLatin1Char('-'));
                list << loggingSequence(ends.at(0), ends.at(1));
            }
        }
        LoggingModel model;
        LoggingSortModel sorted;
        sorted.setSourceModel(&model);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Unified period for sequences:"));
        sorted.setPeriodFromSequences(list);
        QCOMPARE(sorted.period.isValid(), !expected.isEmpty());
        if (!expected.isEmpty())
            QCOMPARE(sorted.period.toString(), expected);
    }

    void plainFilter_data()
    {
        QTest::addColumn<PlainTerms>("terms");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("empty") << PlainTerms() << rows({0, 1, 2, 3, 4, 5});
        QTest::newRow("comment ignores case") << PlainTerms {{Logging::ColumnComment, "goal"}} << rows({0, 1});
        QTest::newRow("empty comment") << PlainTerms {{Logging::ColumnComment, ""}} << rows({0, 1, 2, 3, 4, 5});
        QTest::newRow("rating equal") << PlainTerms {{Logging::ColumnRating, 3}} << rows({0, 2});
        QTest::newRow("name equal, case-sensitive")
            << PlainTerms {{Logging::ColumnName, "Alpha"}} << rows({0, 3, 4, 5});
        QTest::newRow("every term") << PlainTerms {{Logging::ColumnComment, "goal"}, {Logging::ColumnRating, 3}}
                                    << rows({0});
        QTest::newRow("cell without data") << PlainTerms {{Logging::ColumnThumb, "x"}} << rows({});
    }

    void plainFilter()
    {
        QFETCH(PlainTerms, terms);
        QFETCH(QList<int>, expected);
        Fixture fixture;
        fixture.watch();
        storeFilterRows(fixture.provider);
        fixture.load();
        // Shown newest first; matchingRows still answers in source order.
        fixture.sorted.sort(Logging::ColumnIn, Qt::DescendingOrder);
        fixture.sorted.filter = terms;
        fixture.sorted.invalidate();
        QList<int> shown = fixture.shownRows();
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, expected);
        QCOMPARE(fixture.sorted.matchingRows(terms), expected);
        // Not in force while the selective filter is.
        fixture.sorted.selective = true;
        fixture.sorted.invalidate();
        QCOMPARE(fixture.sorted.rowCount(), 6);
    }

    void selectiveFilter_data()
    {
        QTest::addColumn<SelectiveTerms>("terms");
        QTest::addColumn<QList<int>>("expected");
        const FilterValue exactAlpha {"Alpha", true};
        QTest::newRow("empty") << SelectiveTerms() << rows({0, 1, 2, 3, 4, 5});
        // Alpha and (comment has red or event has blue); "alpha" fails although its comment has red.
        QTest::newRow("exact and contains") << SelectiveTerms {{Logging::ColumnName, exactAlpha},
            {Logging::ColumnComment, FilterValue {"red", false}}, {Logging::ColumnEvent, FilterValue {"blue", false}}}
                                            << rows({0, 3, 4});
        QTest::newRow("contains only, any") << SelectiveTerms {{Logging::ColumnComment, FilterValue {"GOAL", false}},
            {Logging::ColumnEvent, FilterValue {"grey", false}}}
                                            << rows({0, 1, 5});
        QTest::newRow("exact only") << SelectiveTerms {{Logging::ColumnName, exactAlpha}} << rows({0, 3, 4, 5});
        QTest::newRow("exact is case-sensitive")
            << SelectiveTerms {{Logging::ColumnName, FilterValue {"alpha", true}}} << rows({1});
        QTest::newRow("exact is whole text")
            << SelectiveTerms {{Logging::ColumnComment, FilterValue {"red", true}}} << rows({});
        QTest::newRow("exact matches, no contains term does")
            << SelectiveTerms {{Logging::ColumnName, FilterValue {"Beta", true}},
                   {Logging::ColumnComment, FilterValue {"zzz", false}}}
            << rows({});
        QTest::newRow("exact empty matches no data")
            << SelectiveTerms {{Logging::ColumnThumb, FilterValue {"", true}}} << rows({0, 1, 2, 3, 4, 5});
    }

    void selectiveFilter()
    {
        QFETCH(SelectiveTerms, terms);
        QFETCH(QList<int>, expected);
        Fixture fixture;
        fixture.watch();
        storeFilterRows(fixture.provider);
        fixture.load();
        fixture.sorted.filter = {{Logging::ColumnRating, 99}};
        fixture.sorted.selective = true;
        fixture.sorted.selectiveFilter = terms;
        fixture.sorted.invalidate();
        QCOMPARE(fixture.shownRows(), expected);
    }

    void headerTitles()
    {
        LoggingModel model;
        model.impl()->customColumns = {CustomModelField(), CustomModelField()};
        model.impl()->customColumns[0].name = QStringLiteral("Venue");
        model.impl()->customColumns[1].name = QStringLiteral("Team");
        LoggingSortModel sorted;
        sorted.setSourceModel(&model);
        QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
        sorted.sectionTitles = {{Logging::ColumnComment, QStringLiteral("Remark")},
            {Column(Logging::ColumnFirstCustom + 1), QStringLiteral("Side")}};
        QCOMPARE(
            sorted.headerData(Logging::ColumnComment, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Remark"));
        QCOMPARE(sorted.headerData(Logging::ColumnName, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Name"));
        QCOMPARE(sorted.headerData(Logging::ColumnFirstCustom, Qt::Horizontal, Qt::DisplayRole).toString(),
            model.headerData(Logging::ColumnFirstCustom, Qt::Horizontal, Qt::DisplayRole).toString());
        QCOMPARE(sorted.headerData(Logging::ColumnFirstCustom + 1, Qt::Horizontal, Qt::DisplayRole).toString(),
            QString("Side"));
        // Only the shown text is replaced.
        QVERIFY(!sorted.headerData(Logging::ColumnComment, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QVERIFY(sorted.headerData(Logging::ColumnComment, Qt::Vertical, Qt::DisplayRole).toString() != "Remark");
    }

    // The keys written when column sorting is switched off keep the order last shown. A re-sort or an
    // edit writes none: a change of one row walks no others.
    void sortKeysKeepShownOrder()
    {
        Fixture fixture;
        fixture.watch();
        for (const char *name : {"delta", "alpha", "charlie"})
            setValue(fixture.provider.store("23:55:00:00", "23:56:00:00"), Logging::ColumnName, name);
        fixture.load();
        qRegisterMetaType<QList<QPersistentModelIndex>>();
        qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
        QSignalSpy layout(&fixture.sorted, &QAbstractItemModel::layoutChanged);
        fixture.sorted.sort(Logging::ColumnName, Qt::AscendingOrder);
        QVERIFY(layout.count() > 0);
        QCOMPARE(fixture.shown(Logging::ColumnName), (QStringList {"alpha", "charlie", "delta"}));
        fixture.sorted.resetSortIndices();
        QCOMPARE(fixture.shown(Logging::ColumnName, Logging::SortRole), (QStringList {"0", "1", "2"}));

        // An edit re-sorts (dynamic) and leaves the keys alone.
        QVERIFY(fixture.sorted.setData(fixture.sorted.index(0, Logging::ColumnName), "zulu", Qt::EditRole));
        QCOMPARE(fixture.shown(Logging::ColumnName), (QStringList {"charlie", "delta", "zulu"}));
        QCOMPARE(fixture.shown(Logging::ColumnName, Logging::SortRole), (QStringList {"1", "2", "0"}));
        fixture.sorted.resetSortIndices();
        QCOMPARE(fixture.shown(Logging::ColumnName, Logging::SortRole), (QStringList {"0", "1", "2"}));

        // Sorting switched off: by the keys, in the database-id column.
        fixture.sorted.setSortRole(Logging::SortRole);
        fixture.sorted.sort(Logging::ColumnDatabaseID, Qt::AscendingOrder);
        QCOMPARE(fixture.shown(Logging::ColumnName), (QStringList {"charlie", "delta", "zulu"}));
        // Re-sorting by the keys writes none.
        fixture.sorted.sort(Logging::ColumnDatabaseID, Qt::DescendingOrder);
        QCOMPARE(fixture.shown(Logging::ColumnName), (QStringList {"zulu", "delta", "charlie"}));
        QCOMPARE(fixture.shown(Logging::ColumnName, Logging::SortRole), (QStringList {"2", "1", "0"}));
        fixture.model.impl()->onTimeout();
    }

    // The tester watches loads, additions, removals, edits, filtering and sorting. The tester wants the first
    // column of the rows next to an inserted or removed one unchanged, but the numbers count the rows as
    // shown: rows come and go at the top here, newest first (numbersFollowRowChanges covers the middle).
    void changesWhileSortedAndFiltered()
    {
        Fixture fixture;
        fixture.watch();
        fixture.provider.store("00:05:00:00", "00:06:00:00");
        fixture.provider.store("23:51:00:00", "23:52:00:00");
        fixture.load();
        fixture.sorted.sort(Logging::ColumnIn, Qt::DescendingOrder);
        QCOMPARE(fixture.shownRows(), rows({0, 1}));

        // An addition lands in its sorted place.
        const int added = fixture.model.addEntry(
            LogListEntry(QList<int> {7}, QImage(), "late", tc("00:08:00:00"), tc("00:15:00:00"), "goal", 3), -1);
        QVERIFY(added > 0);
        QCOMPARE(fixture.shown(Logging::ColumnName), (QStringList {"late", "e0", "e1"}));
        QCOMPARE(fixture.shown(Logging::ColumnNumber), (QStringList {"003", "002", "001"}));

        // An edit moves it.
        const QModelIndex in = fixture.sorted.mapFromSource(fixture.model.indexForEntry(added, Logging::ColumnIn));
        QVERIFY(fixture.sorted.setData(in, QVariant::fromValue(tc("23:53:00:00")), Qt::EditRole));
        QCOMPARE(fixture.shown(Logging::ColumnName), (QStringList {"e0", "late", "e1"}));

        // Filtered: an addition that does not match stays hidden, an edit that stops matching hides its row.
        fixture.sorted.filter = {{Logging::ColumnComment, "goal"}};
        fixture.sorted.invalidate();
        QCOMPARE(fixture.shown(Logging::ColumnName), QStringList {"late"});
        fixture.model.addEntry(
            LogListEntry(QList<int> {7}, QImage(), "quiet", tc("23:54:00:00"), tc("23:55:00:00"), "none", 1), -1);
        QCOMPARE(fixture.sorted.rowCount(), 1);
        QVERIFY(
            fixture.model.setData(fixture.model.indexForEntry(added, Logging::ColumnComment), "miss", Qt::EditRole));
        QCOMPARE(fixture.sorted.rowCount(), 0);
        fixture.sorted.filter.clear();
        fixture.sorted.invalidate();
        QCOMPARE(fixture.shown(Logging::ColumnName), (QStringList {"e0", "quiet", "late", "e1"}));

        // A removal.
        QVERIFY(fixture.model.removeEntry(fixture.model.entry(fixture.model.index(0, 0))->id()));
        QCOMPARE(fixture.shown(Logging::ColumnName), (QStringList {"quiet", "late", "e1"}));

        // A new load replaces the rows and keeps the sorting.
        fixture.provider.stored.clear();
        fixture.provider.store("10:07:00:00", "10:08:00:00");
        fixture.provider.store("10:03:00:00", "10:04:00:00");
        fixture.load("10:00:00:00", "10:10:00:00");
        QCOMPARE(fixture.shownRows(), rows({0, 1}));
        fixture.sorted.sort(Logging::ColumnIn, Qt::AscendingOrder);
        QCOMPARE(fixture.shownRows(), rows({1, 0}));
        QCOMPARE(fixture.shown(Logging::ColumnNumber), (QStringList {"001", "002"}));

        // Nothing shown.
        fixture.model.setSequences({});
        fixture.sorted.setPeriodFromSequences({});
        QCOMPARE(fixture.sorted.rowCount(), 0);
    }

    // A row shown or hidden changes the numbers of others: announced for exactly those rows.
    void numbersFollowRowChanges_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QList<int>>("afterInsert");
        QTest::addColumn<QList<int>>("afterRemove");
        QTest::newRow("ascending") << int(Qt::AscendingOrder) << QStringList {"001", "002", "003", "004"}
                                   << rows({2, 3}) << rows({2, 2});
        QTest::newRow("descending") << int(Qt::DescendingOrder) << QStringList {"004", "003", "002", "001"}
                                    << rows({0, 1}) << rows({0, 0});
    }

    void numbersFollowRowChanges()
    {
        QFETCH(int, order);
        QFETCH(QStringList, numbers);
        QFETCH(QList<int>, afterInsert);
        QFETCH(QList<int>, afterRemove);
        Fixture fixture;
        fixture.provider.store("23:51:00:00", "23:52:00:00");
        fixture.provider.store("23:55:00:00", "23:56:00:00");
        fixture.provider.store("00:05:00:00", "00:06:00:00");
        fixture.load();
        fixture.sorted.sort(Logging::ColumnIn, Qt::SortOrder(order));
        QSignalSpy changed(&fixture.sorted, &QAbstractItemModel::dataChanged);
        const auto announced = [&changed]() {
            QList<int> range;
            for (const QList<QVariant> &arguments : qAsConst(changed)) {
                const QModelIndex from = arguments.at(0).toModelIndex();
                const QModelIndex to = arguments.at(1).toModelIndex();
                if (from.column() == Logging::ColumnNumber && to.column() == Logging::ColumnNumber)
                    range << from.row() << to.row();
            }
            changed.clear();
            return range;
        };

        const int added = fixture.model.addEntry(
            LogListEntry(QList<int> {7}, QImage(), "new", tc("23:53:00:00"), tc("23:54:00:00"), "c", 2), -1);
        QCOMPARE(fixture.shown(Logging::ColumnNumber), numbers);
        QCOMPARE(announced(), afterInsert);

        // e1 (23:55) leaves: shown row 2 ascending, 1 descending.
        QVERIFY(fixture.model.removeEntry(fixture.model.entry(fixture.model.index(1, 0))->id()));
        if (order == Qt::AscendingOrder)
            numbers.removeLast();
        else
            numbers.removeFirst();
        QCOMPARE(fixture.shown(Logging::ColumnNumber), numbers);
        // The log-entry model announces its own renumbered rows too: every renumbered row is covered.
        const QList<int> ranges = announced();
        for (int row = afterRemove.at(0); row <= afterRemove.at(1); ++row) {
            bool covered = false;
            for (int i = 0; i + 1 < ranges.size(); i += 2)
                covered = covered || (ranges.at(i) <= row && row <= ranges.at(i + 1));
            QVERIFY2(covered, qPrintable(QStringLiteral("row %1 not announced").arg(row)));
        }
        QVERIFY(fixture.model.removeEntry(added));
        fixture.model.impl()->onTimeout();
    }
};

QTEST_MAIN(TestLoggingSortModel)
#include "tst_loggingsortmodel.moc"
