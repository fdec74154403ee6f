/*
 * Loads log entries from an in-memory provider into a LoggingModel, puts a LoggingSortModel on top
 * and checks what a view of that sort model would see: order, running numbers, filtering, header
 * titles, drops and the signals sent for each change. Fixture joins provider, source model and
 * sort model; entries flow from the provider into the source when the sequences are set, and the
 * sort model gets its period from a separate call. Expected orders are written out in the data
 * tables or, for series of edits, computed by referenceOrder from the same source rows. Writing a
 * filter member alone changes nothing on screen, so the tests call invalidate after it.
 */
#include "LogFixtures.h"

#include "model/logging/LogDataProviderInterface.h"
#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"
#include "model/logging/LoggingSortModel.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardItemModel>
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
// The aliases are needed here: the macro takes one argument, and the comma inside QMap<Column,
// QVariant> would split it in two. The declarations let addColumn and QFETCH carry the filter
// maps.
Q_DECLARE_METATYPE(PlainTerms)
Q_DECLARE_METATYPE(SelectiveTerms)

namespace {

// Hands out a fresh copy of its stored entries at every load, as the service would; every entry
// it holds is stored and clean.
class ListProvider : public Logging::LogDataProviderInterface
{
public:
    // Public so that a test can swap the content between two loads, as
    // changesWhileSortedAndFiltered does. Entries already handed out are copies and do not follow
    // a change made here.
    QList<LogListEntry> stored;

    void setCustomColumns(const QList<CustomModelField> &) override { }
    // Type, capture and name are ignored: each load returns all stored entries, whichever sequence
    // asks. The provider keeps no pointer to the copies, so they belong to the caller.
    QList<LogListEntry *> getEntries(Sequence::SequenceType, int, const QString &) const override
    {
        QList<LogListEntry *> copies;
        for (const LogListEntry &entry : stored)
            copies << new LogListEntry(entry);
        return copies;
    }
    bool canAddEntry(const LogListEntry &) const override { return true; }
    // Plays the part of the service giving a new record its id. The flags are cleared last, so the
    // entry ends up clean even if setting the id marked it.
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
        // Taken before the append, so the number in the name is also the index in the list: the
        // first entry is e0 with id 100, the third e2 with id 102.
        const int row = stored.size();
        stored << LogListEntry(
            QList<int> {7}, QImage(), QStringLiteral("e%1").arg(row), tc(in), tc(out), QStringLiteral("c"), 2);
        stored.last().setDatabaseID(100 + row);
        stored.last().clearDirty();
        // Use the reference before the next call of store: a further append may move the list's
        // elements.
        return stored.last();
    }

private:
    // Far above the ids that store gives out, 100 upwards, so an entry added through the model
    // never shares an id with one of the few loaded ones.
    int nextID = 1000;
};

// The chain under test, from provider to sort model, with the source attached but nothing loaded.
// A test fills the provider first and then calls load, because the source model works on copies
// and does not see entries stored later.
struct Fixture
{
    Fixture()
    {
        model.setLogDataProviderInterface(provider);
        sorted.setSourceModel(&model);
    }

    // Opt-in. The tests that insert and remove rows in the middle of the table, such as
    // changesFollowReferenceOrder and numbersFollowRowChanges, run without the tester, since the
    // running numbers in column 0 change there.
    void watch()
    {
        tester.reset(new QAbstractItemModelTester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest));
    }

    // Detaches the provider while all the members still exist. Tests with unsent edits call
    // onTimeout before this point, while there is still a provider to take them.
    ~Fixture() { model.setLogDataProviderInterface(nullptr); }

    // Loads the provider's entries for a logging sequence; the period comes from the same list.
    void load(const QString &start = QStringLiteral("23:50:00:00"), const QString &end = QStringLiteral("00:20:00:00"))
    {
        // The default period runs over midnight on purpose: 00:05 lies 15 minutes into it and
        // 23:55 only 5, so an order by time of day would put them the wrong way round. Both models
        // get the same list, as the sort model does not take the period from its source.
        const QList<SequencePtr> shown {loggingSequence(start, end)};
        model.setSequences(shown);
        sorted.setPeriodFromSequences(shown);
    }

    // The source row of each shown row, top down.
    QList<int> shownRows() const
    {
        // Source rows identify entries whatever the sorting. With sources 00:05, 23:51 and 23:55
        // sorted ascending by in point the answer is 1, 2, 0.
        QList<int> rows;
        for (int row = 0; row < sorted.rowCount(); ++row)
            rows << sorted.mapToSource(sorted.index(row, 0)).row();
        return rows;
    }

    QStringList shown(int column, int role = Qt::DisplayRole) const
    {
        // Everything is compared as text, numeric roles too: a sort key 0 read through SortRole
        // comes out as "0".
        QStringList texts;
        for (int row = 0; row < sorted.rowCount(); ++row)
            texts << sorted.index(row, column).data(role).toString();
        return texts;
    }

    // The order of declaration matters. Members are destroyed from the last to the first, so the
    // tester goes before the sort model it watches, and the sort model before its source.
    std::shared_ptr<ListProvider> provider = std::make_shared<ListProvider>();
    LoggingModel model;
    LoggingSortModel sorted;
    // Null until watch is called.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// A braced list cannot stand to the right of operator<<, and the column type is QList<int>; this
// gives the list that type.
QList<int> rows(std::initializer_list<int> list)
{
    return QList<int>(list);
}

// Sets the value of the sorted column on a stored entry; the in, out and mark columns take times.
void setValue(LogListEntry &entry, int column, const QString &value)
{
    // The number and thumb columns share the in point's case because they are sorted by it, so a
    // table row for either of them gives times as its values.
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
    // The setters above change a stored entry, and the provider's entries have to be clean when
    // they are loaded.
    entry.clearDirty();
}

// The filter tables' entries: name, comment, rating, event.
void storeFilterRows(ListProvider &provider)
{
    // The values are chosen so that the filters can tell their rules apart: row 1 has row 0's name
    // in lower case, "goal" and "blue" occur in different cases, and "red" is a whole event in row
    // 1 but only part of a comment in rows 1 and 3.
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
        // Gives 23:50, 23:51 and so on to 23:55, so source order is also time order. The minute
        // fills a single digit of the pattern, which limits the table to ten rows.
        LogListEntry &entry = provider.store(QStringLiteral("23:5%1:00:00").arg(minute++));
        entry.setName(QString::fromLatin1(row.name));
        entry.setComments(QString::fromLatin1(row.comment));
        entry.setRating(row.rating);
        entry.setEvent(QString::fromLatin1(row.event));
        entry.clearDirty();
    }
}

// The entries of the change tables: in point, name, comment, rating; ties in every column.
void storeChangeRows(ListProvider &provider)
{
    // Sorted ascending by in point, counted from 23:50, the source rows come out as 2, 6, 0, 4, 8,
    // 5, 9, 1, 3, 7. Calling the function twice, as severalRowsChangedTogether does, gives twenty
    // entries in which each in point, name, comment and rating occurs at least twice. The step
    // tables name these rows by number, so a change of order here changes what they test.
    const struct
    {
        const char *in;
        const char *name;
        const char *comment;
        int rating;
    } rows[] = {
        {"23:55:00:00", "delta", "goal home", 3},
        {"00:05:00:00", "alpha", "corner", 1},
        {"23:51:00:00", "charlie", "goal away", 3},
        {"00:10:00:00", "bravo", "foul", 5},
        {"23:58:00:00", "alpha", "save", 2},
        {"00:01:00:00", "echo", "goal again", 3},
        {"23:53:00:00", "golf", "corner", 4},
        {"00:15:00:00", "foxtrot", "offside", 1},
        {"23:59:00:00", "hotel", "GOAL late", 2},
        {"00:02:00:00", "india", "free kick", 3},
    };
    for (const auto &row : rows) {
        // The out point is the same for all and lies in the last minute of the default period, so
        // every in point of the table comes before it.
        LogListEntry &entry = provider.store(QString::fromLatin1(row.in), QStringLiteral("00:19:59:00"));
        entry.setName(QString::fromLatin1(row.name));
        entry.setComments(QString::fromLatin1(row.comment));
        entry.setRating(row.rating);
        entry.clearDirty();
    }
}

