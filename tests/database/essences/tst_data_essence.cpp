// Data essence rows: the encoding and caption-type words as stored, channel order, updates that
// never write the unmarked encoding, and the ids and failures that must write nothing.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/essences/DataEssence.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;
using DatabaseTest::FailureInjector;
using DatabaseTest::StatementLog;
using Qorm::DataEssenceData;

// Tests the data essence functions on a real MariaDB server, comparing the records they return
// with what a separate direct connection finds in the table. One connection serves the whole run,
// and init() empties the table before each data row, so several queries can read "the" row without
// a WHERE. Rows are either created through the code under test or inserted raw with addRow(),
// which can also store words and numbers that a record would not produce. Failures are forced by
// deleting the row, refusing the statement or clearing the id, and the record's marks are checked
// afterwards.
Q_DECLARE_METATYPE(Database::Util::UpdateResult)
Q_DECLARE_METATYPE(Qorm::ClosedCaptionType)

namespace {

const QString gTable = QStringLiteral("velmorant.data_essence");
// forClipByChannel() expects no warning in this category, which a misspelt name would also
// satisfy. unknownIdGivesEmptyRecord() expects one, so it would reveal the mistake.
const QString gCategory = QStringLiteral("zuredi.database.essences");

// Encoding and caption are taken as variants so that a test can store NULL, a negative number or
// an unknown word. The track is fixed at 1, and the values are bound with file before clip, in the
// order of the columns.
bool addRow(
    DirectConnection &direct, int clip, int file, int channel, const QVariant &encoding, const QVariant &caption)
{
    return direct.exec(QStringLiteral("INSERT INTO velmorant.data_essence (file_id, clip_id, track, channel, "
                                      "encoding_id, closed_caption_type) VALUES (?, ?, ?, ?, ?, ?)"),
        {file, clip, 1, channel, encoding, caption});
}

// The column's type as information_schema gives it: its data type, " unsigned" when it is.
QString columnType(DirectConnection &direct, const QString &table, const QString &column)
{
    return direct
        .value(QStringLiteral("SELECT CONCAT(DATA_TYPE, IF(COLUMN_TYPE LIKE '%unsigned%', ' unsigned', '')) FROM "
                              "information_schema.columns WHERE TABLE_SCHEMA = 'velmorant' AND TABLE_NAME = ? AND "
                              "COLUMN_NAME = ?"),
            {table, column})
        .toString();
}

} // namespace

// Qt Test runs the private slots in the order declared here and pairs each _data slot with its
// test by name.
class TestDataEssence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void columnTypes_data();
    void columnTypes();
    void createAndLoad_data();
    void createAndLoad();
    void storedWords_data();
    void storedWords();
    void forClipByChannel();
    void fileIDsForClip();
    void encodingChangeWritesNothing();
    void updateTrack();
    void updateFailures_data();
    void updateFailures();
    void failedInsertKeepsRecord();
    void deleteRow();
    void idsOfZeroOrLessRunNoStatement_data();
    void idsOfZeroOrLessRunNoStatement();
    void unknownIdGivesEmptyRecord();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

// Opening the connection once is enough here because no test removes it before cleanupTestCase().
// A test that did so would have to reopen it for those that follow.
void TestDataEssence::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

void TestDataEssence::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty({gTable}), qPrintable(direct.lastError()));
}

// Also reached when initTestCase() failed before a connection was opened, hence the check for an
// instance.
void TestDataEssence::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

// encoding_id is a signed int, which is what lets storedWords() insert -5. The caption type is
// text, so its spelling in the table is part of the format.
void TestDataEssence::columnTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("type");
    QTest::newRow("data_essence.data_essence_id") << "data_essence"
                                                  << "data_essence_id"
                                                  << "int";
    QTest::newRow("data_essence.file_id") << "data_essence"
                                          << "file_id"
                                          << "int";
    QTest::newRow("data_essence.clip_id") << "data_essence"
                                          << "clip_id"
                                          << "int";
    QTest::newRow("data_essence.track") << "data_essence"
                                        << "track"
                                        << "int";
    QTest::newRow("data_essence.channel") << "data_essence"
                                          << "channel"
                                          << "int";
    QTest::newRow("data_essence.encoding_id") << "data_essence"
                                              << "encoding_id"
                                              << "int";
    QTest::newRow("data_essence.closed_caption_type") << "data_essence"
                                                      << "closed_caption_type"
                                                      << "varchar";
}

