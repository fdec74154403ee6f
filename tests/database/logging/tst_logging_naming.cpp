// Automatic names given to the unnamed log entries of a capture, in both schemes, and the order
// they are named in.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/logging/CaptureLookups.h"
#include "database/logging/Logging.h"
#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"
#include "media/core/TimecodePeriod.h"

#include <QtTest>

#include <random>

using Database::Connection;
using DatabaseTest::DirectConnection;

namespace {

// Stores log entries in a MariaDB test server, lets the naming code name them and compares the
// names read back. Tests that need a capture use number 3: layOut() installs lookups that answer
// for its clips, tape, clip name and period, while the entries are inserted over a
// DirectConnection. The installed lookups and DEFAULT_NAMING_SCHEME are global, so cleanup() puts
// both back after each data row. The sorting order and the conversions between text and scheme are
// tested without stored entries.
const QStringList gTables = {QStringLiteral("velmorant.logging"), QStringLiteral("velmorant.chains")};

const Media::FrameRate gRate(25, 1, false);

Media::Timecode tc(int h, int m, int s, int f, const Media::FrameRate &rate = gRate)
{
    return Media::Timecode(h, m, s, f, rate);
}

QString text(const Media::Timecode &time)
{
    return time.toString(Media::Timecode::FormatWithRate);
}

// Capture 3 laid out as the test asks: its clips, tape, first clip's name and period.
void layOut(bool clips, const QString &tape, const QString &clipName, const Media::TimecodePeriod &period)
{
    SQL::LoggingLookups::Lookups lookups;
    // The lambdas outlive this call, so they hold copies of the arguments. Only capture 3 has
    // clips, and 301 comes first in its list, so clipName is the name that stands in for an empty
    // tape; no expected name contains "second".
    lookups.clipIDsInCapture = [clips](int id) { return clips && id == 3 ? QList<int> {301, 302} : QList<int>(); };
    lookups.captureTape = [tape](int) { return tape; };
    lookups.clipName = [clipName](int id) { return id == 301 ? clipName : QStringLiteral("second"); };
    lookups.capturePeriod = [period](int) { return period; };
    SQL::LoggingLookups::install(lookups);
}

// GROUP_CONCAT leaves NULL out, so IFNULL writes it as <null> and the entry keeps its place in the
// list. An empty name survives as an empty part, which split() keeps. A name with a bar in it
// would break the list.
QStringList namesById()
{
    DirectConnection direct;
    return direct
        .value(QStringLiteral("SELECT GROUP_CONCAT(IFNULL(name, '<null>') ORDER BY entry_id SEPARATOR '|') FROM "
                              "velmorant.logging WHERE chain_id = 3"))
        .toString()
        .split(QLatin1Char('|'));
}

} // namespace

Q_DECLARE_METATYPE(SQL::Logging::NamingScheme)

class TestLoggingNaming : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // Qt Test calls the slot ending in _data to fill the table for the test of the same name, then
    // runs that test once per row, with init() before and cleanup() after each run.
    void nameCapture_data();
    void nameCapture();
    void markerAutoName_data();
    void markerAutoName();
    void buildAutoName_data();
    void buildAutoName();
    void schemeFromString_data();
    void schemeFromString();
    void namingOrderIsTotal();
    void readsNameFirst();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// A failure here keeps Qt Test from running the test functions, so a missing server is reported
// once, with its reason, and not once per row.
void TestLoggingNaming::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

void TestLoggingNaming::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY2(direct.empty(gTables), qPrintable(direct.lastError()));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.chains ( chain_id ) VALUES( 3 )")));
}

// Qt Test runs this after a failed test too, so a default scheme set by schemeFromString() or
// readsNameFirst() does not reach the next row.
void TestLoggingNaming::cleanup()
{
    SQL::LoggingLookups::reset();
    SQL::Logging::DEFAULT_NAMING_SCHEME = SQL::Logging::MarkerNumber;
}

