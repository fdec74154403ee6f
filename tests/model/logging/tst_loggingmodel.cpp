/*
 * Exercises the logging table model through its public calls and, where needed, its private part:
 * entries are added, cells are read and written by role, and the signals sent are counted. Tests
 * that need a sequence build a Fixture, whose sequences and custom columns are in place before
 * watch() attaches Qt's model tester, which then checks the signals and structure during the rest
 * of the test. The local id returned by addEntry is the handle for later lookups and removals,
 * while rows follow the order of adding. Table-driven tests take their rows from the slot of the
 * same name ending in _data.
 */
#include "LogFixtures.h"
#include "MarkupNames.h"

#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingModelPrivate.h"

#include "model/markers/MarkerDefaults.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Logging::LoggingModel;
using Logging::LogListEntry;
using Media::Timecode;
using Qorm::Sequence;
using Qorm::SequencePtr;
using namespace LogFixtures;

namespace {

// Builds an entry on capture 7 without a thumbnail. An empty in or out string stands for a missing
// point. The default comment is a null string, which differs from an empty one: addEntry fills in
// the default text only for null. The capture list is provisional, since addEntry puts the
// sequence's captures in its place.
LogListEntry given(const QString &in, const QString &out, const QString &comment = QString(), int rating = 2)
{
    return LogListEntry(QList<int> {7}, QImage(), QStringLiteral("Entry"), tc(in), tc(out), comment, rating);
}

// The name is the key in upper case, so "flag" gets the name "FLAG". Lookups through customColumn
// and customData go by the key.
CustomModelField customField(const QString &key, QVariant::Type type)
{
    CustomModelField field;
    field.name = key.toUpper();
    field.key = key;
    field.type = type;
    return field;
}

// Holds a model ready for logging. Call watch() only after the set-up that should go unobserved is
// done.
struct Fixture
{
    // By default one sequence covers 10:00:00:00 to 10:10:00:00, so test times are picked inside
    // or outside those ten minutes. The order of the custom columns matters: "flag" lands on
    // ColumnFirstCustom and "tags" on the column after it, and tests address them by that offset.
    explicit Fixture(const QList<SequencePtr> &sequences = {loggingSequence("10:00:00:00", "10:10:00:00")})
    {
        model.setSequences(sequences);
        // Columns change only inside a reset: set before the tester watches.
        model.impl()->customColumns = {customField("flag", QVariant::Bool), customField("tags", QVariant::StringList)};
    }

    LoggingModel model;
    // Declared after the model so that it is destroyed first: the tester keeps a pointer to the
    // model it watches. Empty until watch() is called.
    std::unique_ptr<QAbstractItemModelTester> tester;

    // In QtTest mode a broken model rule, such as a wrong row count around an insert, is reported
    // as a failure of the running test.
    void watch()
    {
        tester.reset(new QAbstractItemModelTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest));
    }
};

} // namespace