void TestDataEssence::columnTypes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, type);
    DirectConnection direct;
    QCOMPARE(columnType(direct, table, column), type);
}

void TestDataEssence::createAndLoad_data()
{
    QTest::addColumn<int>("track");
    // Passed as a plain int and cast back in the test, since only the caption enum is declared as
    // a metatype here.
    QTest::addColumn<int>("encoding");
    QTest::addColumn<Qorm::ClosedCaptionType>("caption");
    QTest::addColumn<QString>("storedCaption");
    QTest::addColumn<bool>("trackNull");

    QTest::newRow("cea708") << 2 << int(Media::AncEncodingId::QuickTimeCea708Captions) << Qorm::CaptionCEA708
                            << "cea708" << false;
    // A track of -1 tells the test to leave the track unset, which must be stored as NULL. The
    // next row uses track 0, which is a real value and must not turn into NULL.
    QTest::newRow("line 21, no track") << -1 << int(Media::AncEncodingId::RawVbi8Bit) << Qorm::CaptionCEA608Line21
                                       << "cea608_line21" << true;
    QTest::newRow("none") << 0 << int(Media::AncEncodingId::None) << Qorm::CaptionNone << "none" << false;
}

void TestDataEssence::createAndLoad()
{
    QFETCH(int, track);
    QFETCH(int, encoding);
    QFETCH(Qorm::ClosedCaptionType, caption);
    QFETCH(QString, storedCaption);
    QFETCH(bool, trackNull);

    DataEssenceData data;
    data.setClipID(5);
    data.setFileID(50);
    // The setter takes an unsigned value, so -1 must not reach it: the cast would turn it into
    // 4294967295 where int has 32 bits. Leaving out the call keeps the track absent.
    if (track >= 0)
        data.setTrack(uint(track));
    data.setChannel(3);
    data.setEncoding(Media::AncEncodingId::AncEncodingId(encoding));
    data.setCaptionType(caption);
    QVERIFY(SQL::DataEssence::createDataEssence(data));
    QVERIFY(data.essenceID() > 0);

    DirectConnection direct;
    // Reads the stored word itself, because a wrong spelling used for both writing and reading
    // would survive a plain round trip. There is no WHERE since this is the only row after init().
    QCOMPARE(direct.value(QStringLiteral("SELECT closed_caption_type FROM velmorant.data_essence")).toString(),
        storedCaption);
    QCOMPARE(direct.value(QStringLiteral("SELECT track IS NULL FROM velmorant.data_essence")).toBool(), trackNull);

    const DataEssenceData loaded = SQL::DataEssence::getDataEssence(data.essenceID());
    QCOMPARE(loaded.essenceID(), data.essenceID());
    QCOMPARE(loaded.clipID(), 5);
    QCOMPARE(loaded.fileID(), 50);
    // For the row without a track this expects -1 again, so NULL in the table and -1 in the record
    // have to correspond in both directions.
    QCOMPARE(loaded.track(), track);
    QCOMPARE(loaded.channel(), 3);
    QCOMPARE(int(loaded.encoding()), encoding);
    QCOMPARE(loaded.captionType(), caption);
    QVERIFY(!loaded.isDirty());
}

void TestDataEssence::storedWords_data()
{
    QTest::addColumn<QVariant>("encoding");
    QTest::addColumn<QVariant>("caption");
    QTest::addColumn<int>("readEncoding");
    QTest::addColumn<Qorm::ClosedCaptionType>("readCaption");

    // The rows show how stored values are read: a known word gives its type, while "CEA708" in
    // capitals is not recognised and gives CaptionNone. An encoding of -5 reads as 0, and a NULL
    // caption reads as CaptionNone.
    QTest::newRow("digital") << QVariant(101) << QVariant("cea608_digital") << 101 << Qorm::CaptionCEA608Digital;
    QTest::newRow("other case") << QVariant(102) << QVariant("CEA708") << 102 << Qorm::CaptionNone;
    QTest::newRow("negative encoding") << QVariant(-5) << QVariant("none") << 0 << Qorm::CaptionNone;
    QTest::newRow("NULL caption") << QVariant(2) << QVariant(QVariant::String) << 2 << Qorm::CaptionNone;
}