void TestLoggingNaming::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestLoggingNaming::nameCapture_data()
{
    QTest::addColumn<SQL::Logging::NamingScheme>("scheme");
    QTest::addColumn<bool>("clips");
    QTest::addColumn<QString>("tape");
    QTest::addColumn<QString>("clipName");
    // One entry per item, ids 11, 12, ... in order: its in time and its stored name ("" unnamed,
    // "<null>" NULL).
    QTest::addColumn<QStringList>("inTimes");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");

    const auto marker = SQL::Logging::MarkerNumber;
    const auto capture = SQL::Logging::CaptureName;
    const QString at10 = text(tc(10, 0, 10, 0));
    const QString at20 = text(tc(10, 0, 20, 0));
    const QString at30 = text(tc(10, 0, 30, 0));
    const QString before = text(tc(9, 0, 0, 0));
    // By its digits 10:00:15 would fall between at10 and at20. At 30 frames a second it does not
    // count as inside a period at 25, so it is expected behind both.
    const QString otherRate = text(tc(10, 0, 15, 0, Media::FrameRate(30, 1, false)));

    // Three entries and no number in use, so numbering starts at 4. By in time the ids come 12,
    // 13, 11 and take 4, 5, 6; the expected list is in id order, hence 6, 4, 5.
    QTest::newRow("marker numbers past the count, in in-time order")
        << marker << true << "T1"
        << "clip" << QStringList {at30, at10, at20} << QStringList {"", "<null>", ""}
        << QStringList {"Marker 6", "Marker 4", "Marker 5"};
    QTest::newRow("marker numbers past the highest used")
        << marker << true << "T1"
        << "clip" << QStringList {at10, at20, at30} << QStringList {"Marker 12", "", "Marker 2"}
        << QStringList {"Marker 12", "Marker 13", "Marker 2"};
    QTest::newRow("marker names with letters count as 0")
        << marker << true << "T1"
        << "clip" << QStringList {at10, at20, at30} << QStringList {"Marker abc", "Marker 3x", ""}
        << QStringList {"Marker abc", "Marker 3x", "Marker 4"};
    // This scheme starts at 0 whatever the count: id 12 at 10:00:10 takes 000 and id 11 takes 001.
    // The named entry keeps its name and uses up no number.
    QTest::newRow("capture name from the tape, counted from 000")
        << capture << true << "A001"
        << "clip" << QStringList {at20, at10, at30} << QStringList {"", "", "named"}
        << QStringList {"A001_Sub_001", "A001_Sub_000", "named"};
    QTest::newRow("empty tape: the first clip's name") << capture << true << ""
                                                       << "Clip7" << QStringList {at10, at20} << QStringList {"", ""}
                                                       << QStringList {"Clip7_Sub_000", "Clip7_Sub_001"};
    // With neither a tape nor a clip name there is no running number: three entries give 3 + 1 = 4
    // for both unnamed ones, so their names are equal.
    QTest::newRow("empty base name: the count plus one for all")
        << capture << true << ""
        << "" << QStringList {at10, at20, at30} << QStringList {"", "", "x"}
        << QStringList {"_Sub_004", "_Sub_004", "x"};
    QTest::newRow("no clips: left unnamed")
        << marker << false << "T1"
        << "clip" << QStringList {at10, at20} << QStringList {"", "<null>"} << QStringList {"", "<null>"};
    // Four entries, so numbering starts at 5. Ids 14 and 12 lie inside the period and take 5 and 6
    // by in time. Id 11 at the other rate and id 13 at 09:00 follow by id with 7 and 8, although
    // 09:00 is the earliest time.
    QTest::newRow("outside the period and at another rate: after those inside, by id")
        << marker << true << "T1"
        << "clip" << QStringList {otherRate, at20, before, at10} << QStringList {"", "", "", ""}
        << QStringList {"Marker 7", "Marker 6", "Marker 8", "Marker 5"};
    QTest::newRow("equal in times: by id")
        << capture << true << "T"
        << "clip" << QStringList {at20, at10, at20, at10} << QStringList {"", "", "", ""}
        << QStringList {"T_Sub_002", "T_Sub_000", "T_Sub_003", "T_Sub_001"};
}

void TestLoggingNaming::nameCapture()
{
    QFETCH(SQL::Logging::NamingScheme, scheme);
    QFETCH(bool, clips);
    QFETCH(QString, tape);
    QFETCH(QString, clipName);
    QFETCH(QStringList, inTimes);
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);

    layOut(clips, tape, clipName, Media::TimecodePeriod(tc(10, 0, 0, 0), tc(10, 59, 59, 24)));
    DirectConnection direct;
    for (int i = 0; i < inTimes.size(); ++i) {
        // A null QVariant of type String is bound as SQL NULL, while "" is stored as an empty
        // string. Both count as unnamed, and the rows need both kinds.
        const QVariant name = names.at(i) == QLatin1String("<null>") ? QVariant(QVariant::String) : names.at(i);
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.logging ( entry_id, chain_id, in_time, name ) "
                                           "VALUES( ?, 3, ?, ? )"),
            {11 + i, inTimes.at(i), name}));
    }
    SQL::Logging::setLogEntryNamesOnCapture(scheme, 3);
    QCOMPARE(namesById(), expected);
}