// The oracle: the model's rows that pass a comment filter, stable-sorted by the column's key, the
// in points as frames from the period's start (every time of the tables lies in the period).
QList<int> referenceOrder(const LoggingModel &model, int column, Qt::SortOrder order, const QString &commentFilter)
{
    // Worked through at 25 frames a second: the start is frame 2145000 and a day has 2160000.
    // 23:55 is frame 2152500, which gives 7500, or 5 minutes; 00:05 is frame 7500, which gives
    // 22500, or 15 minutes. The day is added before the remainder is taken because % keeps the
    // sign of a negative left side.
    const qint64 start = tc("23:50:00:00").totalFrames();
    const qint64 day = qint64(24) * 3600 * 25;
    QList<int> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const LogListEntry *entry = model.entry(model.index(row, 0));
        // Has to agree with the sort model's plain comment filter: contained anywhere, in any
        // case. An empty filter passes each row.
        if (commentFilter.isEmpty() || entry->comments().contains(commentFilter, Qt::CaseInsensitive))
            rows << row;
    }
    // Three-way result: negative, zero or positive. Zero matters as much as the others, since it
    // is what leaves tied rows to the stable sort.
    const auto compare = [&](int a, int b) {
        const LogListEntry *l = model.entry(model.index(a, 0));
        const LogListEntry *r = model.entry(model.index(b, 0));
        switch (column) {
        case Logging::ColumnNumber:
        case Logging::ColumnThumb:
        case Logging::ColumnIn: {
            const qint64 x = (l->in().totalFrames() - start + day) % day;
            const qint64 y = (r->in().totalFrames() - start + day) % day;
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        // Names compare by locale and comments by plain code units, which puts "B" before "a". The
        // two rules differ on purpose and must match the sort model's own, otherwise the oracle
        // reports differences that are not there.
        case Logging::ColumnName:
            return QString::localeAwareCompare(l->name(), r->name());
        case Logging::ColumnComment:
            return l->comments().compare(r->comments());
        case Logging::ColumnRating:
            return l->rating() - r->rating();
        // A column without a rule here makes all rows equal and leaves them in source order, so a
        // new table row for another column needs its key added first.
        default:
            return 0;
        }
    };
    // Descending turns the comparison round, not the finished list. Rows 1 and 4 are both "alpha"
    // and stay in the order 1, 4 either way; reversing the ascending result would give 4, 1.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const int c = compare(a, b);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    return rows;
}

// What a step announced, as the kinds of signal: move, insert, remove, layout; none for none of them.
struct Announcements
{
    // The spies record from construction on. Create this after the first sort and filter, or the
    // signals of the setup are charged to the first step.
    explicit Announcements(QAbstractItemModel *model)
        : moved(model, &QAbstractItemModel::rowsMoved)
        , inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , layout(model, &QAbstractItemModel::layoutChanged)
    {
    }

    // Returns what came since the last call and forgets it. The kinds are joined in a fixed order,
    // not in the order of the signals, so "move+insert" does not say which came first.
    QString take()
    {
        QStringList kinds;
        // Arguments 1 and 2 of these signals are the first and last row of the range. Equal means
        // one row; a range of rows 3 to 5 turns the word into "move of several". Two signals of
        // one row each still read as a plain "move".
        const auto single = [](const QSignalSpy &spy, int first, int last) {
            for (const QList<QVariant> &arguments : spy) {
                if (arguments.at(first).toInt() != arguments.at(last).toInt())
                    return false;
            }
            return true;
        };
        if (!moved.isEmpty())
            kinds << (single(moved, 1, 2) ? "move" : "move of several");
        if (!inserted.isEmpty())
            kinds << (single(inserted, 1, 2) ? "insert" : "insert of several");
        if (!removed.isEmpty())
            kinds << (single(removed, 1, 2) ? "remove" : "remove of several");
        // Unlike the row signals, layout changes are counted: a batch has to make do with one, and
        // a second one shows up as "layouts".
        if (layout.count() == 1)
            kinds << "layout";
        else if (layout.count() > 1)
            kinds << "layouts";
        // Without clearing, the next step would report this step's signals again.
        moved.clear();
        inserted.clear();
        removed.clear();
        layout.clear();
        return kinds.isEmpty() ? QStringLiteral("none") : kinds.join(QLatin1Char('+'));
    }

    QSignalSpy moved;
    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy layout;
};

} // namespace

// The slots ending in _data fill the table for the slot of the same name, which then runs once for
// each row. Each test builds its own models, so none depends on what another left behind.
class TestLoggingSortModel : public QObject
{
    Q_OBJECT

private slots:
    void numbersAsShown_data()
    {
        // Sort orders and columns travel as int in all the tables here, which spares the enums a
        // metatype declaration; the tests cast back where a Qt::SortOrder is wanted.
        QTest::addColumn<int>("order");
        QTest::addColumn<QList<int>>("sourceRows");
        QTest::addColumn<QStringList>("numbers");
        // The number is the entry's place in ascending order, not its row on screen. Of three
        // entries the latest, source row 0, is shown first when descending and still reads 003.
        QTest::newRow("ascending") << int(Qt::AscendingOrder) << rows({1, 2, 0}) << QStringList {"001", "002", "003"};
        QTest::newRow("descending") << int(Qt::DescendingOrder) << rows({0, 2, 1}) << QStringList {"003", "002", "001"};
    }