void TestDataEssence::storedWords()
{
    QFETCH(QVariant, encoding);
    QFETCH(QVariant, caption);
    QFETCH(int, readEncoding);
    QFETCH(Qorm::ClosedCaptionType, readCaption);

    DirectConnection direct;
    // Inserted directly, so the values reach the table unchecked and only the reading side is
    // tested.
    QVERIFY(addRow(direct, 6, 60, 0, encoding, caption));
    const QList<DataEssenceData> essences = SQL::DataEssence::forClip(6);
    QCOMPARE(essences.size(), 1);
    QCOMPARE(int(essences.first().encoding()), readEncoding);
    QCOMPARE(essences.first().captionType(), readCaption);
}

// Channels 2 and 1 are inserted in reverse, followed by 3 to 10, so insertion order cannot pass.
// Reaching 10 also tells numeric sorting from text sorting, which would put 10 right after 1.
void TestDataEssence::forClipByChannel()
{
    DirectConnection direct;
    QVERIFY(addRow(direct, 7, 70, 2, 101, "cea708"));
    QVERIFY(addRow(direct, 7, 70, 1, 101, "cea708"));
    for (int channel = 3; channel < 11; ++channel)
        QVERIFY(addRow(direct, 7, 70, channel, 101, "cea708"));
    // Belongs to another clip and has the lowest channel, so it would show up at the front of the
    // list if the clip were not filtered.
    QVERIFY(addRow(direct, 8, 80, 0, 101, "cea708"));

    // Ten data rows for one clip must load without a warning.
    MessageCapture capture;
    const QList<DataEssenceData> essences = SQL::DataEssence::forClip(7);
    QList<int> channels;
    for (const DataEssenceData &data : essences)
        channels << data.channel();
    QCOMPARE(channels, (QList<int> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    QVERIFY(capture.warnings(gCategory).isEmpty());
}

// Three rows in two files must give two ids, and a clip without rows must give an empty set.
void TestDataEssence::fileIDsForClip()
{
    DirectConnection direct;
    QVERIFY(addRow(direct, 9, 90, 0, 101, "cea708"));
    QVERIFY(addRow(direct, 9, 90, 1, 101, "cea708"));
    QVERIFY(addRow(direct, 9, 91, 2, 101, "cea708"));
    QCOMPARE(SQL::DataEssence::fileIDsForClip(9), (QSet<int> {90, 91}));
    QCOMPARE(SQL::DataEssence::fileIDsForClip(10), QSet<int>());
}

// The encoding setter marks nothing, so an update has nothing to write.
void TestDataEssence::encodingChangeWritesNothing()
{
    DirectConnection direct;
    QVERIFY(addRow(direct, 11, 110, 0, 101, "cea708"));
    DataEssenceData data = SQL::DataEssence::forClip(11).first();
    data.setEncoding(Media::AncEncodingId::RawAnc10Bit);
    // Started after the load, so the SELECT of forClip() is not in it, and checked before the
    // direct query below.
    StatementLog log;
    QCOMPARE(SQL::DataEssence::updateDataEssence(data), Database::Util::Unchanged);
    QVERIFY(log.statements().isEmpty());
    // The row still has the encoding it was inserted with, although the record in memory now holds
    // the newly set one.
    QCOMPARE(direct.value(QStringLiteral("SELECT encoding_id FROM velmorant.data_essence")).toInt(), 101);
}

void TestDataEssence::updateTrack()
{
    DirectConnection direct;
    QVERIFY(addRow(direct, 12, 120, 0, 101, "cea708"));
    DataEssenceData data = SQL::DataEssence::forClip(12).first();
    // Two marked columns of the same row. A successful update clears the marks, and the reload by
    // id shows that both values arrived.
    data.setTrack(4);
    data.setFileID(121);
    QCOMPARE(SQL::DataEssence::updateDataEssence(data), Database::Util::Updated);
    QVERIFY(!data.isDirty());
    const DataEssenceData loaded = SQL::DataEssence::getDataEssence(data.essenceID());
    QCOMPARE(loaded.track(), 4);
    QCOMPARE(loaded.fileID(), 121);
}

void TestDataEssence::updateFailures_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("row gone") << "gone";
    QTest::newRow("statement refused") << "refused";
    QTest::newRow("essence id 0") << "zero";
}

void TestDataEssence::updateFailures()
{
    QFETCH(QString, how);
    DirectConnection direct;
    QVERIFY(addRow(direct, 13, 130, 0, 101, "cea708"));
    // The record has to be loaded before the failure is set up, since afterwards the row may be
    // gone.
    DataEssenceData data = SQL::DataEssence::forClip(13).first();
    // The row was stored with channel 0, so a 9 found in the table at the end could only come from
    // the update that should have failed.
    data.setChannel(9);
    // Declared at function level so that an injector made in the branch below is still active when
    // the update runs.
    std::unique_ptr<FailureInjector> refused;
    if (how == QLatin1String("gone"))
        QVERIFY(direct.exec(QStringLiteral("DELETE FROM velmorant.data_essence")));
    if (how == QLatin1String("refused")) {
        refused = std::make_unique<FailureInjector>(direct, gTable, FailureInjector::Event::Update);
        QVERIFY2(refused->isValid(), qPrintable(refused->error()));
    }
    // An id of 0 names no stored row, so the update must fail even though the original row is
    // still there and could be written.
    if (how == QLatin1String("zero"))
        data.setEssenceID(0);
    QCOMPARE(SQL::DataEssence::updateDataEssence(data), Database::Util::UpdateFailed);
    // The mark must survive each of the three failures, otherwise a later update would find
    // nothing to write and the change would be lost.
    QVERIFY(data.isDirty(Qorm::DataEssenceChannel));
    QCOMPARE(direct.count(gTable + QStringLiteral(" WHERE channel = 9")), 0);
}

// Uses a record without clip or file ids. The refused insert must return false and leave the
// essence id at -1, as for a record that has not been stored.
void TestDataEssence::failedInsertKeepsRecord()
{
    DirectConnection direct;
    FailureInjector refused(direct, gTable);
    QVERIFY2(refused.isValid(), qPrintable(refused.error()));
    DataEssenceData data(1, 0);
    QVERIFY(!SQL::DataEssence::createDataEssence(data));
    QCOMPARE(data.essenceID(), -1);
}

void TestDataEssence::deleteRow()
{
    DirectConnection direct;
    QVERIFY(addRow(direct, 14, 140, 0, 101, "cea708"));
    QVERIFY(addRow(direct, 14, 140, 1, 101, "cea708"));
    // The list is sorted by channel, so this is channel 0 and the row that remains is channel 1.
    const DataEssenceData first = SQL::DataEssence::forClip(14).first();
    QVERIFY(SQL::DataEssence::deleteDataEssence(first));
    QCOMPARE(direct.count(gTable), 1);
    // The second delete uses the id overload on a row that no longer exists. It counts as success
    // and must leave the other row in place.
    QVERIFY(SQL::DataEssence::deleteDataEssence(first.essenceID()));
    QCOMPARE(direct.count(gTable), 1);
}

void TestDataEssence::idsOfZeroOrLessRunNoStatement_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
}