void TestLoggingNaming::markerAutoName_data()
{
    QTest::addColumn<SQL::Logging::NamingScheme>("scheme");
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("name");

    // Five entries, two named "Marker 2" and "Marker 12".
    QTest::newRow("next free number") << SQL::Logging::MarkerNumber << true << 5 << "Marker 13";
    QTest::newRow("highest number") << SQL::Logging::MarkerNumber << false << 5 << "Marker 12";
    // With 20 entries the count passes the highest number, 12, and gives 20 + 1 = 21; with 5
    // entries the 12 wins and gives 13.
    QTest::newRow("count above the highest") << SQL::Logging::MarkerNumber << true << 20 << "Marker 21";
    QTest::newRow("capture name: count plus one, padded") << SQL::Logging::CaptureName << true << 9 << "T_Sub_010";
    QTest::newRow("capture name ignores the flag") << SQL::Logging::CaptureName << false << 9 << "T_Sub_010";
}

void TestLoggingNaming::markerAutoName()
{
    QFETCH(SQL::Logging::NamingScheme, scheme);
    QFETCH(bool, next);
    QFETCH(int, entries);
    QFETCH(QString, name);

    layOut(true, QStringLiteral("T"), QStringLiteral("clip"), Media::TimecodePeriod());
    DirectConnection direct;
    for (int i = 0; i < entries; ++i) {
        // The first two entries carry the numbers 2 and 12. The empty string stands for the
        // others, stored as "other": they raise the count but not the highest number.
        const QString stored = i == 0 ? QStringLiteral("Marker 2") : i == 1 ? QStringLiteral("Marker 12") : QString();
        QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.logging ( chain_id, name ) VALUES( 3, ? )"),
            {stored.isEmpty() ? QStringLiteral("other") : stored}));
    }
    QCOMPARE(SQL::Logging::getMarkerAutoName(scheme, 3, next), name);

    // The entries are still stored, but without clips the name has to be null and the entry table
    // must not even be asked. The log is opened only now, so it holds nothing of the first call.
    layOut(false, QStringLiteral("T"), QStringLiteral("clip"), Media::TimecodePeriod());
    DatabaseTest::StatementLog log;
    QVERIFY(SQL::Logging::getMarkerAutoName(scheme, 3, next).isNull());
    QVERIFY(log.statements().filter(QStringLiteral("velmorant.logging")).isEmpty());
}

void TestLoggingNaming::buildAutoName_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "B_Sub_000";
    QTest::newRow("7") << 7 << "B_Sub_007";
    QTest::newRow("42") << 42 << "B_Sub_042";
    QTest::newRow("999") << 999 << "B_Sub_999";
    // Three digits are the least width: shorter numbers get zeros in front, longer ones keep all
    // their digits.
    QTest::newRow("1234: never cut") << 1234 << "B_Sub_1234";
}

void TestLoggingNaming::buildAutoName()
{
    QFETCH(int, number);
    QFETCH(QString, name);
    QCOMPARE(SQL::Logging::buildAutoName(QStringLiteral("B"), number), name);
    QCOMPARE(SQL::Logging::autoNameBase(), QStringLiteral("Marker "));
}

void TestLoggingNaming::schemeFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<SQL::Logging::NamingScheme>("fallback");
    QTest::addColumn<SQL::Logging::NamingScheme>("scheme");
    QTest::newRow("capturename") << "capturename" << SQL::Logging::MarkerNumber << SQL::Logging::CaptureName;
    QTest::newRow("upper case: the default")
        << "CaptureName" << SQL::Logging::MarkerNumber << SQL::Logging::MarkerNumber;
    // The default is CaptureName here, so a fallback fixed at MarkerNumber would fail this row.
    QTest::newRow("other text: the default as set")
        << "markers" << SQL::Logging::CaptureName << SQL::Logging::CaptureName;
}

void TestLoggingNaming::schemeFromString()
{
    QFETCH(QString, text);
    QFETCH(SQL::Logging::NamingScheme, fallback);
    QFETCH(SQL::Logging::NamingScheme, scheme);
    SQL::Logging::DEFAULT_NAMING_SCHEME = fallback;
    QCOMPARE(SQL::Logging::namingSchemeFromString(text), scheme);
}