    void numbersAsShown()
    {
        QFETCH(int, order);
        QFETCH(QList<int>, sourceRows);
        QFETCH(QStringList, numbers);
        Fixture fixture;
        // Attached before the load, so that the tester also sees the rows arrive.
        fixture.watch();
        fixture.provider->store("00:05:00:00");
        fixture.provider->store("23:51:00:00");
        fixture.provider->store("23:55:00:00");
        fixture.load();
        fixture.sorted.sort(Logging::ColumnIn, Qt::SortOrder(order));
        QCOMPARE(fixture.shownRows(), sourceRows);
        QCOMPARE(fixture.shown(Logging::ColumnNumber), numbers);
        // The user role must give the padded text as well, not a bare number.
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
        // In the period the three times lie 15, 5 and 1 minutes after the start, hence the order
        // 2, 1, 0. Without a period they compare as text, where "00:05" comes before "23:51" and
        // "23:55", hence 0, 2, 1.
        const QStringList pastMidnight {"00:05:00:00", "23:55:00:00", "23:51:00:00"};
        QTest::newRow("in past midnight") << start << end << int(Logging::ColumnIn) << pastMidnight << rows({2, 1, 0});
        // An empty end stands for a sequence that is still being recorded. Its period reaches
        // round the clock to the frame before its start, so 00:05 is inside it.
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
        // The texts become integers in setValue, so this checks the rating's own order: 1, 2, 3
        // are rows 1, 2, 0.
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
        // All entries start with the same in and out points, and only the column under test is
        // then overwritten. An empty value in the table passes an empty text to tc, which is how
        // an entry without an in point is made.
        for (const QString &value : values)
            setValue(fixture.provider->store("23:59:00:00", "23:59:30:00"), column, value);
        // The entries come with the sequence; the period only from the shown list.
        fixture.model.setSequences({loggingSequence("23:50:00:00", "00:20:00:00")});
        // An empty start means that no sequence is passed at all, not one with empty times; that
        // is what leaves the period invalid.
        const QList<SequencePtr> shown
            = start.isEmpty() ? QList<SequencePtr>() : QList<SequencePtr> {loggingSequence(start, end)};
        // More than a way to silence the output: QtTest fails the test if the announced message
        // does not come. So the period's debug line is expected here even for an empty list.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Unified period for sequences:"));
        fixture.sorted.setPeriodFromSequences(shown);
        // Checked before sorting, so that a wrong order further down cannot be due to a period
        // that was not taken over.
        QCOMPARE(fixture.sorted.period.isValid(), !start.isEmpty());

        fixture.sorted.sort(column, Qt::AscendingOrder);
        QCOMPARE(fixture.shownRows(), expected);
        // Descending is the same order turned round, apart from ties (none here).
        fixture.sorted.sort(column, Qt::DescendingOrder);
        // Turns the fetched local copy round, not the table. It covers the missing times too: the
        // entry without an in point, last when ascending, has to be first when descending.
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(fixture.shownRows(), expected);
    }