// Private slots are what QtTest runs as tests; each one builds its own model, so no state passes
// from one to the next.
class TestLoggingModel : public QObject
{
    Q_OBJECT

private slots:
    // Uses a bare model rather than the Fixture, so the 12 columns are the built-in ones without
    // any custom column.
    void emptyModel()
    {
        LoggingModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 12);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // With no rows there is no valid cell range to report, so the refresh must stay silent.
        model.refreshThumbnails();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(model.headerData(Logging::ColumnNumber, Qt::Horizontal, Qt::DisplayRole).toString(), QString("No."));
        QVERIFY(!model.headerData(Logging::ColumnDatabaseID, Qt::Horizontal, Qt::DisplayRole).isValid());
        // An invalid index is still answered for the alignment role, so the model must not look up
        // an entry before handling it.
        QCOMPARE(model.data(QModelIndex(), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        // No sequence: nothing to log on.
        QCOMPARE(model.addEntry(given("10:00:00:00", "10:01:00:00"), -1), -1);
    }

    // The database ID is padded with zeros to four digits: 7 becomes "0007", while 12345 is
    // already longer and stays whole. An entry without an ID shows a dash.
    void numberAndDatabaseID_data()
    {
        QTest::addColumn<int>("databaseID");
        QTest::addColumn<QString>("shown");
        QTest::newRow("not stored") << -1 << "-";
        QTest::newRow("short") << 7 << "0007";
        QTest::newRow("long") << 12345 << "12345";
    }

    void numberAndDatabaseID()
    {
        QFETCH(int, databaseID);
        QFETCH(QString, shown);
        Fixture fixture;
        fixture.watch();
        LoggingModel &model = fixture.model;
        const int id = model.addEntry(given("10:00:00:00", "10:01:00:00"), -1);
        QVERIFY(id > 0);
        // For -1 the setter is skipped, so that row checks the state addEntry leaves behind: a
        // fresh entry has no database ID yet.
        if (databaseID != -1)
            model.entry(id)->setDatabaseID(databaseID);
        QCOMPARE(model.data(model.index(0, Logging::ColumnNumber), Qt::DisplayRole).toString(), QString("001"));
        QCOMPARE(model.data(model.index(0, Logging::ColumnDatabaseID), Qt::DisplayRole).toString(), shown);
        // The user role gives the same padded text as the display role, not the bare number.
        QCOMPARE(model.data(model.index(0, Logging::ColumnDatabaseID), Qt::UserRole).toString(), shown);
        // The local id is separate from the database ID and can be read from the first column.
        QCOMPARE(model.data(model.index(0, 0), Logging::LocalIDRole).toInt(), id);
    }

    // An entry may be logged while its out point is still missing. Until the point is set, the row
    // number is drawn in orange and the row can't be dragged.
    void missingOutPoint()
    {
        Fixture fixture;
        fixture.watch();
        LoggingModel &model = fixture.model;
        model.addEntry(given("10:00:00:00", QString()), -1);
        QCOMPARE(model.data(model.index(0, Logging::ColumnNumber), Qt::ForegroundRole).value<QColor>(),
            QColor(255, 128, 20));
        QVERIFY(!(model.flags(model.index(0, Logging::ColumnName)) & Qt::ItemIsDragEnabled));
        // The editor of a missing point starts at zero in the sequence's rate.
        QCOMPARE(model.data(model.index(0, Logging::ColumnOut), Qt::EditRole).value<Timecode>(), tc("00:00:00:00"));
        // The point is set on the entry itself, not through setData, and the drag flag follows at
        // once: flags() depends on the entry's present state.
        model.entry(model.data(model.index(0, 0), Logging::LocalIDRole).toInt())->setOut(tc("10:02:00:00"));
        QVERIFY(model.flags(model.index(0, Logging::ColumnName)) & Qt::ItemIsDragEnabled);
    }

    // The highlight shows in the first columns: their row is repainted, nothing for -1 or an
    // unknown id.
    void updateDataForEntry()
    {
        Fixture fixture;
        fixture.watch();
        LoggingModel &model = fixture.model;
        model.addEntry(given("10:00:00:00", "10:01:00:00"), -1);
        const int second = model.addEntry(given("10:02:00:00", "10:03:00:00"), -1);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.updateDataForEntry(-1);
        // Ids are handed out by the model; adding 100 to the last one gives an id that no entry
        // here has.
        model.updateDataForEntry(second + 100);
        QCOMPARE(changed.count(), 0);
        model.updateDataForEntry(second);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), model.index(1, Logging::ColumnNumber));
        QCOMPARE(changed.first().at(1).toModelIndex(), model.index(1, Logging::ColumnColor));
        // An empty role list in dataChanged means that all roles may have changed, so a view
        // repaints the cells fully.
        QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int>());
    }

    // Ratings 1 to 5 run from red to green. Rating 0 has the same colour as 3, so the colour alone
    // can't tell the two apart; RatingRole still returns 0.
    void ratingColor_data()
    {
        QTest::addColumn<int>("rating");
        QTest::addColumn<QColor>("color");
        QTest::newRow("0") << 0 << QColor(255, 170, 0);
        QTest::newRow("1") << 1 << QColor(255, 0, 0);
        QTest::newRow("2") << 2 << QColor(255, 105, 0);
        QTest::newRow("3") << 3 << QColor(255, 170, 0);
        QTest::newRow("4") << 4 << QColor(226, 255, 0);
        QTest::newRow("5") << 5 << QColor(78, 255, 0);
    }

    void ratingColor()
    {
        QFETCH(int, rating);
        QFETCH(QColor, color);
        Fixture fixture;
        fixture.watch();
        // Made with the rating: an edit never stores 0 (the record keeps ratings within 1..5).
        fixture.model.addEntry(given("10:00:00:00", "10:01:00:00", QString(), rating), -1);
        QCOMPARE(fixture.model.data(fixture.model.index(0, 0), Logging::RatingColorRole).value<QColor>(), color);
        QCOMPARE(fixture.model.data(fixture.model.index(0, 0), Logging::RatingRole).toInt(), rating);
    }

    // Here start and end bound the capture, in and out are the entry's points before the edit, and
    // value is written to column. An empty end means the capture is still recording. The refused
    // rows up to the midnight cases break one rule each: 09:00 as in point is before the out point
    // and fails only for lying outside the period.
    void setPoint_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("withSequence");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("fit");

        const int in = Logging::ColumnIn;
        const int out = Logging::ColumnOut;
        const int mark = Logging::ColumnMark;
        using Fit = Logging::LoggingModel::PointFit;
        const QString s = QStringLiteral("10:00:00:00");
        const QString e = QStringLiteral("10:10:00:00");
        QTest::newRow("in inside") << s << e << true << "10:01:00:00"
                                   << "10:02:00:00" << in << "10:01:30:00" << true << int(Fit::Fits);
        // The in point must lie strictly before the out point, so an entry of zero length is
        // refused.
        QTest::newRow("in equal to out") << s << e << true << "10:01:00:00"
                                         << "10:02:00:00" << in << "10:02:00:00" << false << int(Fit::NotBeforeOut);
        QTest::newRow("in after out") << s << e << true << "10:01:00:00"
                                      << "10:02:00:00" << in << "10:03:00:00" << false << int(Fit::NotBeforeOut);
        QTest::newRow("in outside period") << s << e << true << "10:01:00:00"
                                           << "10:02:00:00" << in << "09:00:00:00" << false << int(Fit::OutsideCapture);
        QTest::newRow("in without out") << s << e << true << "10:01:00:00"
                                        << "" << in << "10:09:00:00" << true << int(Fit::Fits);
        QTest::newRow("out before in") << s << e << true << "10:01:00:00"
                                       << "10:02:00:00" << out << "10:00:30:00" << false << int(Fit::NotAfterIn);
        QTest::newRow("out outside period")
            << s << e << true << "10:01:00:00"
            << "10:02:00:00" << out << "10:11:00:00" << false << int(Fit::OutsideCapture);
        // The end of the period is inclusive for the out point: 10:10:00:00 is accepted,
        // 10:11:00:00 is not.
        QTest::newRow("out at period end") << s << e << true << "10:01:00:00"
                                           << "10:02:00:00" << out << "10:10:00:00" << true << int(Fit::Fits);
        QTest::newRow("mark outside period")
            << s << e << true << "10:01:00:00"
            << "10:02:00:00" << mark << "11:00:00:00" << false << int(Fit::OutsideCapture);
        // A mark is held to the capture's period but not to the entry's points: 10:05 lies after
        // the out point 10:02 and is still accepted.
        QTest::newRow("mark not ordered") << s << e << true << "10:01:00:00"
                                          << "10:02:00:00" << mark << "10:05:00:00" << true << int(Fit::Fits);
        // Without a sequence for the entry's capture there are no bounds to check, so 03:00
        // passes.
        QTest::newRow("no sequence in") << s << e << false << "10:01:00:00"
                                        << "" << in << "03:00:00:00" << true << int(Fit::Fits);
        QTest::newRow("no sequence mark") << s << e << false << "10:01:00:00"
                                          << "10:02:00:00" << mark << "03:00:00:00" << true << int(Fit::Fits);
        // Recording since 23:00: after midnight comes after 23:30.
        QTest::newRow("recording, out after midnight") << "23:00:00:00"
                                                       << "" << true << "23:30:00:00"
                                                       << "" << out << "00:30:00:00" << true << int(Fit::Fits);
        QTest::newRow("recording, in after midnight") << "23:00:00:00"
                                                      << "" << true << "23:30:00:00"
                                                      << "01:00:00:00" << in << "00:30:00:00" << true << int(Fit::Fits);
        // Counted from the 23:00 start, the out point 00:20 lies 1:20 in and the new in point
        // 00:30 lies 1:30 in, so the order is broken.
        QTest::newRow("recording, in after out")
            << "23:00:00:00"
            << "" << true << "23:30:00:00"
            << "00:20:00:00" << in << "00:30:00:00" << false << int(Fit::NotBeforeOut);
        // Comparing clock times would let this through, as 23:30 is greater than 00:30. Counted
        // from 23:00, the out point is at 0:30 and the in point at 1:30, so it must be refused.
        QTest::newRow("recording, out before in") << "23:00:00:00"
                                                  << "" << true << "00:30:00:00"
                                                  << "" << out << "23:30:00:00" << false << int(Fit::NotAfterIn);
    }

    // Runs the check and the change on the same cell and value, then compares the stored point,
    // the number of signals and the repainted range with the row's expectation.
    void setPoint()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, withSequence);
        QFETCH(QString, in);
        QFETCH(QString, out);
        QFETCH(int, column);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        QFETCH(int, fit);

        // Without a sequence of capture 7 there is no period; the entry still needs a sequence to be made on.
        Fixture fixture({loggingSequence(start, end, withSequence ? 7 : 8)});
        LoggingModel &model = fixture.model;
        const int id = model.addEntry(given(in, out), -1);
        // addEntry has put the entry on the sequence's capture, here 8. Moving it to 7 leaves it
        // on a capture that none of the model's sequences covers.
        if (!withSequence)
            model.entry(id)->setCaptureID(7);
        fixture.watch();
        // A copy, not a pointer: entry() gives access to the live record, which setData changes,
        // and the old points are needed for the comparison below.
        LogListEntry before = *model.entry(id);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QModelIndex cell = model.index(0, column);
        // The check a typed time gets before anything changes agrees with the change itself.
        QCOMPARE(int(model.pointFit(cell, tc(value))), fit);
        QCOMPARE(model.setData(cell, QVariant::fromValue(tc(value)), Qt::EditRole), accepted);
        // A refused value sends no signal; an accepted one sends a single dataChanged.
        QCOMPARE(changed.count(), accepted ? 1 : 0);
        const LogListEntry *after = model.entry(id);
        const Timecode point = column == Logging::ColumnIn ? after->in()
            : column == Logging::ColumnOut                 ? after->out()
                                                           : after->mark();
        const Timecode old = column == Logging::ColumnIn ? before.in()
            : column == Logging::ColumnOut               ? before.out()
                                                         : before.mark();
        QCOMPARE(point, accepted ? tc(value) : old);
        // A new in or out point also affects the thumbnail, so the range begins at the thumb
        // column and ends at the edited cell. The range for a mark is not checked here.
        if (accepted && column != Logging::ColumnMark) {
            QCOMPARE(changed.first().at(0).toModelIndex(), model.index(0, Logging::ColumnThumb));
            QCOMPARE(changed.first().at(1).toModelIndex(), cell);
        }
    }

    // After the write, edited is what the edit role returns and shown is what the display role
    // returns. For refused rows these are the values from before the write, such as the name
    // "Entry" set by given().
    void setFields_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("edited");
        QTest::addColumn<QVariant>("shown");

        QTest::newRow("name") << int(Logging::ColumnName) << int(Qt::EditRole) << QVariant("Take") << true
                              << QVariant("Take") << QVariant("Take");
        // The check state role is taken as a write for ordinary columns too, not just for boolean
        // ones.
        QTest::newRow("name by check role") << int(Logging::ColumnName) << int(Qt::CheckStateRole) << QVariant("Take")
                                            << true << QVariant("Take") << QVariant("Take");
        QTest::newRow("display role refused") << int(Logging::ColumnName) << int(Qt::DisplayRole) << QVariant("Take")
                                              << false << QVariant("Entry") << QVariant("Entry");
        // The number comes from the row's position, so it can't be written: the edit role returns
        // an invalid value while the display still reads "001".
        QTest::newRow("number refused") << int(Logging::ColumnNumber) << int(Qt::EditRole) << QVariant("9") << false
                                        << QVariant() << QVariant("001");
        // Out of range is not a refusal: setData returns true and 9 is stored as 5.
        QTest::newRow("rating kept in range by the record")
            << int(Logging::ColumnRating) << int(Qt::EditRole) << QVariant(9) << true << QVariant(5) << QVariant(5);
        QTest::newRow("comment") << int(Logging::ColumnComment) << int(Qt::EditRole) << QVariant("Nice") << true
                                 << QVariant("Nice") << QVariant("Nice");
        // A boolean field has no value under the edit and display roles, as the check box alone
        // shows it; hence the two invalid values.
        QTest::newRow("boolean from text") << int(Logging::ColumnFirstCustom) << int(Qt::EditRole) << QVariant("true")
                                           << true << QVariant() << QVariant();
        QTest::newRow("boolean from check") << int(Logging::ColumnFirstCustom) << int(Qt::CheckStateRole)
                                            << QVariant(int(Qt::Checked)) << true << QVariant() << QVariant();
        const QStringList list {"a", "b"};
        // The edit role returns the list itself for an editor, the display role joins it with
        // commas: "a" and "b" read "a,b".
        QTest::newRow("list") << int(Logging::ColumnFirstCustom + 1) << int(Qt::EditRole) << QVariant(list) << true
                              << QVariant(list) << QVariant("a,b");
    }

    void setFields()
    {
        QFETCH(int, column);
        QFETCH(int, role);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(QVariant, edited);
        QFETCH(QVariant, shown);

        Fixture fixture;
        LoggingModel &model = fixture.model;
        model.addEntry(given("10:00:00:00", "10:01:00:00"), -1);
        fixture.watch();
        const QModelIndex cell = model.index(0, column);
        // Has to be announced before setData. QtTest also fails the test if the expected warning
        // doesn't come, so it is set up only for the number column.
        if (column == Logging::ColumnNumber)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Can't update this field"));
        QCOMPARE(model.setData(cell, value, role), accepted);
        QCOMPARE(model.data(cell, Qt::EditRole), edited);
        QCOMPARE(model.data(cell, Qt::DisplayRole), shown);
        // Both boolean rows, the text "true" and the check state, must end in the same stored
        // value under the key "flag".
        if (column == Logging::ColumnFirstCustom) {
            QCOMPARE(model.data(cell, Qt::CheckStateRole).toInt(), int(Qt::Checked));
            QCOMPARE(model.entry(cell)->customData().value("flag"), QVariant(true));
            QVERIFY(model.flags(cell) & Qt::ItemIsUserCheckable);
        }
    }

    // A colour given as text is converted to a QColor. The repainted range reaches to the rating
    // column, beyond the cell that was written.
    void colorRange()
    {
        Fixture fixture;
        fixture.watch();
        LoggingModel &model = fixture.model;
        model.addEntry(given("10:00:00:00", "10:01:00:00"), -1);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.setData(model.index(0, Logging::ColumnColor), QStringLiteral("#00ff00"), Qt::EditRole));
        QCOMPARE(model.entry(model.index(0, 0))->color(), QColor(0, 255, 0));
        QCOMPARE(changed.first().at(1).toModelIndex(), model.index(0, Logging::ColumnRating));
    }

    // The entry is added before the switch, because a read-only model refuses addEntry with -1,
    // the same answer as without a sequence.
    void readOnly()
    {
        Fixture fixture;
        LoggingModel &model = fixture.model;
        const int id = model.addEntry(given("10:00:00:00", "10:01:00:00"), -1);
        fixture.watch();
        model.setReadOnly(true);
        // The editable flag of the rating cell is no permission to write: it stays set in
        // read-only mode, and setData is what refuses the value.
        QVERIFY(model.flags(model.index(0, Logging::ColumnRating)) & Qt::ItemIsEditable);
        QVERIFY(!(model.flags(model.index(0, Logging::ColumnName)) & Qt::ItemIsEditable));
        // Flags of the invalid index cover drops on the empty area of the view, which would add
        // entries.
        QVERIFY(!(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled));
        QVERIFY(!model.setData(model.index(0, Logging::ColumnRating), 4, Qt::EditRole));
        QCOMPARE(model.addEntry(given("10:02:00:00", "10:03:00:00"), -1), -1);
        QVERIFY(!model.removeEntry(id));
        QCOMPARE(model.rowCount(), 1);
        model.setReadOnly(false);
        QVERIFY(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled);
    }

    // Only log entries are ever sent: the markers of a stored sequence are shown, never edited.
    void storedSequenceIsReadOnly()
    {
        Fixture fixture({SequencePtr(new Sequence(Sequence::SEQUENCE_DATABASE, 77))});
        fixture.watch();
        LoggingModel &model = fixture.model;
        // setReadOnly is not called in this test: the kind of sequence alone makes the model
        // refuse.
        QCOMPARE(model.addEntry(given("10:00:00:00", "10:01:00:00"), -1), -1);
        QVERIFY(!(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled));
        // Writability follows the current sequences, so the same model accepts entries again once
        // it gets a logging sequence.
        model.setSequences({loggingSequence("10:00:00:00", "10:10:00:00")});
        const int id = model.addEntry(given("10:00:00:00", "10:01:00:00"), -1);
        QVERIFY(id > 0);
        QVERIFY(model.flags(model.index(0, Logging::ColumnName)) & Qt::ItemIsEditable);
        QVERIFY(model.setData(model.index(0, Logging::ColumnName), QStringLiteral("Kept"), Qt::EditRole));
        // The rows of a stored sequence (here none are loaded without a provider) can neither be edited nor
        // removed.
        model.setSequences({SequencePtr(new Sequence(Sequence::SEQUENCE_DATABASE, 77))});
        QCOMPARE(model.rowCount(), 0);
        // The id was valid under the logging sequence; after the switch it must not remove
        // anything.
        QVERIFY(!model.removeEntry(id));
    }

    // Covers what addEntry fills in, keeps and drops, then the lookups from ids, points and keys
    // to cells.
    void addEntryDefaults()
    {
        Fixture fixture;
        fixture.watch();
        LoggingModel &model = fixture.model;
        LogListEntry noComment = given("10:00:00:00", "10:01:00:00");
        // An invalid colour counts as not set and gets the default marker colour.
        noComment.setColor(QColor());
        // A thumbnail that comes with the entry is dropped by addEntry, so the stored one is null.
        noComment.setThumbnail(QImage(4, 4, QImage::Format_RGB32));
        const int first = model.addEntry(noComment, -1);
        QCOMPARE(model.entry(first)->comments(), Markers::defaultMarkerText());
        QCOMPARE(model.entry(first)->color(), Markers::defaultMarkerColor());
        QVERIFY(model.entry(first)->thumbnail().isNull());
        // With -1 the model picks the id; another value, here 4242, is taken as it is. The comment
        // is empty but not null, so it stays empty instead of getting the default text.
        const int second = model.addEntry(given("10:00:00:00", "10:01:00:00", QStringLiteral("")), 4242);
        QCOMPARE(second, 4242);
        QVERIFY(model.entry(second)->comments().isEmpty());
        // Checked separately because QString treats null and empty as equal in comparisons.
        QVERIFY(!model.entry(second)->comments().isNull());
        QCOMPARE(model.indexForEntry(4242, Logging::ColumnName), model.index(1, Logging::ColumnName));
        // Both entries have the same in and out points; the lookup returns the first row, at the
        // thumb column.
        QCOMPARE(model.indexForEntry(tc("10:00:00:00"), tc("10:01:00:00")), model.index(0, Logging::ColumnThumb));
        QVERIFY(!model.indexForEntry(99999, 0).isValid());
        QCOMPARE(model.customColumn("tags"), Logging::ColumnFirstCustom + 1);
        QCOMPARE(model.customColumn("none"), -1);
        // A built-in column yields a field with an empty key, which is how callers can tell it
        // from a custom one.
        QCOMPARE(model.customData(model.index(0, Logging::ColumnName)).key, QString());
        QCOMPARE(model.customData(model.index(0, Logging::ColumnFirstCustom)).key, QString("flag"));
    }

    // A ganged entry is stored once per capture: removing it must delete every stored record.
    void removeGangedEntryQueuesEveryRecord()
    {
        Fixture fixture({SequencePtr(new Sequence(QList<int> {4, 5, 6}, Sequence::SEQUENCE_LOGGING))});
        fixture.watch();
        LoggingModel &model = fixture.model;
        const int id = model.addEntry(given("10:00:00:00", "10:01:00:00"), -1);
        LogListEntry *logged = model.entry(id);
        // The captures 4, 5 and 6 come from the sequence; the 7 set by given() is gone.
        QCOMPARE(logged->captureIDs(), QList<int>({4, 5, 6}));
        // The form with two arguments stores a database ID per capture: capture 4 has record 40,
        // and so on.
        logged->setDatabaseID(4, 40);
        logged->setDatabaseID(5, 50);
        logged->setDatabaseID(6, 60);
        QVERIFY(model.removeEntry(id));
        QCOMPARE(model.rowCount(), 0);
        // One row disappears, but three records are queued for deletion, in the order of the
        // captures.
        QCOMPARE(model.impl()->pendingDeletions, QList<int>({40, 50, 60}));
        // The second removal finds no entry: it must warn and return false.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("can't remove entry - no entry with id"));
        QVERIFY(!model.removeEntry(id));
    }

    // The thumb's tooltip names the entry's clip; names come from other users, the server and
    // cards, and the view shows them as written.
    void thumbToolTipShowsTheClipName_data() { MarkupNames::addRows(); }

    void thumbToolTipShowsTheClipName()
    {
        QFETCH(QString, name);
        Fixture fixture({captureOfClip(name)});
        LoggingModel &model = fixture.model;
        // These points lie within the clip, so the tooltip can name it.
        model.addEntry(given("10:01:00:00", "10:02:00:00"), -1);
        const QString tip = model.data(model.index(0, Logging::ColumnThumb), Qt::ToolTipRole).toString();
        VERIFY_SHOWN_AS_WRITTEN(tip, name);
        // Outside the clip: no tooltip.
        model.addEntry(given("10:20:00:00", "10:21:00:00"), -1);
        QVERIFY(!model.data(model.index(1, Logging::ColumnThumb), Qt::ToolTipRole).isValid());
    }

    // Comment text is escaped before it goes into the rich-text tooltip. Unescaped, the image
    // element in this comment would be interpreted instead of being shown as typed.
    void commentToolTipIsEscaped()
    {
        Fixture fixture;
        fixture.watch();
        LoggingModel &model = fixture.model;
        model.addEntry(given("10:00:00:00", "10:01:00:00", QStringLiteral("<img src=x> & <b>")), -1);
        QCOMPARE(model.data(model.index(0, Logging::ColumnComment), Qt::ToolTipRole).toString(),
            QStringLiteral("<qt>&lt;img src=x&gt; &amp; &lt;b&gt;</qt>"));
        // Clearing the comment must remove the tooltip altogether; an empty rich-text wrapper
        // would not count as no tooltip.
        model.setData(model.index(0, Logging::ColumnComment), QString(), Qt::EditRole);
        QVERIFY(!model.data(model.index(0, Logging::ColumnComment), Qt::ToolTipRole).isValid());
    }
};

// Supplies main() and runs the slots of the class. The moc output is included below because a
// class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestLoggingModel)
#include "tst_loggingmodel.moc"