// Many entries, a third of them outside the period, a third at another rate, many in times
// equal: the order is the key's (in the period by distance from its start, then the others, ids
// settling ties) and does not depend on where the entries started.
void TestLoggingNaming::namingOrderIsTotal()
{
    // The period crosses midnight, so distances count round the clock.
    const Media::TimecodePeriod period(tc(23, 0, 0, 0), tc(1, 0, 0, 0));
    QList<Qorm::LogEntryData> entries;
    for (int id = 1; id <= 300; ++id) {
        Qorm::LogEntryData entry;
        entry.setDatabaseEntryID(id);
        // Ids divisible by 3 lie inside the period, such as id 3 at 23:03 and id 6 at 00:01; their
        // 100 entries share ten times. Remainder 1 falls after noon, outside. Remainder 2 has
        // clock times just after midnight but at 30 frames a second, so it belongs outside as
        // well.
        switch (id % 3) {
        case 0:
            entry.setInTime(tc(id % 2 ? 23 : 0, id % 5, 0, 0));
            break;
        case 1:
            entry.setInTime(tc(12, id % 7, 0, 0));
            break;
        default:
            entry.setInTime(tc(0, id % 4, 0, 0, Media::FrameRate(30, 1, false)));
            break;
        }
        entries << entry;
    }
    QList<Qorm::LogEntryData> shuffled = entries;
    std::mt19937 random(7);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    SQL::Logging::sortForNaming(entries, period);
    SQL::Logging::sortForNaming(shuffled, period);
    QStringList order;
    QStringList shuffledOrder;
    for (int i = 0; i < entries.size(); ++i) {
        order << QString::number(entries.at(i).databaseEntryID());
        shuffledOrder << QString::number(shuffled.at(i).databaseEntryID());
    }
    QCOMPARE(shuffledOrder, order);

    // The entries inside come first, each no earlier than the one before it.
    int inside = 0;
    // Counts the leading ids divisible by 3; an entry from outside among them would end the count
    // below 100.
    while (inside < entries.size() && entries.at(inside).databaseEntryID() % 3 == 0)
        ++inside;
    QCOMPARE(inside, 100);
    for (int i = 1; i < inside; ++i) {
        // The distance runs from the start of the period across midnight, so id 3 at 23:03 comes
        // before id 6 at 00:01 although its clock time is later.
        const qint64 a = Media::TimecodePeriod(period.start(), entries.at(i - 1).inTime()).totalFrames();
        const qint64 b = Media::TimecodePeriod(period.start(), entries.at(i).inTime()).totalFrames();
        QVERIFY(a < b || (a == b && entries.at(i - 1).databaseEntryID() < entries.at(i).databaseEntryID()));
    }
    // Starts one past the first entry outside, since each is compared with the one before it. Time
    // and rate play no part here: the ids run 1, 2, 4, 5, 7 and so on.
    for (int i = inside + 1; i < entries.size(); ++i)
        QVERIFY(entries.at(i - 1).databaseEntryID() < entries.at(i).databaseEntryID());
}

// The capture read hands out entries that carry their stored names.
void TestLoggingNaming::readsNameFirst()
{
    layOut(
        true, QStringLiteral("R"), QStringLiteral("clip"), Media::TimecodePeriod(tc(10, 0, 0, 0), tc(10, 59, 59, 24)));
    // getEntriesForCapture() takes no scheme, so the default has to be set before the read. Entry
    // 2 has the earlier in time but already a name, so it takes no number and entry 1 becomes
    // R_Sub_000.
    SQL::Logging::DEFAULT_NAMING_SCHEME = SQL::Logging::CaptureName;
    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.logging ( entry_id, chain_id, in_time, name, source ) "
                                       "VALUES( 1, 3, ?, NULL, 'qc' ), ( 2, 3, ?, 'kept', 'user' )"),
        {text(tc(10, 0, 5, 0)), text(tc(10, 0, 1, 0))}));
    const QList<Qorm::LogEntryData> entries = SQL::Logging::getEntriesForCapture(3, Qorm::LogEntrySourceUser);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().name(), QStringLiteral("kept"));
    // Every unnamed entry of the capture is named, whatever the filter.
    QCOMPARE(namesById(), (QStringList {QStringLiteral("R_Sub_000"), QStringLiteral("kept")}));
}

// The tests need no window, so a QCoreApplication is enough. The .moc include below brings in the
// meta-object code of the class, which is declared in a .cpp and not in a header.
QTEST_GUILESS_MAIN(TestLoggingNaming)
#include "tst_logging_naming.moc"