void TestDataEssence::idsOfZeroOrLessRunNoStatement()
{
    QFETCH(int, id);
    DataEssenceData data(1, 0);
    data.setEssenceID(id);
    // Marks the clip id so that the update has something to write. The expected result is then
    // UpdateFailed because of the essence id, not Unchanged.
    data.setClipID(3);
    // Covers all the calls below. An empty list at the end proves that each id was rejected before
    // reaching the server, not merely that no row matched it.
    StatementLog log;
    QCOMPARE(SQL::DataEssence::getDataEssence(id).essenceID(), -1);
    QVERIFY(SQL::DataEssence::forClip(id).isEmpty());
    QVERIFY(SQL::DataEssence::fileIDsForClip(id).isEmpty());
    QCOMPARE(SQL::DataEssence::updateDataEssence(data), Database::Util::UpdateFailed);
    QVERIFY(data.isDirty(Qorm::DataEssenceClipID));
    QVERIFY(!SQL::DataEssence::deleteDataEssence(id));
    QCOMPARE(log.statements(), QStringList());
}

// The table is empty here, so a valid but unknown id does run a query and finds nothing. That is
// logged once, and the caller recognises the empty record by its id of -1.
void TestDataEssence::unknownIdGivesEmptyRecord()
{
    MessageCapture capture;
    QCOMPARE(SQL::DataEssence::getDataEssence(987654).essenceID(), -1);
    QCOMPARE(capture.warnings(gCategory),
        QStringList {QStringLiteral("SQL::DataEssenceInfo::getDataEssence: incorrect number of values")});
}

// Supplies a main() based on QCoreApplication. The moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDataEssence)
#include "tst_data_essence.moc"