    void period_data()
    {
        QTest::addColumn<QStringList>("sequences");
        QTest::addColumn<QString>("expected");
        // An empty expected text stands for an invalid period.
        QTest::newRow("none") << QStringList() << "";
        QTest::newRow("past midnight") << QStringList {"23:50:00:00-00:20:00:00"} << "23:50:00:00 - 00:20:00:00";
        // With no end the period covers a whole day less one frame: 23:49:59:24 is the last frame
        // before 23:50:00:00 comes round again.
        QTest::newRow("still recording") << QStringList {"23:50:00:00-"} << "23:50:00:00 - 23:49:59:24";
        // The second sequence begins at 10:05, before the first ends at 10:10, so the two join and
        // the later end, 10:20, counts.
        QTest::newRow("overlapping") << QStringList {"10:00:00:00-10:10:00:00", "10:05:00:00-10:20:00:00"}
                                     << "10:00:00:00 - 10:20:00:00";
        // Between 10:10 and 12:00 nothing is shown, so the two cannot form one period; the second
        // is left out and the gap is not bridged.
        QTest::newRow("apart keeps the first")
            << QStringList {"10:00:00:00-10:10:00:00", "12:00:00:00-12:10:00:00"} << "10:00:00:00 - 10:10:00:00";
        // The entries that cannot be used come first here: they must neither end the search nor
        // supply the start.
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
                // An end left out, as in "23:50:00:00-", still splits into two parts, the second
                // one empty, so at(1) exists. A spec without a dash would have no second part.
                const QStringList ends = spec.split(QLatin1Char('-'));
                list << loggingSequence(ends.at(0), ends.at(1));
            }
        }
        // No provider and no entries: the period depends on the sequences alone.
        LoggingModel model;
        LoggingSortModel sorted;
        sorted.setSourceModel(&model);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Unified period for sequences:"));
        sorted.setPeriodFromSequences(list);
        QCOMPARE(sorted.period.isValid(), !expected.isEmpty());
        // The text is only looked at for a valid period; for the empty case the check above is the
        // whole test.
        if (!expected.isEmpty())
            QCOMPARE(sorted.period.toString(), expected);
    }

    void plainFilter_data()
    {
        QTest::addColumn<PlainTerms>("terms");
        QTest::addColumn<QList<int>>("expected");
        // No terms means no restriction, not an empty table.
        QTest::newRow("empty") << PlainTerms() << rows({0, 1, 2, 3, 4, 5});
        // Rows 0 and 1 have "Goal!" and "own GOAL, red". Row 2, "no score", does not contain the
        // word.
        QTest::newRow("comment ignores case") << PlainTerms {{Logging::ColumnComment, "goal"}} << rows({0, 1});
        QTest::newRow("empty comment") << PlainTerms {{Logging::ColumnComment, ""}} << rows({0, 1, 2, 3, 4, 5});
        // Ratings match by equality, not as a minimum: the 5 in row 4 and the 4 in row 5 stay out.
        QTest::newRow("rating equal") << PlainTerms {{Logging::ColumnRating, 3}} << rows({0, 2});
        QTest::newRow("name equal, case-sensitive")
            << PlainTerms {{Logging::ColumnName, "Alpha"}} << rows({0, 3, 4, 5});
        // The terms are joined by "and": "goal" gives rows 0 and 1, the rating 3 gives rows 0 and
        // 2, and only row 0 is in both.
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
        storeFilterRows(*fixture.provider);
        fixture.load();
        // Shown newest first; matchingRows still answers in source order.
        fixture.sorted.sort(Logging::ColumnIn, Qt::DescendingOrder);
        // The member is plain data and assigning it tells the sort model nothing; invalidate is
        // what makes it filter and sort again.
        fixture.sorted.filter = terms;
        fixture.sorted.invalidate();
        // The rows are on screen newest first, so they are put back into source order before
        // comparing. matchingRows is then compared unsorted, which checks that its order does not
        // depend on the sorting shown.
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
        // The second member chooses exact comparison. Each exact term must match, and if there are
        // contains terms at least one of them must match too. With name Alpha, comment red and
        // event blue: rows 0, 3, 4 and 5 have the name, row 3 has red, rows 0 and 4 have blue in
        // either case, and row 5 has neither, which leaves 0, 3, 4.
        const FilterValue exactAlpha {"Alpha", true};
        QTest::newRow("empty") << SelectiveTerms() << rows({0, 1, 2, 3, 4, 5});
        // Alpha and (comment has red or event has blue); "alpha" fails although its comment has red.
        QTest::newRow("exact and contains") << SelectiveTerms {{Logging::ColumnName, exactAlpha},
            {Logging::ColumnComment, FilterValue {"red", false}}, {Logging::ColumnEvent, FilterValue {"blue", false}}}
                                            << rows({0, 3, 4});
        // Without an exact term one contains term is enough: "GOAL" brings rows 0 and 1, "grey"
        // brings row 5.
        QTest::newRow("contains only, any") << SelectiveTerms {{Logging::ColumnComment, FilterValue {"GOAL", false}},
            {Logging::ColumnEvent, FilterValue {"grey", false}}}
                                            << rows({0, 1, 5});
        QTest::newRow("exact only") << SelectiveTerms {{Logging::ColumnName, exactAlpha}} << rows({0, 3, 4, 5});
        QTest::newRow("exact is case-sensitive")
            << SelectiveTerms {{Logging::ColumnName, FilterValue {"alpha", true}}} << rows({1});
        // "red" occurs in the comments of rows 1 and 3 but is not the whole comment of either.
        QTest::newRow("exact is whole text")
            << SelectiveTerms {{Logging::ColumnComment, FilterValue {"red", true}}} << rows({});
        // Row 2 passes the exact term, but "no score" does not contain "zzz". A matching exact
        // term does not make up for contains terms that all fail.
        QTest::newRow("exact matches, no contains term does")
            << SelectiveTerms {{Logging::ColumnName, FilterValue {"Beta", true}},
                   {Logging::ColumnComment, FilterValue {"zzz", false}}}
            << rows({});
        // A cell without data counts as empty text, so an exact empty term matches it in all six
        // rows.
        QTest::newRow("exact empty matches no data")
            << SelectiveTerms {{Logging::ColumnThumb, FilterValue {"", true}}} << rows({0, 1, 2, 3, 4, 5});
    }

    void selectiveFilter()
    {
        QFETCH(SelectiveTerms, terms);
        QFETCH(QList<int>, expected);
        Fixture fixture;
        fixture.watch();
        storeFilterRows(*fixture.provider);
        fixture.load();
        // No entry has the rating 99. If the plain filter still had a say, the table would be
        // empty and the cases that expect rows would fail.
        fixture.sorted.filter = {{Logging::ColumnRating, 99}};
        fixture.sorted.selective = true;
        fixture.sorted.selectiveFilter = terms;
        fixture.sorted.invalidate();
        QCOMPARE(fixture.shownRows(), expected);
    }

    void headerTitles()
    {
        LoggingModel model;
        // Set directly in the model's private part and before the sort model is attached, so the
        // sort model and the tester never see the number of columns change.
        model.impl()->customColumns = {CustomModelField(), CustomModelField()};
        model.impl()->customColumns[0].name = QStringLiteral("Venue");
        model.impl()->customColumns[1].name = QStringLiteral("Team");
        LoggingSortModel sorted;
        sorted.setSourceModel(&model);
        QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // One title for a fixed column and one for the second custom column. The first custom
        // column gets none, which checks that titles go by column number and do not slip to the
        // neighbour.
        sorted.sectionTitles = {{Logging::ColumnComment, QStringLiteral("Remark")},
            {Column(Logging::ColumnFirstCustom + 1), QStringLiteral("Side")}};
        QCOMPARE(
            sorted.headerData(Logging::ColumnComment, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Remark"));
        QCOMPARE(sorted.headerData(Logging::ColumnName, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Name"));
        // Compared with the source's own answer, not with a literal: the point is that a column
        // without a replacement passes through unchanged.
        QCOMPARE(sorted.headerData(Logging::ColumnFirstCustom, Qt::Horizontal, Qt::DisplayRole).toString(),
            model.headerData(Logging::ColumnFirstCustom, Qt::Horizontal, Qt::DisplayRole).toString());
        QCOMPARE(sorted.headerData(Logging::ColumnFirstCustom + 1, Qt::Horizontal, Qt::DisplayRole).toString(),
            QString("Side"));
        // Only the shown text is replaced.
        QVERIFY(!sorted.headerData(Logging::ColumnComment, Qt::Horizontal, Qt::ToolTipRole).isValid());
        // The titles are keyed by column. A vertical header section with the same number is a row
        // and must not pick one up.
        QVERIFY(sorted.headerData(Logging::ColumnComment, Qt::Vertical, Qt::DisplayRole).toString() != "Remark");
    }

    // Edits, additions, removals and batches of them, each step checked against the oracle's sort
    // of the same rows: the shown order, the numbers, the persistent indexes and the selection
    // (they follow their entries), and what the step announced (one row moved, inserted or removed
    // for a change of one row; one layout change for a batch of many).
    void changesFollowReferenceOrder_data()
    {
        // A step reads as operation, its arguments, and last the announcement expected from it.
        // Steps are split at blanks, so values cannot contain any, hence "goal-corner". Row
        // numbers are source rows as they stand at that step, not rows on screen.
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("commentFilter");
        QTest::addColumn<QStringList>("steps");
        const int asc = Qt::AscendingOrder;
        const int desc = Qt::DescendingOrder;
        // Row 2 goes from the top to between 00:10 and 00:15, and row 7 then takes the top with
        // 23:50:30. Row 0 gets the value it already has. Row 4 goes to the end with 00:19:00, and
        // 00:19:30 keeps it there: a changed key that leaves the row in place announces no move.
        QTest::newRow("in, ascending: moves down, up and to both ends")
            << int(Logging::ColumnIn) << asc << QString()
            << QStringList {"in 2 00:12:00:00 move", "in 7 23:50:30:00 move", "in 0 23:55:00:00 none",
                   "in 4 00:19:00:00 move", "in 4 00:19:30:00 none", "in 6 00:00:00:00 move"};
        // Row 3 moves to 23:58, the in point row 4 already has. The tie keeps source order, row 3
        // before row 4, although the sort is descending.
        QTest::newRow("in, descending") << int(Logging::ColumnIn) << desc << QString()
                                        << QStringList {"in 2 00:12:00:00 move", "in 7 23:50:30:00 move",
                                               "in 3 23:58:00:00 move", "in 3 23:58:00:00 none"};
        // e1 and e5 share "echo", then "alpha": ties keep the source order in both directions.
        QTest::newRow("name, ascending: ties by source row")
            << int(Logging::ColumnName) << asc << QString()
            << QStringList {"name 1 echo move", "name 5 alpha move", "name 9 alpha move", "name 0 alpha move"};
        // Row 1 becomes "echo" and has to stand before row 5, the other "echo". When rows 5 and 9
        // become "alpha" they line up behind row 4, in the order 4, 5, 9, at the end of the table.
        QTest::newRow("name, descending: ties by source row")
            << int(Logging::ColumnName) << desc << QString()
            << QStringList {"name 1 echo move", "name 5 alpha move", "name 9 alpha move", "name 4 zulu move"};
        // At first rows 8, 5, 2, 0 are shown. Row 1 gains the word and appears, row 0 loses it and
        // goes. "GOAL-first" puts row 2 behind "GOAL late", since a blank sorts before a hyphen.
        // Row 3 is hidden before and after, so nothing is announced for it.
        QTest::newRow("comment, filtered: edits show and hide rows")
            << int(Logging::ColumnComment) << asc << QStringLiteral("goal")
            << QStringList {"comment 1 goal-corner insert", "comment 0 nothing remove", "comment 2 GOAL-first move",
                   "comment 3 foul none", "comment 5 own-goal move"};
        // Shown at first as 3, 6, 0, 2, 5, 9, 4, 8, 1, 7. Row 4 with a 5 lands behind row 3, and
        // row 3 with a 1 lands between rows 1 and 7: among equals the source row decides where a
        // moved row goes.
        QTest::newRow("rating, descending, ties")
            << int(Logging::ColumnRating) << desc << QString()
            << QStringList {"rating 4 5 move", "rating 3 1 move", "rating 9 3 none", "rating 0 4 move"};
        // The addition at 23:50:00:00 lies exactly on the period's start and must come first, not
        // last. Removals shift the rows behind them: after "remove 0", "remove 9" names the entry
        // that was row 10.
        QTest::newRow("additions and removals")
            << int(Logging::ColumnIn) << asc << QString()
            << QStringList {"add 23:54:00:00 new goal 3 insert", "add 00:19:00:00 last goal 3 insert",
                   "add 23:50:00:00 first goal 3 insert", "remove 0 remove", "remove 9 remove", "remove 3 remove"};
        // An entry the filter hides comes and goes unannounced: the comment "quiet" on the way in,
        // row 1 with "corner" on the way out.
        QTest::newRow("additions hidden by the filter")
            << int(Logging::ColumnIn) << desc << QStringLiteral("goal")
            << QStringList {"add 23:54:00:00 new quiet 3 none", "add 00:03:00:00 new goal 3 insert", "remove 1 none",
                   "remove 0 remove"};
        // As a remote update announces it: the whole row.
        QTest::newRow("whole row changed") << int(Logging::ColumnComment) << asc << QString()
                                           << QStringList {"whole 3 aaa move", "whole 7 zzz move", "whole 0 zzz move"};
        // Five different rows change, row 0 twice, and only its last value, "b0", counts for the
        // final order. Compare the small batch below, where two changed rows are announced one by
        // one.
        QTest::newRow("a batch of edits: one layout change")
            << int(Logging::ColumnComment) << asc << QString()
            << QStringList {"batch none", "comment 0 z1 none", "comment 1 z2 none", "comment 2 a1 none",
                   "comment 3 z3 none", "comment 4 a2 none", "comment 0 b0 none", "end layout"};
        // Row 10 is edited while the batch is open, right after the first additions, so the end of
        // the batch has to place entries by their latest values and not by those they were added
        // with.
        QTest::newRow("a batch of additions (an import): one layout change")
            << int(Logging::ColumnIn) << asc << QString()
            << QStringList {"batch none", "add 23:52:00:00 a goal 3 none", "add 00:12:00:00 b goal 3 none",
                   "in 10 00:13:00:00 none", "add 23:50:10:00 c goal 3 none", "add 00:18:00:00 d goal 3 none",
                   "add 23:56:00:00 e goal 3 none", "add 00:00:00:00 f goal 3 none", "end layout"};
        // One row moves and one comes in, too few for a layout change.
        QTest::newRow("a small batch: row by row")
            << int(Logging::ColumnIn) << asc << QString()
            << QStringList {"batch none", "in 2 00:12:00:00 none", "add 23:54:00:00 n goal 3 none", "end move+insert"};
        // Batches nest: the inner end announces nothing, and the outer one brings all the rows
        // into place. The edit after it is announced at once, which shows that the batch is really
        // over.
        QTest::newRow("a batch that shows and hides")
            << int(Logging::ColumnComment) << desc << QStringLiteral("goal")
            << QStringList {"batch none", "comment 0 quiet none", "comment 1 goal1 none", "comment 2 quiet none",
                   "comment 3 goal3 none", "comment 7 goal7 none", "batch none", "comment 6 goal6 none", "end none",
                   "end layout", "comment 9 goal9 insert"};
        // The removed row no longer exists in the source, so it cannot wait for the end of the
        // batch. The edit of row 2 can, and moves its row when the batch ends.
        QTest::newRow("a removal during a batch is announced at once")
            << int(Logging::ColumnIn) << asc << QString()
            << QStringList {"batch none", "in 2 00:12:00:00 none", "remove 5 remove", "end move"};
    }

    void changesFollowReferenceOrder()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QString, commentFilter);
        QFETCH(QStringList, steps);
        Fixture fixture;
        storeChangeRows(*fixture.provider);
        fixture.load();
        fixture.sorted.sort(column, Qt::SortOrder(order));
        if (!commentFilter.isEmpty()) {
            fixture.sorted.filter = {{Logging::ColumnComment, commentFilter}};
            fixture.sorted.invalidate();
        }
        LoggingModel &model = fixture.model;
        // The id is what identifies an entry through all the steps: shown rows change with
        // sorting, and source rows change with removals.
        const auto entryID = [&model](int sourceRow) { return model.entry(model.index(sourceRow, 0))->id(); };
        const auto shownIDs = [&] {
            QList<int> ids;
            for (int row : fixture.shownRows())
                ids << entryID(row);
            return ids;
        };
        // Checks the start as well: if the first sort were wrong, the steps would compare one
        // wrong order with another.
        const QList<int> expected = referenceOrder(model, column, Qt::SortOrder(order), commentFilter);
        QCOMPARE(fixture.shownRows(), expected);

        // The selection: the middle row, current as well.
        QItemSelectionModel selection(&fixture.sorted);
        // Noted by id, so that the check after each step can look for the entry wherever it has
        // gone. Of the ten rows sorted ascending by in point this is the sixth, source row 5.
        const int selectedID = shownIDs().at(fixture.sorted.rowCount() / 2);
        const auto select = [&] {
            const QModelIndex shown = fixture.sorted.mapFromSource(model.indexForEntry(selectedID, 0));
            selection.setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        };
        select();

        Announcements announced(&fixture.sorted);
        // Depth of open batches, kept beside the sort model's own: the order is compared with the
        // oracle only at zero.
        int batches = 0;
        for (const QString &step : steps) {
            const QStringList words = step.split(QLatin1Char(' '));
            const QString expectedKind = words.last();
            const QString op = words.at(0);
            // Every shown row, held as a view holds its rows.
            QList<QPersistentModelIndex> held;
            // Taken anew before each step, so each check covers that one step and rows shown by
            // earlier steps are held too.
            QList<int> heldIDs;
            for (int row = 0; row < fixture.sorted.rowCount(); ++row) {
                // Held in the name column, not in column 0, so that the check below also notices
                // an index that keeps its row but loses its column.
                held << QPersistentModelIndex(fixture.sorted.index(row, Logging::ColumnName));
                heldIDs << entryID(fixture.sorted.mapToSource(held.last()).row());
            }
            const QList<int> before = shownIDs();

            const auto setCell = [&](int sourceRow, int cellColumn, const QVariant &value) {
                QVERIFY(model.setData(model.index(sourceRow, cellColumn), value, Qt::EditRole));
            };
            if (op == QLatin1String("in")) {
                setCell(words.at(1).toInt(), Logging::ColumnIn, QVariant::fromValue(tc(words.at(2))));
            } else if (op == QLatin1String("name")) {
                setCell(words.at(1).toInt(), Logging::ColumnName, words.at(2));
            } else if (op == QLatin1String("comment")) {
                setCell(words.at(1).toInt(), Logging::ColumnComment, words.at(2));
            } else if (op == QLatin1String("rating")) {
                setCell(words.at(1).toInt(), Logging::ColumnRating, words.at(2).toInt());
            } else if (op == QLatin1String("whole")) {
                // Writes to the entry behind the model's back, so nothing is announced until the
                // signal below reports all the columns of the row at once. The sort model has to
                // find its sort column within that range.
                const int row = words.at(1).toInt();
                model.entry(model.index(row, 0))->setComments(words.at(2));
                emit model.dataChanged(
                    model.index(row, Logging::ColumnNumber), model.index(row, model.columnCount() - 1));
            } else if (op == QLatin1String("add")) {
                QVERIFY(model.addEntry(LogListEntry(QList<int> {7}, QImage(), words.at(2), tc(words.at(1)),
                                           tc("00:19:59:00"), words.at(3), words.at(4).toInt()),
                            -1)
                    > 0);
            } else if (op == QLatin1String("remove")) {
                // The source row is turned into an id first, because removeEntry takes ids.
                QVERIFY(model.removeEntry(entryID(words.at(1).toInt())));
            } else if (op == QLatin1String("batch")) {
                fixture.sorted.beginBatch();
                ++batches;
            } else if (op == QLatin1String("end")) {
                fixture.sorted.endBatch();
                --batches;
            } else {
                // Catches a mistyped operation in the table, which would otherwise pass as a step
                // without effect.
                QFAIL(qPrintable(QStringLiteral("no such step: ") + step));
            }

            const QString context = QStringLiteral("after \"%1\"").arg(step);
            // Also empties the spies, so it has to run once in each step, whatever else is
            // checked.
            QCOMPARE(announced.take(), expectedKind);
            // Three cases. In an open batch the table must look as it did before the step; with no
            // batch open it must match the oracle. A removal inside a batch is neither: a row is
            // gone, but the pending edits are not placed yet, so only the numbers, the held
            // indexes and the selection are checked.
            if (batches > 0 && op != QLatin1String("remove")) {
                // Inside a batch the rows shown stay where they were.
                QVERIFY2(shownIDs() == before, qPrintable(context));
            } else if (batches == 0) {
                QVERIFY2(fixture.shownRows() == referenceOrder(model, column, Qt::SortOrder(order), commentFilter),
                    qPrintable(context));
            }
            // Counts rows on screen, so it holds in an open batch as well. With ten rows the first
            // reads 001 when ascending and 010 when descending.
            QStringList numbers;
            for (int row = 0; row < fixture.sorted.rowCount(); ++row)
                numbers << QStringLiteral("%1").arg(
                    order == Qt::AscendingOrder ? row + 1 : fixture.sorted.rowCount() - row, 3, 10, QLatin1Char('0'));
            QVERIFY2(fixture.shown(Logging::ColumnNumber) == numbers, qPrintable(context));

            // Persistent indexes follow their entries, or lose them when they leave the table.
            const QList<int> now = shownIDs();
            // An index whose entry was filtered out or removed must be invalid. Still being valid
            // would mean that it now points at another entry.
            for (int i = 0; i < held.size(); ++i) {
                if (!now.contains(heldIDs.at(i))) {
                    QVERIFY2(!held.at(i).isValid(), qPrintable(context));
                    continue;
                }
                QVERIFY2(held.at(i).isValid(), qPrintable(context));
                QCOMPARE(held.at(i).column(), int(Logging::ColumnName));
                QCOMPARE(entryID(fixture.sorted.mapToSource(held.at(i)).row()), heldIDs.at(i));
            }
            // The selection and the current row stay on their entry while it is shown.
            if (now.contains(selectedID)) {
                const QModelIndexList rows = selection.selectedRows();
                QVERIFY2(rows.size() == 1, qPrintable(context));
                QCOMPARE(entryID(fixture.sorted.mapToSource(rows.first()).row()), selectedID);
                QCOMPARE(entryID(fixture.sorted.mapToSource(selection.currentIndex()).row()), selectedID);
            } else {
                // Reached when the step removes the selected entry. In the table of additions
                // hidden by the filter, the shown rows start as 5, 8, 0, 2, so row 0 is selected,
                // and the last step removes it. The selection must end then and not pass to a
                // neighbour.
                QVERIFY2(selection.selectedRows().isEmpty(), qPrintable(context));
            }
        }
        // Runs the model's timer handler by hand, so that the pending edits reach the provider
        // before the fixture detaches it.
        fixture.model.impl()->onTimeout();
    }

    // Two to four rows changing their keys together, in a batch or in one change over adjacent
    // rows, are placed row by row: random trials against a sorted copy, with ties in every column.
    // The number and picture columns follow the in points, changed in their own column.
    void severalRowsChangedTogether_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("commentFilter");
        QTest::addColumn<bool>("batch");
        const int asc = Qt::AscendingOrder;
        const int desc = Qt::DescendingOrder;
        const struct
        {
            const char *name;
            int column;
            int order;
            const char *filter;
        } sorts[] = {
            {"in, ascending", Logging::ColumnIn, asc, ""},
            {"name, ascending", Logging::ColumnName, asc, ""},
            {"comment, descending, filtered", Logging::ColumnComment, desc, "goal"},
            {"rating, descending", Logging::ColumnRating, desc, ""},
            {"number, ascending", Logging::ColumnNumber, asc, ""},
            {"number, descending", Logging::ColumnNumber, desc, ""},
            {"thumbnail, ascending", Logging::ColumnThumb, asc, ""},
        };
        // Each sorting runs twice. A batch changes rows anywhere in the table through setData; the
        // other way changes neighbouring rows directly and announces them with one dataChanged.
        for (const bool batch : {true, false}) {
            for (const auto &sort : sorts) {
                QTest::addRow("%s, %s", sort.name, batch ? "a batch" : "adjacent rows")
                    << sort.column << sort.order << QString::fromLatin1(sort.filter) << batch;
            }
        }
    }

    void severalRowsChangedTogether()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QString, commentFilter);
        QFETCH(bool, batch);
        Fixture fixture;
        // Stored twice, so that ties are there from the first trial on.
        storeChangeRows(*fixture.provider);
        storeChangeRows(*fixture.provider);
        fixture.load();
        fixture.sorted.sort(column, Qt::SortOrder(order));
        if (!commentFilter.isEmpty()) {
            fixture.sorted.filter = {{Logging::ColumnComment, commentFilter}};
            fixture.sorted.invalidate();
        }
        LoggingModel &model = fixture.model;
        const int count = model.rowCount();
        // When sorted by number or thumbnail, the column that changes is not the column sorted by.
        // The sort model has to know that a new in point moves rows there too.
        const int changed
            = column == Logging::ColumnNumber || column == Logging::ColumnThumb ? Logging::ColumnIn : column;
        // The seed comes from the table row alone, so each run repeats the same changes and a
        // failing trial can be reproduced by its number.
        QRandomGenerator random(quint32(column * 31 + order * 7 + (batch ? 1 : 0)));
        const QStringList names {"alpha", "bravo", "charlie", "delta"};
        // "goal a" is listed twice and so drawn twice as often, which makes ties between shown
        // rows frequent. Two of the five do not contain "goal", so rows also come and go under the
        // filter.
        const QStringList comments {"goal a", "corner", "GOAL b", "save", "goal a"};
        // A value of the changed column, as setData takes it.
        const auto value = [&]() -> QVariant {
            switch (changed) {
            case Logging::ColumnIn: {
                // Within the period, 23:50 to 00:20, on the quarter minute.
                const int minute = int(random.bounded(30));
                // Minutes 0 to 9 fall before midnight and 10 to 29 after it: 4 gives 23:54 and 17
                // gives 00:07. The latest value is 00:19:45, still before the period's end, as
                // referenceOrder needs it.
                return QVariant::fromValue(tc(QStringLiteral("%1:%2:%3:00")
                                                  .arg(minute < 10 ? 23 : 0, 2, 10, QLatin1Char('0'))
                                                  .arg(minute < 10 ? 50 + minute : minute - 10, 2, 10, QLatin1Char('0'))
                                                  .arg(int(random.bounded(4)) * 15, 2, 10, QLatin1Char('0'))));
            }
            case Logging::ColumnName:
                return names.at(int(random.bounded(names.size())));
            case Logging::ColumnComment:
                return comments.at(int(random.bounded(comments.size())));
            default:
                return int(random.bounded(5)) + 1;
            }
        };
        // The counterpart of value for writing past the model: nothing is announced until the
        // caller does so. Both switches have to cover the same columns.
        const auto set = [&](LogListEntry *entry, const QVariant &v) {
            switch (changed) {
            case Logging::ColumnIn:
                entry->setIn(v.value<Timecode>());
                break;
            case Logging::ColumnName:
                entry->setName(v.toString());
                break;
            case Logging::ColumnComment:
                entry->setComments(v.toString());
                break;
            default:
                entry->setRating(v.toInt());
            }
        };
        const auto entryID = [&model](int sourceRow) { return model.entry(model.index(sourceRow, 0))->id(); };
        QCOMPARE(fixture.shownRows(), referenceOrder(model, column, Qt::SortOrder(order), commentFilter));

        // The trials build on each other, each starting from the order the last one left, so the
        // later ones meet arrangements that no table lists.
        for (int trial = 0; trial < 300; ++trial) {
            QList<QPersistentModelIndex> held;
            QList<int> heldIDs;
            for (int row = 0; row < fixture.sorted.rowCount(); ++row) {
                held << QPersistentModelIndex(fixture.sorted.index(row, Logging::ColumnName));
                heldIDs << entryID(fixture.sorted.mapToSource(held.last()).row());
            }
            const int rows = 2 + int(random.bounded(3));
            QString change;
            if (batch) {
                QList<int> picked;
                // Draws again on a repeat, so that as many different rows change as intended. It
                // ends quickly, with at most four wanted out of twenty.
                while (picked.size() < rows) {
                    const int row = int(random.bounded(count));
                    if (!picked.contains(row))
                        picked << row;
                }
                fixture.sorted.beginBatch();
                for (int row : picked) {
                    const QVariant v = value();
                    // Kept for the failure message, which then names each changed row with its new
                    // value.
                    change += QStringLiteral(" %1=%2").arg(row).arg(v.toString());
                    QVERIFY(model.setData(model.index(row, changed), v, Qt::EditRole));
                }
                fixture.sorted.endBatch();
            } else {
                // The upper bound keeps the whole range in the table: for three of twenty rows the
                // first is 0 to 17, and the last then at most 19.
                const int first = int(random.bounded(count - rows + 1));
                for (int row = first; row < first + rows; ++row) {
                    const QVariant v = value();
                    change += QStringLiteral(" %1=%2").arg(row).arg(v.toString());
                    set(model.entry(model.index(row, 0)), v);
                }
                // Sent once, after all the rows have their new values. The sort model cannot place
                // them one at a time against a table that is otherwise in order, as the neighbours
                // changed as well.
                emit model.dataChanged(model.index(first, changed), model.index(first + rows - 1, changed));
            }
            const QString context = QStringLiteral("trial %1:%2").arg(trial).arg(change);
            QVERIFY2(fixture.shownRows() == referenceOrder(model, column, Qt::SortOrder(order), commentFilter),
                qPrintable(context));
            // Views keep their rows: held indexes follow their entries, or lose them when hidden.
            const QList<int> now = fixture.shownRows();
            for (int i = 0; i < held.size(); ++i) {
                // The position of the entry's source row in the shown order, or -1 when the filter
                // hides it. No entry is added or removed in this test, so the filter is the only
                // reason for a held index to end.
                const int at = now.indexOf(model.indexForEntry(heldIDs.at(i), 0).row());
                QVERIFY2(held.at(i).isValid() == (at >= 0), qPrintable(context));
                if (at >= 0)
                    QVERIFY2(held.at(i).row() == at, qPrintable(context));
            }
        }
        fixture.model.impl()->onTimeout();
    }

    // Drags and drops through the table reach the source at the rows shown: a drop on a shown row
    // is a drop on its source row, one past the last row a drop after the source's rows.
    void dropsMapToSourceRows_data()
    {
        QTest::addColumn<int>("shownRow");
        QTest::addColumn<int>("sourceRow");
        // Shown by name descending: c (row 2), b (row 1), a (row 0).
        QTest::newRow("on the first shown") << 0 << 2;
        // The last shown row is a, source row 0. Row 3 in the next case is one past the end and is
        // no row of either model, so it cannot be mapped and has to become the source's own row
        // count.
        QTest::newRow("on the last shown") << 2 << 0;
        QTest::newRow("after the last") << 3 << 3;
        QTest::newRow("on the table itself") << -1 << -1;
    }

    void dropsMapToSourceRows()
    {
        QFETCH(int, shownRow);
        QFETCH(int, sourceRow);
        // A source that only records what reaches it. It is no LoggingModel, so this also shows
        // the sort model working on top of another kind of model.
        struct Dropping : QStandardItemModel
        {
            // Starts at a value that no case expects, -1 included, so a drop that never arrives
            // cannot pass for one on the table itself.
            int droppedRow = -2;
            QModelIndexList dragged;
            QStringList mimeTypes() const override { return {QStringLiteral("application/x-test")}; }
            QMimeData *mimeData(const QModelIndexList &indexes) const override
            {
                // mimeData is const in the base class. The object itself is not const, which makes
                // writing through the cast well defined.
                const_cast<Dropping *>(this)->dragged = indexes;
                return new QMimeData;
            }
            bool dropMimeData(const QMimeData *, Qt::DropAction, int row, int, const QModelIndex &) override
            {
                droppedRow = row;
                return true;
            }
            Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
        } source;
        for (const char *name : {"a", "b", "c"})
            source.appendRow(new QStandardItem(QString::fromLatin1(name)));
        LoggingSortModel sorted;
        sorted.setSourceModel(&source);
        sorted.sort(0, Qt::DescendingOrder);
        // Column 0 shows the row numbers: the names are read through the source.
        QCOMPARE(sorted.mapToSource(sorted.index(0, 0)).data().toString(), QString("c"));

        // mimeData returns a new object that the caller has to delete. The source must have been
        // asked about its own index for c, row 2, and not about the shown row 0.
        const std::unique_ptr<QMimeData> data(sorted.mimeData({sorted.index(0, 0)}));
        QVERIFY(data);
        QCOMPARE(source.dragged, QModelIndexList {source.index(2, 0)});
        QCOMPARE(sorted.mimeTypes(), source.mimeTypes());
        QCOMPARE(sorted.supportedDropActions(), Qt::DropActions(Qt::MoveAction));
        // A drop on the table itself has neither row nor column, so the column is -1 along with
        // the row.
        QVERIFY(sorted.dropMimeData(data.get(), Qt::MoveAction, shownRow, shownRow < 0 ? -1 : 0, QModelIndex()));
        QCOMPARE(source.droppedRow, sourceRow);
    }

    // The keys written when column sorting is switched off keep the order last shown. A re-sort or an
    // edit writes none: a change of one row walks no others.
    void sortKeysKeepShownOrder()
    {
        Fixture fixture;
        fixture.watch();
        for (const char *name : {"delta", "alpha", "charlie"})
            setValue(fixture.provider->store("23:55:00:00", "23:56:00:00"), Logging::ColumnName, name);
        fixture.load();
        // QSignalSpy stores the arguments as variants, so the types that layoutChanged carries
        // have to be registered before the spy is made.
        qRegisterMetaType<QList<QPersistentModelIndex>>();
        qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
        QSignalSpy layout(&fixture.sorted, &QAbstractItemModel::layoutChanged);
        fixture.sorted.sort(Logging::ColumnName, Qt::AscendingOrder);
        QVERIFY(layout.count() > 0);
        QCOMPARE(fixture.shown(Logging::ColumnName), (QStringList {"alpha", "charlie", "delta"}));
        // Writes each row's place on screen into its sort key: alpha 0, charlie 1, delta 2.
        fixture.sorted.resetSortIndices();
        QCOMPARE(fixture.shown(Logging::ColumnName, Logging::SortRole), (QStringList {"0", "1", "2"}));

        // An edit re-sorts (dynamic) and leaves the keys alone.
        QVERIFY(fixture.sorted.setData(fixture.sorted.index(0, Logging::ColumnName), "zulu", Qt::EditRole));
        // The entry shown first, alpha, becomes zulu and goes to the end, taking its key 0 along.
        // That is why the keys then read 1, 2, 0 from top to bottom until they are written again.
        QCOMPARE(fixture.shown(Logging::ColumnName), (QStringList {"charlie", "delta", "zulu"}));
        QCOMPARE(fixture.shown(Logging::ColumnName, Logging::SortRole), (QStringList {"1", "2", "0"}));
        fixture.sorted.resetSortIndices();
        QCOMPARE(fixture.shown(Logging::ColumnName, Logging::SortRole), (QStringList {"0", "1", "2"}));

        // Sorting switched off: by the keys, in the database-id column.
        fixture.sorted.setSortRole(Logging::SortRole);
        // With the sort role set, the column's keys decide and not its ids. They are now 0, 1, 2
        // for charlie, delta, zulu, so the table does not change when column sorting ends.
        fixture.sorted.sort(Logging::ColumnDatabaseID, Qt::AscendingOrder);
        QCOMPARE(fixture.shown(Logging::ColumnName), (QStringList {"charlie", "delta", "zulu"}));
        // Re-sorting by the keys writes none.
        fixture.sorted.sort(Logging::ColumnDatabaseID, Qt::DescendingOrder);
        // The keys travel with their rows and read 2, 1, 0. Had the sort written them anew, they
        // would read 0, 1, 2 and the saved order would be lost.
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
        fixture.provider->store("00:05:00:00", "00:06:00:00");
        fixture.provider->store("23:51:00:00", "23:52:00:00");
        fixture.load();
        fixture.sorted.sort(Logging::ColumnIn, Qt::DescendingOrder);
        QCOMPARE(fixture.shownRows(), rows({0, 1}));

        // An addition lands in its sorted place.
        const int added = fixture.model.addEntry(
            LogListEntry(QList<int> {7}, QImage(), "late", tc("00:08:00:00"), tc("00:15:00:00"), "goal", 3), -1);
        QVERIFY(added > 0);
        // At 00:08 it lies 18 minutes into the period, ahead of e0 with 15, so newest first puts
        // it on top.
        QCOMPARE(fixture.shown(Logging::ColumnName), (QStringList {"late", "e0", "e1"}));
        QCOMPARE(fixture.shown(Logging::ColumnNumber), (QStringList {"003", "002", "001"}));

        // An edit moves it.
        const QModelIndex in = fixture.sorted.mapFromSource(fixture.model.indexForEntry(added, Logging::ColumnIn));
        // Edited through the sort model, as a view would do it. At 23:53 the entry lies 3 minutes
        // in, between e0 with 15 and e1 with 1.
        QVERIFY(fixture.sorted.setData(in, QVariant::fromValue(tc("23:53:00:00")), Qt::EditRole));
        QCOMPARE(fixture.shown(Logging::ColumnName), (QStringList {"e0", "late", "e1"}));

        // Filtered: an addition that does not match stays hidden, an edit that stops matching hides its row.
        fixture.sorted.filter = {{Logging::ColumnComment, "goal"}};
        fixture.sorted.invalidate();
        // The stored entries have the comment "c", so only the added one contains "goal".
        QCOMPARE(fixture.shown(Logging::ColumnName), QStringList {"late"});
        fixture.model.addEntry(
            LogListEntry(QList<int> {7}, QImage(), "quiet", tc("23:54:00:00"), tc("23:55:00:00"), "none", 1), -1);
        QCOMPARE(fixture.sorted.rowCount(), 1);
        QVERIFY(
            fixture.model.setData(fixture.model.indexForEntry(added, Logging::ColumnComment), "miss", Qt::EditRole));
        QCOMPARE(fixture.sorted.rowCount(), 0);
        fixture.sorted.filter.clear();
        fixture.sorted.invalidate();
        // All four return in their sorted places, including the entry added while hidden: 15, 4, 3
        // and 1 minutes into the period.
        QCOMPARE(fixture.shown(Logging::ColumnName), (QStringList {"e0", "quiet", "late", "e1"}));

        // A removal.
        QVERIFY(fixture.model.removeEntry(fixture.model.entry(fixture.model.index(0, 0))->id()));
        QCOMPARE(fixture.shown(Logging::ColumnName), (QStringList {"quiet", "late", "e1"}));

        // A new load replaces the rows and keeps the sorting.
        fixture.provider->stored.clear();
        // Names and ids count from the size of the list, so after the clearing they begin again at
        // e0 and 100.
        fixture.provider->store("10:07:00:00", "10:08:00:00");
        fixture.provider->store("10:03:00:00", "10:04:00:00");
        fixture.load("10:00:00:00", "10:10:00:00");
        // No sort call came since the load: the descending order still applies and puts 10:07
        // before 10:03.
        QCOMPARE(fixture.shownRows(), rows({0, 1}));
        fixture.sorted.sort(Logging::ColumnIn, Qt::AscendingOrder);
        QCOMPARE(fixture.shownRows(), rows({1, 0}));
        QCOMPARE(fixture.shown(Logging::ColumnNumber), (QStringList {"001", "002"}));

        // Nothing shown.
        fixture.model.setSequences({});
        // The sequences and the period are cleared separately, as they are set separately.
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
        // Two rows each for first and last. The new 23:53 entry comes in at shown row 1, so rows 2
        // and 3 get new numbers. Then 23:55 leaves from row 2, and the 00:05 entry that moves up
        // there goes from 004 to 003.
        QTest::newRow("ascending") << int(Qt::AscendingOrder) << QStringList {"001", "002", "003", "004"}
                                   << rows({2, 3}) << rows({2, 2});
        // Here the rows above the change are renumbered. The new entry comes in at row 2, so rows
        // 0 and 1 go from 003 and 002 to 004 and 003; when row 1 leaves, only row 0 changes.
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
        fixture.provider->store("23:51:00:00", "23:52:00:00");
        fixture.provider->store("23:55:00:00", "23:56:00:00");
        fixture.provider->store("00:05:00:00", "00:06:00:00");
        fixture.load();
        fixture.sorted.sort(Logging::ColumnIn, Qt::SortOrder(order));
        QSignalSpy changed(&fixture.sorted, &QAbstractItemModel::dataChanged);
        // Keeps only signals that cover the number column alone and flattens them to pairs of
        // first and last row, so one range gives two numbers. A dataChanged over more columns is
        // passed over. Reading empties the spy for the next step.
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
        // Exact here: one announcement, no row too many and none split off.
        QCOMPARE(announced(), afterInsert);

        // e1 (23:55) leaves: shown row 2 ascending, 1 descending.
        QVERIFY(fixture.model.removeEntry(fixture.model.entry(fixture.model.index(1, 0))->id()));
        // One row fewer means that the highest number goes, 004 in both orders. It stands last
        // when ascending and first when descending.
        if (order == Qt::AscendingOrder)
            numbers.removeLast();
        else
            numbers.removeFirst();
        QCOMPARE(fixture.shown(Logging::ColumnNumber), numbers);
        // The log-entry model announces its own renumbered rows too: every renumbered row is covered.
        const QList<int> ranges = announced();
        // Asks only that each renumbered row lies in one of the ranges; further ranges are
        // allowed, as the source model's own signals come through too.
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

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included below it;
// without that the slots are not known and nothing links.
QTEST_MAIN(TestLoggingSortModel)
#include "tst_loggingsortmodel.moc"
